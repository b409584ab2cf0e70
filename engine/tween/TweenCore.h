#pragma once
// The tween machinery behind the Tween and Sequence handles; game code never includes this.
//
// A tween is a playhead over [0, duration * loops] (after its delay). Every move of the playhead,
// forward or back, goes through Core::Goto, which splits it into loops and hands each loop to the
// kind of tween: a value tween writes one value, a sequence sweeps its children in time order, so
// moving a sequence's playhead anywhere leaves every child exactly where that time puts it.
// Callbacks can kill, rewind or restart anything, their own tween included: every Goto stamps its
// tween, and a sweep that finds the stamp changed under it stops at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

namespace Engine {

enum class LoopType : uint8_t {
    Restart,     // each loop starts again from the start value
    Yoyo,        // every second loop plays backwards
    Incremental, // each loop continues from where the previous one ended
};

namespace TweenDetail {

class Store;
class SequenceCore;

// Rarely used parts, kept out of line so that a running tween stays small.
struct Extras {
    std::string id;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::function<float(float)> customEase;
};

class Core {
public:
    explicit Core(bool sequence = false) : isSequence(sequence) {}
    virtual ~Core() = default;
    bool IsSequence() const { return isSequence; }

    // One loop's length, without the delay.
    double duration = 0;
    int loops = 1; // -1: for ever
    LoopType loopType = LoopType::Restart;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    float easeParam = -1;
    float easePeriod = 0;
    bool unscaled = false;
    bool autoKill = true;
    bool relative = false;

    // The object this tween animates; once it is destroyed the tween dies without callbacks.
    Ref<Object> target;
    GameObject* targetObject = nullptr; // the target's GameObject, valid while `target` is alive
    bool hasTarget = false;

    std::unique_ptr<Extras> extras;

    const bool isSequence;
    double position = 0; // the playhead, 0..FullDuration()
    // The playhead split into loop and time within it, kept so most frames need no division.
    int64_t loop = 0;
    double local = 0;
    double delayElapsed = 0; // only roots wait out their delay; a sequence places a child's delay
    bool applied = false;    // the playhead has been applied; false: rewound to before the start
    bool startupDone = false;
    bool startFired = false;
    bool playing = true;
    bool completed = false;
    bool alive = true;
    SequenceCore* parent = nullptr;
    uint32_t stamp = 0;
    uint32_t slot = 0;
    Store* store = nullptr;

    double FullDuration() const;
    bool TargetLost() const { return hasTarget && target.get() == nullptr; }
    Extras& GetExtras();
    void SetTarget(Object* object);
    bool MatchesTarget(const Object* object) const;
    // Completed loops so far (the one running is not counted).
    int64_t CompletedLoops() const;

    // Moves the playhead to `to` (clamped to the full duration); a negative `to` rewinds to before
    // the start, where the start values are back and start-time callbacks may run again.
    // `callbacks` false moves silently (Goto, Rewind).
    void Goto(double to, bool callbacks);
    // Whether Goto(to) would change anything; sequences use it to leave idle children alone.
    bool NeedsGoto(double to) const;
    // Root tweens: wait out the delay, then advance the playhead.
    void Advance(double dt);
    // The eased fraction for `t` in 0..1.
    float Eased(float t) const;
    // Value tweens turn into "from" tweens; other kinds refuse.
    virtual bool MakeFrom(bool isRelative) { return false; }

protected:
    // Captures start values the first time the playhead moves.
    virtual void Startup() {}
    // Applies loop `loop` from local time `from` to `to` (each within 0..duration; `to` < 0: before
    // the start). `fresh`: the loop is entered anew rather than continued.
    virtual void ApplyLoop(int64_t loop, double from, double to, bool fresh, bool callbacks) = 0;

