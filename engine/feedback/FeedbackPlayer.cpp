/*
 * Plays a list of feedback steps as a timed sequence. Play turns the steps into a schedule sorted
 * by start time, Update advances the clock, and RunDue hands each step whose time has come to
 * RunStep, which starts the tween, sound, particles, haptic or freeze. Each step's tween handle
 * sits in _running under the step's index, so Stop or a repeat can settle it. The freeze state is
 * shared by all players, so a player that began a freeze must release it through EndFreeze, which
 * Stop and the destructor both call.
 */
#include "engine/feedback/FeedbackPlayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/rig/VirtualCamera.h"

namespace Engine {
namespace {
IHapticSink* g_sink = nullptr;

// Freezes overlap (two kills in a row): the first one keeps the scale the game had, the last one
// to end gives it back.
struct FreezeState {
    // Counts the players holding a freeze, not the freeze steps: a player adds at most one.
    int active = 0;
    float saved = 1;
};
FreezeState g_freeze;
} // namespace

// The pointer is stored as given and not deleted here; whoever sets it must clear it before the
// sink is destroyed.
void Haptics::SetSink(IHapticSink* sink) { g_sink = sink; }
IHapticSink* Haptics::Sink() { return g_sink; }

// Only the settings are copied. Schedule, tweens and freeze stay with the original, so two players
// never release the same freeze.
FeedbackPlayer::FeedbackPlayer(const FeedbackPlayer& other)
    : Component(other), steps(other.steps), ignoreTimeScale(other.ignoreTimeScale), _sink(other._sink) {}

// Without this, a player destroyed in mid-freeze would leave the shared count above zero, and the
// game's time scale would not come back.
FeedbackPlayer::~FeedbackPlayer() { EndFreeze(); }

std::vector<FeedbackPlayer::Scheduled> FeedbackPlayer::Schedule() const {
    std::vector<Scheduled> out;
    out.reserve(steps.size());
    float cursor = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const FeedbackStep& s = steps[i];
        float at = cursor + std::max(0.0f, s.delay);
        out.push_back({at, i});
        // Only a Pause moves the cursor; other steps start together unless delayed. A Pause with
        // delay 0.5 and duration 0.2 starts at 0.5 and sets the cursor to 0.7, so a following step
        // with delay 0.1 starts at 0.8.
        if (s.kind == FeedbackStepKind::Pause) cursor = at + std::max(0.0f, s.duration);
    }
    // Delays can put a later step ahead of an earlier one, and RunDue needs ascending times. The
    // stable sort keeps list order for steps that start together.
    std::stable_sort(out.begin(), out.end(),
                     [](const Scheduled& a, const Scheduled& b) { return a.at < b.at; });
    return out;
}

float FeedbackPlayer::TotalDuration() const {
    float end = 0;
    for (const Scheduled& s : Schedule()) {
        const FeedbackStep& step = steps[s.step];
        // Sounds, bursts and haptic requests are fired and forgotten: they hold nothing up.
        bool lasts = step.kind != FeedbackStepKind::Sound && step.kind != FeedbackStepKind::Particles &&
                     step.kind != FeedbackStepKind::Haptic;
        // For a 0.25 s ScalePunch, a 0.1 s Pause and a Haptic, the ends are 0.25, 0.1 and 0.1, so
        // the total is 0.25.
        end = std::max(end, s.at + (lasts ? std::max(0.0f, step.duration) : 0.0f));
    }
    return end;
}

void FeedbackPlayer::Play() {
    // Must come first: it settles the tweens of the previous run while _running still holds their
    // handles.
    Stop();
    _schedule = Schedule();
    _total = TotalDuration();
    _running.assign(steps.size(), TweenHandle());
    _next = 0;
    _elapsed = 0;
    _playing = true;
    // Starts the steps due at time 0 right away instead of at the next Update.
    RunDue();
}

void FeedbackPlayer::Stop() {
    _playing = false;
    for (TweenHandle& t : _running)
        t.Kill(true);
    EndFreeze();
}

void FeedbackPlayer::OnDisable() { Stop(); }

void FeedbackPlayer::OnDestroy() {
    // The offset object is a separate root, so it does not go away with the player's object and
    // has to be destroyed here.
    if (_shakeOffset) world().Destroy(_shakeOffset.get());
}

// Chooses what to shake when the step names no target. If a camera brain has a camera and an
// active virtual camera, it is an offset object registered with the brain, created on first use
// and then reused; otherwise it is the main camera's transform, or null without one.
Transform* FeedbackPlayer::CameraShakeTarget() {
    auto* brain = world().FindSubsystem<Rig::CameraBrain>();
    if (brain && brain->camera() && brain->ActiveVirtualCamera()) {
        if (!_shakeOffset) {
            // A root of its own, so copies of the player's object never carry it along.
            _shakeOffset = gameObject().scene()->CreateGameObject("(camera shake)");
        }
        brain->AddOffsetSource(&_shakeOffset->transform());
        return &_shakeOffset->transform();
    }
    Camera* cam = Camera::main();
    return cam ? &cam->transform() : nullptr;
}

void FeedbackPlayer::Update() {
    if (!_playing) return;
    _elapsed += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    RunDue();
}

