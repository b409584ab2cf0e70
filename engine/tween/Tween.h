#pragma once
// Tweens animate a value towards an end over a duration, driven by the world's TweenManager after
// routines and delayed calls and before LateUpdate. A Tween or Sequence is a small handle: copy it
// freely; once its tween is dead (completed, killed, or its target destroyed) every query reads
// inactive and every call does nothing. A tween with a target dies with it, silently, and never
// touches it afterwards; transform shortcuts target their transform, `To` takes an optional target.
//
// Start values are read when the tween starts (after its delay), so tweens appended one after the
// other in a sequence chain. OnStart runs once, right after the start values are read and before the
// first values are written; within a frame the rest follow the written values in the order OnUpdate,
// OnStepComplete (once per loop ended), OnComplete, OnKill. A tween made before the tween phase takes
// its first step in that frame's phase; one made by a tween callback, in the next frame's.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h" // before Transform.h, which needs Component complete
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

namespace Engine {

namespace TweenDetail {
class Store;
}

// How a rotation to euler angles travels: the short way to that orientation, or through the angles
// themselves, so that a relative (0, 360, 0) makes a full turn.
enum class RotateMode : uint8_t { Fast, FastBeyond360 };

// Queries and controls shared by tweens and sequences.
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;
    // Active, not paused, not completed.
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds of one loop, or of all loops (infinite for endless loops); the delay is not included.
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Loops() const;
    const std::string& Id() const;

    void Play();
    void Pause();
    void TogglePause();
    // Back to the start values and playing again; OnStart does not run a second time.
    void Restart(bool includeDelay = true);
    // Back to the start values, paused.
    void Rewind(bool includeDelay = true);
    // Jumps to the end values; runs OnStepComplete, OnComplete, then (auto-kill) OnKill. An endless
    // tween completes at the end of its current loop.
    void Complete();
    // Puts the playhead at `seconds` (loops included, delay skipped) without callbacks.
    void Goto(float seconds, bool andPlay = false);
    // With `complete`, the end values are applied and OnComplete runs first; OnKill runs in any case.
    void Kill(bool complete = false);

    // Same tween (both dead counts as the same nothing).
    bool SameAs(const TweenHandle& other) const;

protected:
    friend class Sequence;
    friend class Tween;
    TweenDetail::Core* Resolve() const;
    void Bind(TweenDetail::Core& core);

    void ApplyDelay(float seconds);
    void ApplyEase(Ease ease, float param, float period);
    void ApplyEaseCurve(std::function<float(float)> curve);
    void ApplyLoops(int loops, LoopType type);
    void ApplyUpdate(bool independentOfTimeScale);
    void ApplyRelative(bool relative);
    void ApplyAutoKill(bool autoKill);
    void ApplyId(std::string id);
    void ApplyTarget(Object* target);
    void ApplyFrom(bool relative);
    void ApplyCallback(std::function<void()> TweenDetail::Extras::*slot, std::function<void()> fn);

    std::weak_ptr<TweenDetail::Store> _store;
    uint32_t _slot = 0;
    uint32_t _generation = 0;
};

// Options return the handle itself, so they chain: Tween::Move(t, p, 1).SetEase(Ease::OutBack).
// Set them before a tween goes into a sequence; the sequence places it by its delay and length then.
template <typename Self>
class TweenOptions : public TweenHandle {
public:
    // Only before the tween has started; inside a sequence it shifts the tween's place.
    Self& SetDelay(float seconds) { return ApplyDelay(seconds), self(); }
    // `param`: Back overshoot, Elastic amplitude or Flash count; `period`: Elastic period.
    Self& SetEase(Ease ease, float param = -1, float period = 0) {
        return ApplyEase(ease, param, period), self();
    }
    // Any curve of 0..1 (an authored curve, for instance).
    Self& SetEase(std::function<float(float)> curve) { return ApplyEaseCurve(std::move(curve)), self(); }
    // -1 loops for ever. Inside a sequence, endless loops are not allowed and become one.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) { return ApplyLoops(loops, type), self(); }
    // Runs on real time, untouched by the time scale (a root tween only).
    Self& SetUpdate(bool independentOfTimeScale) { return ApplyUpdate(independentOfTimeScale), self(); }
    // The end is an offset from the start value read when the tween starts.
    Self& SetRelative(bool relative = true) { return ApplyRelative(relative), self(); }
    // Off: the completed tween stays (Rewind, Restart, Goto still work) until killed.
    Self& SetAutoKill(bool autoKill) { return ApplyAutoKill(autoKill), self(); }
    Self& SetId(std::string id) { return ApplyId(std::move(id)), self(); }
    // The object whose death kills this tween, and what KillAll/IsTweening(target) look for. A
    // component target also answers for its GameObject.
    Self& SetTarget(Object* target) { return ApplyTarget(target), self(); }
    // Plays from the given end to the current value instead, showing that start at once. Value
    // tweens only.
    Self& From(bool relative = false) { return ApplyFrom(relative), self(); }

