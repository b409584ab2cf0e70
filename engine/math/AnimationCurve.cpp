/*
 * Stores keyframes and evaluates the curve through them. The constructor and the factories go
 * through SetKeys, which with AddKey keeps the keys sorted and their times distinct; Evaluate
 * relies on that for its binary search. Evaluate first brings an outside time into the keyed span
 * with Wrap, then blends the two surrounding keys.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

// With both inner tangents equal to the slope, the cubic reduces to a straight line. If t0 equals
// t1, SetKeys keeps the second key and the curve reads v1.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

// The sort has to be stable: keys of equal time keep their given order, so the later one
// overwrites the earlier in the loop below.
void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // Equal times keep the last written: a curve has one value at a time.
    std::vector<Keyframe> unique;
    for (auto& k : keys) {
        if (!unique.empty() && unique.back().time == k.time)
            unique.back() = k;
        else
            unique.push_back(k);
    }
    _keys = std::move(unique);
}

// The search finds the first key not earlier than the new one, which is either the key to replace
// or the insertion point. With keys at 0 and 2, adding one at 1 returns index 1.
int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != _keys.end() && it->time == key.time) {
        *it = key;
    } else {
        it = _keys.insert(it, key);
    }
    return static_cast<int>(it - _keys.begin());
}

namespace {
// Maps `t` into [start, end] by the wrap mode of the side it lies on.
float Wrap(float t, float start, float end, WrapMode mode) {
    float span = end - start;
    // An empty span also clamps, which keeps fmod from dividing by zero.
    if (mode == WrapMode::Clamp || !(span > 0)) return std::clamp(t, start, end);
    // fmod keeps the sign of its first argument, so times before the start need one span added.
    // Over 1..3, looping t = 0 gives -1, then 1, and so reads time 2.
    float u = std::fmod(t - start, span);
    if (u < 0) u += span;
    if (mode == WrapMode::Loop) return start + u;
    // Ping-pong: even passes run forwards, odd ones backwards.
    float pass = std::floor((t - start) / span);
    // Over 0..2, t = 3 lies in pass 1 and reads 1; t = -0.5 lies in pass -1, has u = 1.5 and reads
    // 0.5.
    bool backwards = std::fmod(std::fabs(pass), 2.0f) == 1.0f;
    return backwards ? end - u : start + u;
}
} // namespace

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0;
    // NaN and infinite times can't be wrapped or searched, so they read the first key.
    if (_keys.size() == 1 || !std::isfinite(time)) return _keys.front().value;
    float start = _keys.front().time, end = _keys.back().time;
    // A time exactly on the last key isn't wrapped, so even a looping curve reads its last value
    // there.
    if (time < start)
        time = Wrap(time, start, end, preWrapMode);
    else if (time > end)
        time = Wrap(time, start, end, postWrapMode);
    auto hi = std::upper_bound(_keys.begin(), _keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    if (hi == _keys.begin()) return _keys.front().value;
    if (hi == _keys.end()) return _keys.back().value;
    const Keyframe& a = *(hi - 1);
    const Keyframe& b = *hi;
    float dt = b.time - a.time;
    if (!(dt > 0)) return b.value;
    // A key with an infinite tangent steps: it holds its value until the next key.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    // Tangents are slopes per unit of time, so dt scales them to the 0..1 parameter. With flat
    // tangents from (0, 0) to (2, 4), time 0.5 gives s = 0.25, h01 = 0.15625 and the value 0.625.
    float s = (time - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

} // namespace Engine