void FeedbackPlayer::RunDue() {
    // The small tolerance absorbs rounding in the summed frame times. _next advances before the
    // step runs, so a nested RunDue cannot start the same step twice, and _playing is tested each
    // time in case a step stops the player.
    while (_playing && _next < _schedule.size() && _schedule[_next].at <= _elapsed + 1e-6f)
        RunStep(_schedule[_next++].step);
    // Playback ends only when every step has started, the total time has passed and this player's
    // freeze is over.
    if (_playing && _next >= _schedule.size() && _elapsed + 1e-6f >= _total && !_freezing) _playing = false;
}

void FeedbackPlayer::EndFreeze() {
    _freezeTimer.Cancel();
    // Makes repeated calls harmless to the shared count: Stop, the timer and the destructor may
    // all arrive here for one freeze.
    if (!_freezing) return;
    _freezing = false;
    // The count drops even when no world exists; only restoring the time scale is skipped then.
    if (--g_freeze.active == 0 && World::CurrentOrNull()) Time::SetTimeScale(g_freeze.saved);
}

void FeedbackPlayer::RunStep(size_t index) {
    // The schedule is taken at Play; steps edited since then (fewer of them) are not run.
    if (index >= steps.size() || index >= _running.size()) return;
    FeedbackStep& s = steps[index];
    const float d = std::max(0.0f, s.duration);
    TweenHandle& slot = _running[index];
    slot.Kill(true); // the same step again settles the last run first, so punches never drift
    auto timed = [&](auto tween) {
        tween.SetUpdate(ignoreTimeScale);
        slot = tween;
    };
    switch (s.kind) {
    case FeedbackStepKind::CameraShake: {
        Transform* t = s.target ? s.target.get() : CameraShakeTarget();
        if (!t) {
            Log::Warning("FeedbackPlayer: a camera shake found no camera");
            break;
        }
        timed(Tween::ShakePosition(*t, d, s.amount, s.vibrato));
        break;
    }
    case FeedbackStepKind::PositionPunch:
    case FeedbackStepKind::RotationPunch:
    case FeedbackStepKind::ScalePunch: {
        // Without a target, a punch moves the player's own transform.
        Transform& t = s.target ? *s.target : transform();
        if (s.kind == FeedbackStepKind::PositionPunch)
            timed(Tween::PunchPosition(t, s.amount, d, s.vibrato, s.elasticity));
        else if (s.kind == FeedbackStepKind::RotationPunch)
            timed(Tween::PunchRotation(t, s.amount, d, s.vibrato, s.elasticity));
        else
            timed(Tween::PunchScale(t, s.amount, d, s.vibrato, s.elasticity));
        break;
    }
    case FeedbackStepKind::Flash: {
        UI::Image* image = s.image.get();
        if (!image) {
            Log::Warning("FeedbackPlayer: a flash step has no image to show");
            break;
        }
        // The colour is set afresh on each run, because the previous fade left it at alpha 0. The
        // image is enabled if needed and is not disabled again here.
        image->color = s.color;
        if (!image->enabled()) image->SetEnabled(true);
        timed(Tween::Fade(
            image, [image] { return image->color; }, [image](Color c) { image->color = c; }, 0, d));
        break;
    }
    case FeedbackStepKind::Sound: {
        if (!s.sound) {
            Log::Warning("FeedbackPlayer: a sound step has no sound");
            break;
        }
        AudioSource* src = s.source.get();
        // Falls back from the step's own source to one on this object, then to a newly added one,
        // which stays on the object for later sound steps to find.
        if (!src) src = GetComponent<AudioSource>();
        if (!src) {
            src = gameObject().AddComponent<AudioSource>();
            src->playOnAwake = false;
        }
        src->PlayOneShot(s.sound, s.volume);
        break;
    }
    case FeedbackStepKind::Particles: {
        // A prefab takes precedence over a particle system. The step's target only places the
        // prefab; a particle system emits count particles, or plays normally when count is 0 or
        // less.
        if (const GameObject* templ = s.prefab.get()) {
            const Transform& at = s.target ? *s.target : transform();
            world().Instantiate(*templ, at.position(), at.rotation());
        } else if (ParticleSystem* ps = s.particles.get()) {
            if (s.count > 0)
                ps->Emit(s.count);
            else
                ps->Play();
        } else {
            Log::Warning("FeedbackPlayer: a particles step names neither a prefab nor a particle system");
        }
        break;
    }
    case FeedbackStepKind::Haptic:
        // The player's own sink wins over the global one; with neither, the request is dropped
        // silently.
        if (IHapticSink* sink = _sink ? _sink : g_sink) sink->Request(s.haptic);
        break;
    case FeedbackStepKind::TimeFreeze: {
        _freezeTimer.Cancel();
        if (!_freezing) {
            _freezing = true;
            // Say the scale is 1. Player A freezes: active 1, saved 1. Player B freezes: active 2,
            // saved still 1. A ends: active 1, scale untouched. B ends: active 0, scale back to 1.
            // A second freeze step in the same player skips this block and only replaces the scale
            // and the timer.
            if (g_freeze.active++ == 0) g_freeze.saved = Time::timeScale();
        }
        Time::SetTimeScale(std::max(0.0f, s.timeScale));
        _freezeTimer = Timer::Once(
            d,
            [this] {
                EndFreeze();
                RunDue(); // the sequence may have been waiting only for the freeze to end
            },
            this);
        break;
    }
    case FeedbackStepKind::Pause:
        // Nothing to start: Schedule has already moved the later steps back by the pause.
        break;
    }
}

} // namespace Engine
