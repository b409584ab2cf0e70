#pragma once
// An authored sequence of game-feel steps played by one call: camera shake, position, rotation and
// scale punches, a flash of a screen image's colour, a sound, a particle burst or spawned effect, a
// haptic request, a time-scale freeze, and pauses.
//
// Timing: each step starts `delay` seconds after the sequence reaches it; a Pause step holds every
// later step back by its `duration`, while other steps overlap. Steps start in time order (list
// order among equals); those due at once start inside Play itself, so feedback played from a
// signal handler shows in the same frame. The player runs on real time unless `ignoreTimeScale`
// is off, so a freeze step does not stall the sequence that holds it.
//
// Play while playing starts again from the top; Stop ends every step at once: punches and shakes
// settle where they began, a flash clears, a freeze gives the time scale back.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Timers.h"
#include "engine/feedback/HapticSink.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Engine {

class JsonReader;

enum class FeedbackStepKind : uint8_t {
    CameraShake,
    PositionPunch,
    RotationPunch,
    ScalePunch,
    Flash,
    Sound,
    Particles,
    Haptic,
    TimeFreeze,
    Pause,
};

struct FeedbackStep {
    FeedbackStepKind kind = FeedbackStepKind::Pause;
    float delay = 0;       // seconds after the sequence reaches this step
    float duration = 0.3f; // how long the step acts (a Pause: how long it holds the rest back)

    // Shakes and punches: the transform moved (a punch: the player's own object when left empty; a
    // shake: the camera, on top of the camera rig's pose when a rig drives it, else the main
    // camera's transform). Particles: where a spawned effect appears.
    Ref<Transform> target;
    Vector3 amount{0.3f, 0.3f, 0.3f}; // punch offset (units, degrees or scale) or shake strength
    int vibrato = 10;
    float elasticity = 1; // punches: how far each swing passes the start, 0..1

    // Flash: the screen image shown in `color`, fading out over the duration.
    Ref<UI::Image> image;
    Color color{1, 1, 1, 0.8f};

    // Sound: a clip (a WAV file or a synthesised preset, shared through the content cache) played
    // once through `source` (the player's own AudioSource when left empty, added if it has none).
    std::shared_ptr<AudioClip> sound;
    float volume = 1;
    Ref<AudioSource> source;

    // Particles: a prefab template spawned at `target` (or the player), else `particles` played
    // (or `count` particles emitted at once when count > 0).
    Ref<GameObject> prefab;
    Ref<ParticleSystem> particles;
    int count = 0;

    HapticRequest haptic = HapticRequest::MediumImpact;

    float timeScale = 0; // TimeFreeze: the time scale held for the duration (real time)

    void FromJson(JsonReader& r);
};

class FeedbackPlayer : public Component {
    DR_COMPONENT(FeedbackPlayer)
public:
    FeedbackPlayer() = default;
    // Authored fields only: a clone starts idle.
    FeedbackPlayer(const FeedbackPlayer& other);
    // A player that goes while freezing gives the time scale back.
    ~FeedbackPlayer() override;

    std::vector<FeedbackStep> steps;
    bool ignoreTimeScale = true;

    void Play();
    void Stop();
    bool isPlaying() const { return _playing; }
    // Until the last step that lasts (shake, punch, flash, freeze, pause) ends or the last
    // fire-and-forget step (sound, particles, haptic) starts.
    float TotalDuration() const;
    // Overrides the shared haptic sink for this player (tests, or a game-specific router).
    void SetHapticSink(IHapticSink* sink) { _sink = sink; }

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Scheduled {
        float at;
        size_t step;
    };
    std::vector<Scheduled> Schedule() const;
    void RunDue();
    void RunStep(size_t index);
    void EndFreeze();
    Transform* CameraShakeTarget();

    bool _playing = false;
    float _elapsed = 0;
    float _total = 0;
    std::vector<Scheduled> _schedule;
    size_t _next = 0;
    std::vector<TweenHandle> _running; // one per step, killed (completed) on replay and Stop
    TimerHandle _freezeTimer;
    bool _freezing = false;
    IHapticSink* _sink = nullptr;
    // Shaken instead of the camera when a rig drives it; the rig adds its offset to the camera.
    Ref<GameObject> _shakeOffset;
};

} // namespace Engine
