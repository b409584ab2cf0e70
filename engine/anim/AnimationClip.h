#pragma once
// Keyframed local position, rotation and scale of bones addressed by their path below the animated
// root ("" is the root itself, "Hips/Spine" a grandchild), with named events at times. A clip is
// immutable once loaded and shared by every driver that plays it; sampling never allocates.
//
// Curves interpolate by step, linearly (rotations as a normalised blend the short way) or cubic
// Hermite with in/out tangents per key (left out: smooth tangents from the neighbouring keys, flat
// at the ends of a clip that does not loop). A relative curve holds offsets from the bone's rest
// pose (the local pose it had when a driver first bound it): position added, rotation applied after
// the rest rotation, scale multiplied; an absolute one holds the local value itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/JsonRead.h"
#include "engine/math/Math.h"

namespace Engine {

enum class Interpolation { Step, Linear, Cubic };
DR_ENUM_NAMES(Interpolation, {"Step", Interpolation::Step}, {"Linear", Interpolation::Linear},
              {"Cubic", Interpolation::Cubic})

// One channel of one bone. V is Vector3 (position, scale) or Quaternion (rotation). Tangents are
// value units per second; a rotation tangent is the quaternion's rate of change (authored as an
// angular velocity in degrees per second about the parent's axes).
template <typename V>
struct Curve {
    Interpolation interpolation = Interpolation::Linear;
    bool relative = false;
    std::vector<float> times;
    std::vector<V> values;
    std::vector<V> inTangents, outTangents; // filled for cubic curves only

    bool empty() const { return times.empty(); }
    // Holds the first value before the first key and the last after the last.
    V Evaluate(float t) const;
};
using Vector3Curve = Curve<Vector3>;
using RotationCurve = Curve<Quaternion>;

struct BoneTrack {
    std::string path;
    Vector3Curve position;
    RotationCurve rotation;
    Vector3Curve scale;
    // The pose at time 0 (as curve values, before any rest pose is applied): what an additive layer
    // measures the clip's motion from.
    Vector3 referencePosition{0};
    Quaternion referenceRotation{1, 0, 0, 0};
    Vector3 referenceScale{1};
};

struct AnimationEvent {
    float time = 0;
    std::string name;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;

    void FromJson(JsonReader& r);
};

class AnimationClip {
public:
    std::string name;
    float length = 1; // seconds, > 0
    bool loop = false;
    std::vector<BoneTrack> tracks;
    std::vector<AnimationEvent> events; // sorted by time

    // Builds the clip from its file; a bad value fails the read at its pointer.
    void FromJson(JsonReader& r);

    // Clip-local time of an unwrapped play time: wrapped into [0, length) when looping, clamped to
    // [0, length] otherwise.
    float LocalTime(double playTime, bool looping) const;

    // Calls fire(event) for every event whose time the play time passed going from `from` to `to`
    // (either direction), once per pass, in the order they were passed. `includeFrom` makes the
    // start inclusive (a clip that has just started fires its events at its start time).
    template <typename F>
    void ForEachEventPassed(double from, double to, bool looping, bool includeFrom, F&& fire) const;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

// ---- event walk ----

template <typename F>
void AnimationClip::ForEachEventPassed(double from, double to, bool looping, bool includeFrom,
                                       F&& fire) const {
    if (events.empty() || (from == to && !includeFrom)) return;
    const double L = length;
    auto inWindow = [&](double e, double lo, double hi, bool loInclusive) {
        return (loInclusive ? e >= lo : e > lo) && e <= hi;
    };
    if (!looping) {
        double a = std::clamp(from, 0.0, L), b = std::clamp(to, 0.0, L);
        if (a == b && !includeFrom) return;
        if (a <= b) {
            for (const auto& e : events)
                if (inWindow(e.time, a, b, includeFrom)) fire(e);
        } else {
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (it->time >= b && (includeFrom ? it->time <= a : it->time < a)) fire(*it);
        }
        return;
    }
    // Looping: walk the passes the interval covers; a very long interval is cut at 64 passes.
    if (from <= to) {
        double p0 = std::floor(from / L), p1 = std::floor(to / L);
        if (p1 - p0 > 64) p0 = p1 - 64;
        for (double p = p0; p <= p1; ++p) {
            double lo = from - p * L, hi = to - p * L;
            for (const auto& e : events)
                if (inWindow(e.time, lo, hi, includeFrom && p == std::floor(from / L))) fire(e);
        }
    } else {
        double p0 = std::floor(from / L), p1 = std::floor(to / L);
        if (p0 - p1 > 64) p1 = p0 - 64;
        for (double p = p0; p >= p1; --p) {
            double hi = from - p * L, lo = to - p * L;
            bool hiInclusive = includeFrom && p == std::floor(from / L);
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (it->time >= lo && (hiInclusive ? it->time <= hi : it->time < hi)) fire(*it);
        }
    }
}

} // namespace Engine
