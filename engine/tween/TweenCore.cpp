/*
 * Moves a tween's playhead and turns it into written values and callbacks. Advance uses up the
 * delay and passes the rest to Goto, which clamps the time, runs Startup once, works out the loop
 * and the time within it, calls ApplyLoop and then fires the callbacks. Value tweens and offsets
 * ease that time and evaluate it, while a sequence sweeps its items and calls Goto on its
 * children, so nested tweens take the same path. Callbacks may move or kill the tween that runs
 * them: each Goto that does work takes a new `stamp`, and the code checks it after running outside
 * code and returns if it is out of date.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenStore.h"

namespace Engine::TweenDetail {
namespace {
// Frame times are summed floats; a playhead this close to a loop boundary is on it, so a one-second
// tween stepped 45 times by 1/45 s ends on the 45th frame whatever the rounding.
constexpr double Eps = 1e-6;
// A frame that spans more loops than this (a tiny duration looping for ever) skips the extra ones.
constexpr int64_t MaxLoopsPerMove = 1000;

// A playhead as loop index and seconds within that loop. The end of a loop belongs to that loop,
// so with one-second loops the time 2 is {1, 1}, not {2, 0}.
struct LoopPoint {
    int64_t loop;
    double local;
};
} // namespace

// ---- Core ----

double Core::FullDuration() const {
    // Tested before the loop count, so an endless tween of zero length counts as 0 rather than
    // infinity and can complete.
    if (duration <= 0) return 0;
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return duration * loops;
}

Extras& Core::GetExtras() {
    // Allocated on first use. A tween without callbacks or a custom curve may have none, so
    // readers test `extras` first.
    if (!extras) extras = std::make_unique<Extras>();
    return *extras;
}

void Core::SetTarget(Object* object) {
    target = object;
    // Kept apart from the pointer so that a target that has died can be told from one that was
    // never set.
    hasTarget = object != nullptr;
    targetObject = nullptr;
    if (auto* go = dynamic_cast<GameObject*>(object))
        targetObject = go;
    else if (auto* c = dynamic_cast<Component*>(object))
        targetObject = &c->gameObject();
}

// Asking with a GameObject also finds tweens on its components. The reverse does not hold: asking
// with a component misses a tween that targets the GameObject. A dead target matches nothing.
bool Core::MatchesTarget(const Object* object) const {
    if (!hasTarget || !object) return false;
    const Object* t = target.get();
    if (!t) return false;
    return t == object || targetObject == object;
}

int64_t Core::CompletedLoops() const {
    if (!applied) return 0;
    if (duration <= 0) return completed ? 1 : 0;
    // Eps lets a position of 1.9999999 with one-second loops count as 2. Only a finite loop count
    // caps the result.
    auto k = static_cast<int64_t>(std::floor((position + Eps) / duration));
    if (loops >= 0) k = std::min<int64_t>(k, loops);
    return k;
}

void Core::Fire(std::function<void()> Extras::*fn) {
    if (!extras || !((*extras).*fn)) return;
    // Moved out while it runs, so the callback may set a new one (or kill this tween) safely.
    std::function<void()> call = std::move((*extras).*fn);
    ((*extras).*fn) = nullptr;
    call();
    // Put back only if the slot is still empty, so a callback set during the call replaces the old
    // one.
    if (extras && !((*extras).*fn)) ((*extras).*fn) = std::move(call);
}

// Applies the same clamping as Goto so that a sequence can pass over children already in place: a
// finished one-second child asked for 2.5 clamps to 1, which is its position.
bool Core::NeedsGoto(double to) const {
    if (!alive) return false;
    if (to < 0) return applied;
    if (!applied) return true;
    double full = FullDuration();
    double clamped = to > full || full - to < Eps ? full : to;
    return clamped != position;
}

void Core::Advance(double dt) {
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay - Eps) return;
        // Time left over after the delay goes into the motion. With a delay of 0.5, 0.4 already
        // elapsed and a step of 0.3, the tween starts 0.2 in.
        dt = std::max(0.0, delayElapsed - delay);
        delayElapsed = delay;
    }
    Goto((applied ? position : 0) + dt, true);
}

// `to` is in seconds across all loops, without the delay; a negative value means back to before
// the start. With `callbacks` off the move is silent.
void Core::Goto(double to, bool callbacks) {
    if (!alive) return;
    if (TargetLost()) {
        store->KillSilently(*this);
        return;
    }
    const double full = FullDuration();
    const bool rewind = to < 0;
    if (rewind) {
        if (!applied) return;
        to = 0;
    } else if (to > full || full - to < Eps) {
        to = full;
    }
    // A rewind goes on even from position 0, because `applied` still has to be cleared.
    if (!rewind && applied && to == position) return;

    // Most frames of a value tween stay inside the loop they are in.
    if (!isSequence && applied && !rewind && to > position && duration > 0 && (startFired || !callbacks)) {
        double next = local + (to - position);
        // Anything within Eps of a loop end or the full length takes the long path below, which
        // counts finished loops and completion.
        if (next < duration - Eps && to < full - Eps) {
            const uint32_t my = ++stamp;
            const double from = local;
            position = to;
            local = next;
            ApplyLoop(loop, from, next, false, callbacks);
            if (Aborted(my) || !callbacks) return;
            Fire(&Extras::onUpdate);
            return;
        }
    }

    const uint32_t my = ++stamp;
    if (!startupDone) {
        // Set before the call, so a Goto made from inside Startup does not run it again.
        startupDone = true;
        Startup();
        if (Aborted(my)) return;
    }
    // A silent move leaves startFired unset, so OnStart still runs on the next forward move with
    // callbacks.
    if (callbacks && !rewind && !startFired) {
        startFired = true;
        Fire(&Extras::onStart);
        if (Aborted(my)) return;
    }

    const bool wasCompleted = completed;
    const bool fresh = !applied;
    const double from = fresh ? 0 : position;
    const double d = duration;
    position = to;
    // After a rewind the tween counts as not shown, so the next forward move is `fresh` and a
    // sequence again includes callbacks placed at its very start.
    applied = !rewind;
    int64_t steps = 0;

    // Splits a time into loop and local time, giving a boundary to the loop that ends there, so
    // the end value is shown before the next loop begins. With d = 1, both 2 and 1.9999999 give
    // {1, 1}, and 2.3 gives {2, 0.3}.
    auto split = [&](double p) -> LoopPoint {
        if (p <= 0) return {0, 0};
        auto k = static_cast<int64_t>(std::floor(p / d));
        double rem = p - static_cast<double>(k) * d;
        if (d - rem < Eps) {
            ++k;
            rem = 0;
        }
        if (rem < Eps && k > 0) return {k - 1, d};
        if (loops >= 0 && k >= loops) return {loops - 1, d};
        return {k, rem};
    };
    // Counts loop ends reached, so with d = 1 a move from 0.5 to 2.3 gives 2 - 0 = 2 steps.
    auto loopEnds = [&](double p) -> int64_t {
        if (p <= 0) return 0;
        auto k = static_cast<int64_t>(std::floor((p + Eps) / d));
        return loops >= 0 ? std::min<int64_t>(k, loops) : k;
    };

    const LoopPoint a = fresh ? LoopPoint{0, 0} : LoopPoint{loop, local};
    const LoopPoint b = d > 0 ? split(to) : LoopPoint{0, 0};
    loop = b.loop;
    local = b.local;
    if (d <= 0) {
        // Zero length: the end on the first forward move, the start again on a rewind.
        if (rewind) {
            ApplyLoop(0, 0, -1, false, false);
        } else {
            ApplyLoop(0, 0, 0, true, callbacks);
            steps = 1;
        }
    } else if (!rewind && to >= from) {
        steps = loopEnds(to) - loopEnds(from);
        if (!IsSequence()) {
            // Only the value at the new playhead matters for a value tween.
            ApplyLoop(b.loop, b.loop == a.loop ? a.local : 0, b.local, fresh || b.loop != a.loop, callbacks);
        } else {
            // A jump over more than MaxLoopsPerMove loops plays only the last two: from loop 0 to
            // loop 5000 it runs 4999 and 5000.
            const int64_t first = b.loop - a.loop > MaxLoopsPerMove ? b.loop - 1 : a.loop;
            for (int64_t k = first; k <= b.loop; ++k) {
                double lf = k == a.loop ? a.local : 0;
                double lt = k == b.loop ? b.local : d;
                bool fr = k == a.loop ? fresh : true;
                // Happens when the last move stopped exactly on a loop end. Going from 1 to 1.2
                // with d = 1, loop 0 has nothing left and only loop 1 runs, from 0 to 0.2.
                if (!fr && lf == lt) continue;
                ApplyLoop(k, lf, lt, fr, callbacks);
                if (Aborted(my)) return;
            }
        }
    } else {
        // -1 rather than 0 tells ApplyLoop to go before the start, so children of a sequence are
        // rewound too.
        double end = rewind ? -1 : b.local;
        if (!IsSequence()) {
            ApplyLoop(b.loop, a.local, end, false, false);
        } else {
            const int64_t first = a.loop - b.loop > MaxLoopsPerMove ? b.loop + 1 : a.loop;
            for (int64_t k = first; k >= b.loop; --k) {
                double lf = k == a.loop ? a.local : d;
                double lt = k == b.loop ? end : 0;
                ApplyLoop(k, lf, lt, false, callbacks);
                if (Aborted(my)) return;
            }
        }
        // Moving back clears completion, so reaching the end again fires OnComplete again.
        completed = false;
    }
    if (Aborted(my)) return;
    // For endless loops `full` is infinity, so a finite playhead does not complete them.
    if (!rewind && to >= full) completed = true;

    if (!callbacks || !extras) return;
    Fire(&Extras::onUpdate);
    if (Aborted(my)) return;
    steps = std::min(steps, MaxLoopsPerMove);
    for (int64_t i = 0; i < steps; ++i) {
        Fire(&Extras::onStepComplete);
        if (Aborted(my)) return;
    }
    if (completed && !wasCompleted) Fire(&Extras::onComplete);
}

// ---- value tweens ----

float Core::Eased(float t) const {
    if (extras && extras->customEase) return extras->customEase(t);
    return EvaluateEase(ease, t, easeParam, easePeriod);
}

// The value depends on `to` and the loop alone, not on the path taken, so long frames and jumps
// land on the same value as small steps.
void TweenerCore::ApplyLoop(int64_t loop, double from, double to, bool fresh, bool callbacks) {
    float t;
    if (duration > 0)
        t = static_cast<float>(std::clamp(to / duration, 0.0, 1.0));
    else
        t = to < 0 ? 0.0f : 1.0f;
    // Mirrored before easing, so odd loops retrace the same curve: a quarter into loop 1 gives t =
    // 0.75, which InQuad makes 0.5625 on the way down.
    if (loopType == LoopType::Yoyo && (loop & 1)) t = 1 - t;
    Evaluate(loop, Eased(t));
}

// ---- punches and shakes ----

namespace {
Vector3 RandomDirection() {
    // Points are drawn in a cube and kept only inside the unit ball, which favours no direction.
    // About half are kept, so 16 misses in a row are very rare; the fixed vector then ends the
    // search.
    for (int i = 0; i < 16; ++i) {
        Vector3 v(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
        float len2 = glm::dot(v, v);
        if (len2 > 1e-4f && len2 <= 1.0f) return v / std::sqrt(len2);
    }
    return Math::Right;
}

// `direction` turned by up to `degrees` about a random axis across it.
Vector3 RandomTurn(const Vector3& direction, float degrees) {
    Vector3 axis = glm::cross(direction, RandomDirection());
    // The cross product vanishes when the random direction is parallel to `direction`, and a zero
    // axis cannot be normalized. Up is tried next, then Right for a direction that is itself
    // vertical.
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(direction, Math::Up);
    if (glm::dot(axis, axis) < 1e-8f) axis = Math::Right;
    float angle = Random::Range(-degrees, degrees);
    return Math::AngleAxis(angle, glm::normalize(axis)) * direction;
}
} // namespace

void OffsetCore::Startup() {
    switch (channel) {
    case Channel::LocalPosition:
        _startVector = transform->localPosition();
        break;
    case Channel::LocalScale:
        _startVector = transform->localScale();
        break;
    case Channel::LocalRotation:
        _startRotation = transform->localRotation();
        break;
    }
    if (kind != Kind::Shake) return;
    // Number of swings: 10 per second over 0.5 s gives 5, hence six keys. The first and last stay
    // zero so the shake begins and ends at the start, and the minimum of 2 leaves at least one
    // jolt. Drawing all keys now lets the tween be replayed or scrubbed with the same motion.
    int n = std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
    _keys.assign(static_cast<size_t>(n) + 1, Vector3(0));
    float turn = std::clamp(randomness, 0.0f, 180.0f);
    Vector3 dir = RandomDirection();
    for (int k = 1; k < n; ++k) {
        float fade = fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(n) : 1.0f;
        _keys[static_cast<size_t>(k)] = dir * amount * fade;
        // Each swing heads roughly back across the start; randomness widens the turn.
        dir = RandomTurn(-dir, turn);
    }
}

Vector3 OffsetCore::Offset(float e) const {
    if (kind == Kind::Punch) {
        // The sine makes `vibrato` half waves while (1 - e) shrinks them to zero at the end. With
        // vibrato 10 and e = 0.05 the sine is 1, giving 95% of `amount`. Negative half waves are
        // scaled by elasticity, so 0 removes the swing past the start.
        float w = std::sin(Math::PI * static_cast<float>(std::max(1, vibrato)) * e);
        if (w < 0) w *= std::clamp(elasticity, 0.0f, 1.0f);
        return amount * (w * (1.0f - e));
    }
    if (_keys.size() < 2) return Vector3(0);
    float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(_keys.size() - 1);
    // Held at the second to last key so that k + 1 exists: with six keys and e = 1, x is 5, k is 4
    // and f is 1, which gives the last key.
    auto k = std::min(static_cast<size_t>(x), _keys.size() - 2);
    float f = x - static_cast<float>(k);
    return _keys[k] + (_keys[k + 1] - _keys[k]) * f;
}

void OffsetCore::Evaluate(int64_t, float e) {
    // The offset is added to the captured start, not to the current value, so steps do not build
    // up. Other changes to the same channel are overwritten while this runs.
    Vector3 off = Offset(e);
    switch (channel) {
    case Channel::LocalPosition:
        transform->SetLocalPosition(_startVector + off);
        break;
    case Channel::LocalScale:
        transform->SetLocalScale(_startVector + off);
        break;
    case Channel::LocalRotation:
        // Multiplied on the right, so the offset turns about the axes of the start rotation.
        transform->SetLocalRotation(_startRotation * Math::Euler(off));
        break;
    }
}

// ---- sequences ----

void SequenceCore::Add(double at, Core* tween, std::function<void()> call, double span) {
    Item item;
    item.start = std::max(0.0, at);
    item.span = std::max(0.0, span);
    item.tween = tween;
    item.call = std::move(call);
    items.push_back(std::move(item));
    lastStart = items.back().start;
    // The length only grows here: an interval at 0 lasting 2 and a tween at 1 lasting 3 give 4.
    duration = std::max(duration, lastStart + items.back().span);
}

void SequenceCore::Shift(double by) {
    duration = 0;
    for (auto& item : items) {
        item.start += by;
        duration = std::max(duration, item.start + item.span);
    }
}

void SequenceCore::Startup() {
    // Time order, insertion order among equals: that is the order children are visited going forward.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.start < b.start; });
}

void SequenceCore::ApplyLoop(int64_t loop, double from, double to, bool fresh, bool callbacks) {
    const uint32_t my = stamp;
    const double d = duration;
    const bool backwards = loopType == LoopType::Yoyo && (loop & 1);
    // An eased sequence runs its timeline through the curve, held within the loop.
    auto warp = [&](double t) {
        // Times at or before 0 pass through unchanged, so the -1 of a rewind keeps its meaning.
        if (t <= 0 || (ease == Ease::Linear && !(extras && extras->customEase))) return t;
        return std::clamp(static_cast<double>(Eased(static_cast<float>(t / d))), 0.0, 1.0) * d;
    };
    // An odd yoyo loop is mirrored: with d = 4, moving from 0 to 1 sweeps the timeline from 4 to
    // 3.
    double a = warp(backwards ? d - from : from);
    double b = warp(backwards ? d - to : to);
    bool includeStart = fresh;
    if (fresh && loop > 0) {
        if (loopType == LoopType::Yoyo) {
            // Turning round where the last loop ended: what sits there has just run.
            includeStart = false;
        } else {
            // A restarting loop first takes the children silently back to before their start, so
            // that they play again from there.
            if (!Sweep(d, -1, false, false, my)) return;
            a = 0;
        }
    }
    Sweep(a, b, includeStart, callbacks, my);
}

// Returns false once a callback has moved or killed the sequence; the caller must then stop
// without touching the items.
bool SequenceCore::Sweep(double a, double b, bool includeStart, bool callbacks, uint32_t myStamp) {
    if (b >= a) {
        for (size_t i = 0; i < items.size(); ++i) {
            // Relies on the order made in Startup: the items after this one start later still.
            if (items[i].start > b) break;
            if (!Visit(items[i], a, b, true, includeStart, callbacks, myStamp)) return false;
        }
    } else {
        // Backwards the latest item goes first, so when two children drive the same property the
        // earlier one writes last and its value stands.
        for (size_t i = items.size(); i-- > 0;)
            if (!Visit(items[i], a, b, false, includeStart, callbacks, myStamp)) return false;
    }
    return true;
}

bool SequenceCore::Visit(Item& item, double a, double b, bool forward, bool includeStart, bool callbacks,
                         uint32_t myStamp) {
    if (item.call) {
        if (!callbacks) return true;
        const double t = item.start;
        // The start of the span is left out unless `includeStart` is set, so a callback at 1 runs
        // once when one frame ends at 1 and the next begins there.
        bool hit = forward ? ((includeStart ? t >= a : t > a) && t <= b)
                           : ((includeStart ? t <= a : t < a) && t >= b);
        if (!hit) return true;
        auto call = item.call; // the item outlives the call only if the sequence does
        call();
        return !Aborted(myStamp);
    }
    if (!item.tween) return true; // an interval
    Core& child = *item.tween;
    // The child's delay is taken off here, since Goto does not count it: with a start of 2, a
    // delay of 0.5 and b = 3 the child is at 0.5.
    double local = b - item.start - child.delay;
    if (!child.NeedsGoto(local)) return true;
    child.Goto(local < 0 ? -1 : local, callbacks);
    return !Aborted(myStamp);
}

} // namespace Engine::TweenDetail