    // Fires a callback held in `fn`; the callback may replace or clear it while it runs.
    void Fire(std::function<void()> Extras::*fn);
    bool Aborted(uint32_t myStamp) const { return !alive || stamp != myStamp; }
};

// Value tweens: the playhead becomes an eased fraction, the kind turns it into a value.
class TweenerCore : public Core {
protected:
    void ApplyLoop(int64_t loop, double from, double to, bool fresh, bool callbacks) override;
    // `e` is the eased fraction of loop `loop` (already mirrored for a backwards yoyo loop).
    virtual void Evaluate(int64_t loop, float e) = 0;
};

// How a value type blends; rotations blend on the sphere.
template <typename T>
struct ValueTraits {
    static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
    static T Delta(const T& from, const T& to) { return to - from; }
    static T Add(const T& value, const T& delta) { return value + delta; }
    static T Times(const T& delta, float k) { return delta * k; }
};

template <>
struct ValueTraits<Quaternion> {
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return Math::SlerpUnclamped(a, b, t);
    }
    static Quaternion Delta(const Quaternion& from, const Quaternion& to) { return Math::Inverse(from) * to; }
    static Quaternion Add(const Quaternion& value, const Quaternion& delta) { return value * delta; }
    static Quaternion Times(const Quaternion& delta, float k) {
        Quaternion d = glm::normalize(delta);
        if (d.w < 0) d = -d;
        float angle = glm::angle(d);
        if (angle < 1e-6f) return Math::Identity;
        return glm::angleAxis(angle * k, glm::axis(d));
    }
};

template <typename T>
class ValueCore final : public TweenerCore {
public:
    using Traits = ValueTraits<T>;
    std::function<T()> getter;
    std::function<void(T)> setter;
    T endParam{};
    T start{}, end{}, change{};
    bool fromApplied = false;

    // Turns this into a tween from `endParam` (or current + endParam) to the current value, and shows
    // the start value at once.
    bool MakeFrom(bool isRelative) override {
        T current = getter();
        start = isRelative ? Traits::Add(current, endParam) : endParam;
        end = current;
        change = Traits::Delta(start, end);
        fromApplied = true;
        startupDone = true;
        setter(start);
        return true;
    }

protected:
    void Startup() override {
        if (fromApplied) return;
        start = getter();
        end = relative ? Traits::Add(start, endParam) : endParam;
        change = Traits::Delta(start, end);
    }
    void Evaluate(int64_t loop, float e) override {
        if (loopType == LoopType::Incremental && loop > 0) {
            T s = Traits::Add(start, Traits::Times(change, static_cast<float>(loop)));
            setter(e == 0 ? s : Traits::Lerp(s, Traits::Add(s, change), e));
            return;
        }
        setter(e == 0 ? start : (e == 1 ? end : Traits::Lerp(start, end, e)));
    }
};

// Punches and shakes: an offset from the captured start that returns to zero at the end.
class OffsetCore final : public TweenerCore {
public:
    enum class Channel : uint8_t { LocalPosition, LocalScale, LocalRotation };
    enum class Kind : uint8_t { Punch, Shake };

    Transform* transform = nullptr; // alive while the target (this transform) is
    Channel channel = Channel::LocalPosition;
    Kind kind = Kind::Punch;
    Vector3 amount{0};
    int vibrato = 10;
    float elasticity = 1;
    float randomness = 90;
    bool fadeOut = true;

protected:
    void Startup() override;
    void Evaluate(int64_t loop, float e) override;

private:
    Vector3 Offset(float e) const;

    Vector3 _startVector{0};
    Quaternion _startRotation{1, 0, 0, 0};
    std::vector<Vector3> _keys; // shake offsets at evenly spaced times, first and last zero
};

class SequenceCore final : public Core {
public:
    struct Item {
        double start = 0;
        double span = 0;
        Core* tween = nullptr;      // owned by the store, freed with this sequence
        std::function<void()> call; // a callback at `start`
    };

    SequenceCore() : Core(true) {}
    bool Locked() const { return applied || startupDone || position > 0; }

    std::vector<Item> items;
    double lastStart = 0; // where the last added item starts, for Join

    void Add(double at, Core* tween, std::function<void()> call, double span);
    // Moves every item by `by` (Prepend).
    void Shift(double by);

protected:
    void Startup() override;
    void ApplyLoop(int64_t loop, double from, double to, bool fresh, bool callbacks) override;

private:
    // Sweeps the children from sequence time `a` to `b`; false when a callback aborted the sweep.
    bool Sweep(double a, double b, bool includeStart, bool callbacks, uint32_t myStamp);
    bool Visit(Item& item, double a, double b, bool forward, bool includeStart, bool callbacks,
               uint32_t myStamp);
};

} // namespace TweenDetail
} // namespace Engine