    Self& OnStart(std::function<void()> fn) {
        return ApplyCallback(&TweenDetail::Extras::onStart, std::move(fn)), self();
    }
    Self& OnUpdate(std::function<void()> fn) {
        return ApplyCallback(&TweenDetail::Extras::onUpdate, std::move(fn)), self();
    }
    Self& OnStepComplete(std::function<void()> fn) {
        return ApplyCallback(&TweenDetail::Extras::onStepComplete, std::move(fn)), self();
    }
    Self& OnComplete(std::function<void()> fn) {
        return ApplyCallback(&TweenDetail::Extras::onComplete, std::move(fn)), self();
    }
    Self& OnKill(std::function<void()> fn) {
        return ApplyCallback(&TweenDetail::Extras::onKill, std::move(fn)), self();
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

class Tween : public TweenOptions<Tween> {
public:
    Tween() = default;

    // Any value through a getter and a setter; other layers build their shortcuts (materials,
    // images, canvas groups) on these. Give a target whenever the setter touches an object.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
                    float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                    float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                    float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                    float duration);
    static Tween To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                    Quaternion end, float duration);
    static Tween To(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                    float end, float duration);
    static Tween To(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                    Vector2 end, float duration);
    static Tween To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                    Vector3 end, float duration);
    static Tween To(Object* target, std::function<Color()> getter, std::function<void(Color)> setter,
                    Color end, float duration);
    static Tween To(Object* target, std::function<Quaternion()> getter,
                    std::function<void(Quaternion)> setter, Quaternion end, float duration);
    // Only the alpha of a colour, so a colour tween on the same property can run beside it.
    static Tween Fade(Object* target, std::function<Color()> getter, std::function<void(Color)> setter,
                      float endAlpha, float duration);
    // A fill amount, kept within 0..1 even when the ease overshoots.
    static Tween Fill(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                      float end, float duration);

    // Transforms. Moves and rotations without "Local" work in world space.
    static Tween Move(Transform& t, const Vector3& end, float duration);
    static Tween MoveX(Transform& t, float end, float duration);
    static Tween MoveY(Transform& t, float end, float duration);
    static Tween MoveZ(Transform& t, float end, float duration);
    static Tween LocalMove(Transform& t, const Vector3& end, float duration);
    static Tween LocalMoveX(Transform& t, float end, float duration);
    static Tween LocalMoveY(Transform& t, float end, float duration);
    static Tween LocalMoveZ(Transform& t, float end, float duration);
    static Tween Scale(Transform& t, const Vector3& end, float duration);
    static Tween Scale(Transform& t, float end, float duration);
    static Tween ScaleX(Transform& t, float end, float duration);
    static Tween ScaleY(Transform& t, float end, float duration);
    static Tween ScaleZ(Transform& t, float end, float duration);
    static Tween Rotate(Transform& t, const Quaternion& end, float duration);
    static Tween Rotate(Transform& t, const Vector3& endEuler, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& t, const Quaternion& end, float duration);
    static Tween LocalRotate(Transform& t, const Vector3& endEuler, float duration,
                             RotateMode mode = RotateMode::Fast);

    // A kick towards `punch` (local position, local scale, or local euler degrees) that swings back
    // `vibrato` times and settles where it began; `elasticity` 0..1 is how far a swing passes the start.
    static Tween PunchPosition(Transform& t, const Vector3& punch, float duration, int vibrato = 10,
                               float elasticity = 1);
    static Tween PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato = 10,
                            float elasticity = 1);
    static Tween PunchRotation(Transform& t, const Vector3& punch, float duration, int vibrato = 10,
                               float elasticity = 1);
    // Random jolts within `strength` per axis, `vibrato` per second, each turned up to `randomness`
    // degrees away from straight back; ends where it began. Drawn from Engine::Random at the start,
    // so seeded runs shake alike.
    static Tween ShakePosition(Transform& t, float duration, const Vector3& strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakeRotation(Transform& t, float duration, const Vector3& strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakeScale(Transform& t, float duration, const Vector3& strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);

    // `fn` after `delay` seconds (of real time when `ignoreTimeScale`).
    static Tween DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale = false);

private:
    friend class Sequence;
    static Tween Wrap(TweenDetail::Core& core);
};

// Tweens and callbacks placed on one timeline. Build it before its first frame; a tween put into a
// sequence is driven by it from then on (control the sequence, not the tween).
class Sequence : public TweenOptions<Sequence> {
public:
    Sequence() = default;
    static Sequence Create();

    Sequence& Append(const TweenHandle& tween);
    // At the start of the last thing added.
    Sequence& Join(const TweenHandle& tween);
    Sequence& Insert(float atSeconds, const TweenHandle& tween);
    // At the start, moving everything else later by its length.
    Sequence& Prepend(const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
    Sequence& PrependCallback(std::function<void()> fn);

private:
    TweenDetail::SequenceCore* Editable() const;
    TweenDetail::Core* Child(const TweenHandle& tween) const;
};

} // namespace Engine
