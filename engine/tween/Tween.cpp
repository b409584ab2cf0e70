/*
 * Builds tweens: the factories make a core in the current manager's store, fill in what to
 * animate, where it ends and how long it takes, and hand back a small handle to it. Plain values
 * and the transform moves, scales and rotations go through MakeValue as a getter and a setter,
 * while punches and shakes go through MakeOffset. Nothing is animated here: the factories do not
 * call the getters or setters, they only store them for the core to use later. Those that take a
 * Transform also make it the tween's target, because their lambdas or core hold a raw pointer to
 * it.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenStore.h"

namespace Engine {

using TweenDetail::OffsetCore;
using TweenDetail::ValueCore;

namespace {
// The store is looked up on every call, so a tween belongs to whichever manager is current when it
// is made. The pointer is dereferenced, so a manager with a live store must exist before a tween
// is built.
TweenDetail::Store& CurrentStore() { return *TweenManager::Current().store(); }

// Durations come from authored data too: anything not a positive finite number plays at once.
double SafeDuration(float d) { return std::isfinite(d) && d > 0 ? d : 0.0; }

// Callers that pass lambdas have to spell out T, because a lambda converts to std::function but T
// cannot be deduced from it.
template <typename T>
ValueCore<T>& MakeValue(Object* target, std::function<T()> getter, std::function<void(T)> setter, T end,
                        float duration) {
    DR_ASSERT(getter && setter, "Tween::To needs both a getter and a setter");
    auto* c = CurrentStore().Create<ValueCore<T>>();
    c->getter = std::move(getter);
    c->setter = std::move(setter);
    c->endParam = end;
    // A zero from SafeDuration is a valid length: the core then applies the end value on its first
    // forward move.
    c->duration = SafeDuration(duration);
    // Without a target nothing ends the tween when the captured objects go away, so the caller has
    // to keep them alive while it runs. MatchesTarget also answers false for it.
    if (target) c->SetTarget(target);
    return *c;
}

// Punches and shakes share this core. `kind` picks the formula, and the callers add the fields
// that only their kind reads: elasticity for a punch, randomness and fadeOut for a shake.
OffsetCore& MakeOffset(Transform& t, OffsetCore::Channel channel, OffsetCore::Kind kind,
                       const Vector3& amount, float duration, int vibrato) {
    auto* c = CurrentStore().Create<OffsetCore>();
    c->transform = &t;
    c->channel = channel;
    c->kind = kind;
    c->amount = amount;
    // Zero or a negative count becomes one swing, so -3 and 0 both act as 1.
    c->vibrato = vibrato < 1 ? 1 : vibrato;
    c->duration = SafeDuration(duration);
    // The core evaluates through the raw pointer, so the same transform must be its target:
    // Core::Goto checks for a lost target before it evaluates anything.
    c->SetTarget(&t);
    return *c;
}
} // namespace

// Private to Tween, which is why the free helpers return cores or receive this function as a
// pointer. The handle only refers to the core, so dropping it does not stop the tween.
Tween Tween::Wrap(TweenDetail::Core& core) {
    Tween t;
    t.Bind(core);
    return t;
}

// ---- any value ----

Tween Tween::To(std::function<float()> g, std::function<void(float)> s, float end, float duration) {
    return Wrap(MakeValue<float>(nullptr, std::move(g), std::move(s), end, duration));
}
Tween Tween::To(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end, float duration) {
    return Wrap(MakeValue<Vector2>(nullptr, std::move(g), std::move(s), end, duration));
}
Tween Tween::To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float duration) {
    return Wrap(MakeValue<Vector3>(nullptr, std::move(g), std::move(s), end, duration));
}
Tween Tween::To(std::function<Color()> g, std::function<void(Color)> s, Color end, float duration) {
    return Wrap(MakeValue<Color>(nullptr, std::move(g), std::move(s), end, duration));
}
Tween Tween::To(std::function<Quaternion()> g, std::function<void(Quaternion)> s, Quaternion end,
                float duration) {
    return Wrap(MakeValue<Quaternion>(nullptr, std::move(g), std::move(s), end, duration));
}
Tween Tween::To(Object* target, std::function<float()> g, std::function<void(float)> s, float end,
                float duration) {
    return Wrap(MakeValue<float>(target, std::move(g), std::move(s), end, duration));
}
Tween Tween::To(Object* target, std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end,
                float duration) {
    return Wrap(MakeValue<Vector2>(target, std::move(g), std::move(s), end, duration));
}
Tween Tween::To(Object* target, std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end,
                float duration) {
    return Wrap(MakeValue<Vector3>(target, std::move(g), std::move(s), end, duration));
}
Tween Tween::To(Object* target, std::function<Color()> g, std::function<void(Color)> s, Color end,
                float duration) {
    return Wrap(MakeValue<Color>(target, std::move(g), std::move(s), end, duration));
}
Tween Tween::To(Object* target, std::function<Quaternion()> g, std::function<void(Quaternion)> s,
                Quaternion end, float duration) {
    return Wrap(MakeValue<Quaternion>(target, std::move(g), std::move(s), end, duration));
}

Tween Tween::Fade(Object* target, std::function<Color()> g, std::function<void(Color)> s, float endAlpha,
                  float duration) {
    // Checked here as well, because the wrapping lambdas below are never empty and the check in
    // MakeValue would pass even with an empty `g` or `s`.
    DR_ASSERT(g && s, "Tween::Fade needs both a getter and a setter");
    auto get = [g] { return g().a; };
    auto set = [g, s](float a) {
        // The colour is read afresh on every write, so red, green and blue keep whatever something
        // else gave them since the last frame. A colour captured once would put the old ones back.
        Color c = g();
        c.a = a;
        s(c);
    };
    return Wrap(MakeValue<float>(target, get, set, endAlpha, duration));
}

Tween Tween::Fill(Object* target, std::function<float()> g, std::function<void(float)> s, float end,
                  float duration) {
    DR_ASSERT(g && s, "Tween::Fill needs both a getter and a setter");
    // Both the written value and the end are clamped. With an end of 1.4 left as it is, a linear
    // fill from 0 would be full after about 71% of the time and then stand still.
    auto set = [s](float v) { s(Math::Clamp01(v)); };
    return Wrap(MakeValue<float>(target, std::move(g), set, Math::Clamp01(end), duration));
}

// ---- transforms ----
// The setters hold a plain pointer: the tween targets the transform and never runs once it is gone.

Tween Tween::Move(Transform& t, const Vector3& end, float duration) {
    // The end is a point in world space and each step writes the world position, so a moving
    // parent does not carry the goal along as it does with LocalMove.
    Transform* p = &t;
    return Wrap(MakeValue<Vector3>(
        p, [p] { return p->position(); }, [p](Vector3 v) { p->SetPosition(v); }, end, duration));
}

namespace {
// Axis is 0, 1 or 2 for x, y or z. As a template argument it needs no capture, so the lambdas hold
// only the pointer.
template <int Axis>
ValueCore<float>& MoveAxis(Transform& t, float end, float duration, bool local) {
    Transform* p = &t;
    if (local)
        return MakeValue<float>(
            p, [p] { return p->localPosition()[Axis]; },
            [p](float v) {
                // Reads the whole vector as it is now, replaces one component and writes it back.
                // LocalMoveX and LocalMoveY can therefore run side by side: each keeps what the
                // other last wrote.
                Vector3 q = p->localPosition();
                q[Axis] = v;
                p->SetLocalPosition(q);
            },
            end, duration);
    return MakeValue<float>(
        p, [p] { return p->position()[Axis]; },
        [p](float v) {
            Vector3 q = p->position();
            q[Axis] = v;
            p->SetPosition(q);
        },
        end, duration);
}

template <int Axis>
ValueCore<float>& ScaleAxis(Transform& t, float end, float duration) {
    Transform* p = &t;
    return MakeValue<float>(
        p, [p] { return p->localScale()[Axis]; },
        [p](float v) {
            // The other two axes come from the current scale, not the one at the start, so a
            // ScaleX may overlap a ScaleY.
            Vector3 q = p->localScale();
            q[Axis] = v;
            p->SetLocalScale(q);
        },
        end, duration);
}
} // namespace

Tween Tween::MoveX(Transform& t, float end, float duration) {
    return Wrap(MoveAxis<0>(t, end, duration, false));
}
Tween Tween::MoveY(Transform& t, float end, float duration) {
    return Wrap(MoveAxis<1>(t, end, duration, false));
}
Tween Tween::MoveZ(Transform& t, float end, float duration) {
    return Wrap(MoveAxis<2>(t, end, duration, false));
}

Tween Tween::LocalMove(Transform& t, const Vector3& end, float duration) {
    Transform* p = &t;
    return Wrap(MakeValue<Vector3>(
        p, [p] { return p->localPosition(); }, [p](Vector3 v) { p->SetLocalPosition(v); }, end, duration));
}
Tween Tween::LocalMoveX(Transform& t, float end, float d) { return Wrap(MoveAxis<0>(t, end, d, true)); }
Tween Tween::LocalMoveY(Transform& t, float end, float d) { return Wrap(MoveAxis<1>(t, end, d, true)); }
Tween Tween::LocalMoveZ(Transform& t, float end, float d) { return Wrap(MoveAxis<2>(t, end, d, true)); }

Tween Tween::Scale(Transform& t, const Vector3& end, float duration) {
    Transform* p = &t;
    return Wrap(MakeValue<Vector3>(
        p, [p] { return p->localScale(); }, [p](Vector3 v) { p->SetLocalScale(v); }, end, duration));
}
// All three axes share one end but travel from their own starts: (1, 2, 3) sent to 2 ends as (2,
// 2, 2).
Tween Tween::Scale(Transform& t, float end, float duration) { return Scale(t, Vector3(end), duration); }
Tween Tween::ScaleX(Transform& t, float end, float d) { return Wrap(ScaleAxis<0>(t, end, d)); }
Tween Tween::ScaleY(Transform& t, float end, float d) { return Wrap(ScaleAxis<1>(t, end, d)); }
Tween Tween::ScaleZ(Transform& t, float end, float d) { return Wrap(ScaleAxis<2>(t, end, d)); }

Tween Tween::Rotate(Transform& t, const Quaternion& end, float duration) {
    Transform* p = &t;
    return Wrap(MakeValue<Quaternion>(
        p, [p] { return p->rotation(); }, [p](Quaternion q) { p->SetRotation(q); }, end, duration));
}

Tween Tween::Rotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    // The angles become an orientation here, so whole turns vanish: (0, 360, 0) is the same
    // orientation as no turn.
    if (mode == RotateMode::Fast) return Rotate(t, Math::Euler(endEuler), duration);
    Transform* p = &t;
    // The angles are tweened as three plain numbers. With a start read as y = 350 and an end of y
    // = 10 this turns back through 340 degrees, where Fast turns 20.
    return Wrap(MakeValue<Vector3>(
        p, [p] { return p->eulerAngles(); }, [p](Vector3 e) { p->SetEulerAngles(e); }, endEuler, duration));
}

Tween Tween::LocalRotate(Transform& t, const Quaternion& end, float duration) {
    Transform* p = &t;
    return Wrap(MakeValue<Quaternion>(
        p, [p] { return p->localRotation(); }, [p](Quaternion q) { p->SetLocalRotation(q); }, end, duration));
}

Tween Tween::LocalRotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    if (mode == RotateMode::Fast) return LocalRotate(t, Math::Euler(endEuler), duration);
    Transform* p = &t;
    return Wrap(MakeValue<Vector3>(
        p, [p] { return p->localEulerAngles(); }, [p](Vector3 e) { p->SetLocalEulerAngles(e); }, endEuler,
        duration));
}

// ---- punches and shakes ----

namespace {
// `wrap` is Tween::Wrap, handed in by the members because it is private and a free function cannot
// name it.
Tween Punch(Transform& t, OffsetCore::Channel channel, const Vector3& punch, float duration, int vibrato,
            float elasticity, Tween (*wrap)(TweenDetail::Core&)) {
    OffsetCore& c = MakeOffset(t, channel, OffsetCore::Kind::Punch, punch, duration, vibrato);
    c.elasticity = elasticity;
    return wrap(c);
}

// The random keys are not drawn until OffsetCore::Startup, so building a shake takes nothing from
// the random sequence.
Tween Shake(Transform& t, OffsetCore::Channel channel, const Vector3& strength, float duration, int vibrato,
            float randomness, bool fadeOut, Tween (*wrap)(TweenDetail::Core&)) {
    OffsetCore& c = MakeOffset(t, channel, OffsetCore::Kind::Shake, strength, duration, vibrato);
    c.randomness = randomness;
    c.fadeOut = fadeOut;
    return wrap(c);
}
} // namespace

Tween Tween::PunchPosition(Transform& t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return Punch(t, OffsetCore::Channel::LocalPosition, punch, d, vibrato, elasticity, &Tween::Wrap);
}
Tween Tween::PunchScale(Transform& t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return Punch(t, OffsetCore::Channel::LocalScale, punch, d, vibrato, elasticity, &Tween::Wrap);
}
Tween Tween::PunchRotation(Transform& t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return Punch(t, OffsetCore::Channel::LocalRotation, punch, d, vibrato, elasticity, &Tween::Wrap);
}

Tween Tween::ShakePosition(Transform& t, float d, const Vector3& strength, int vibrato, float randomness,
                           bool fadeOut) {
    return Shake(t, OffsetCore::Channel::LocalPosition, strength, d, vibrato, randomness, fadeOut,
                 &Tween::Wrap);
}
Tween Tween::ShakePosition(Transform& t, float d, float strength, int vibrato, float randomness,
                           bool fadeOut) {
    // One strength for all three axes. Duration comes before strength here, the reverse of the
    // punches, and since both are floats a swapped pair still compiles.
    return ShakePosition(t, d, Vector3(strength), vibrato, randomness, fadeOut);
}
Tween Tween::ShakeRotation(Transform& t, float d, const Vector3& strength, int vibrato, float randomness,
                           bool fadeOut) {
    return Shake(t, OffsetCore::Channel::LocalRotation, strength, d, vibrato, randomness, fadeOut,
                 &Tween::Wrap);
}
Tween Tween::ShakeScale(Transform& t, float d, const Vector3& strength, int vibrato, float randomness,
                        bool fadeOut) {
    return Shake(t, OffsetCore::Channel::LocalScale, strength, d, vibrato, randomness, fadeOut, &Tween::Wrap);
}

Tween Tween::DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale) {
    Sequence s = Sequence::Create();
    s.AppendInterval(delay).AppendCallback(std::move(fn)).SetUpdate(ignoreTimeScale);
    Tween out;
    // Sequence and Tween are both handles, so the result is bound to the sequence's own core, and
    // killing or pausing it holds back the pending call. If the core cannot be resolved, the
    // handle stays inactive.
    if (TweenDetail::Core* c = s.Resolve()) out.Bind(*c);
    return out;
}

} // namespace Engine
