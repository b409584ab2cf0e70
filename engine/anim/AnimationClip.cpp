/*
 * Turns a clip's JSON into curves and samples them. AnimationClip::FromJson first reads plain
 * records, which remember which fields the file gave, because keys can be checked only once the
 * clip's length and loop flag are known. BuildCurve then checks each record and fills the parallel
 * arrays of a Curve, with rotations normalised and cubic tangents worked out. Curve::Evaluate
 * relies on those checks and repeats none of them. The first failure ends the load and can leave
 * the clip partly filled.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Engine {
namespace {

// A quaternion shorter than about 1e-6 has no usable direction and becomes the identity, which
// avoids dividing by almost zero.
Quaternion Normalize(const Quaternion& q) {
    float len2 = glm::dot(q, q);
    return len2 > 1e-12f ? q * (1.0f / std::sqrt(len2)) : Quaternion(1, 0, 0, 0);
}

// Blending unit quaternions by components shortens them: halfway between rotations 90 degrees
// apart the length is about 0.92. Rotations are therefore normalised again, while vectors pass
// through unchanged.
template <typename V>
V Finish(const V& v) {
    if constexpr (std::is_same_v<V, Quaternion>)
        return Normalize(v);
    else
        return v;
}

// Does not pick the short way for rotations itself; it depends on BuildCurve having matched the
// signs of neighbouring keys.
template <typename V>
V Mix(const V& a, const V& b, float s) {
    return a * (1.0f - s) + b * s;
}

// Authored key: {"t": 0.5, "v": value, "in": tangent, "out": tangent}.
template <typename V, typename T>
struct KeyRecord {
    float t = 0;
    V v{};
    T in{};
    T out{};
    // Tell an authored zero tangent from one left out, which BuildCurve replaces with an automatic
    // one.
    bool hasIn = false, hasOut = false;
    void FromJson(JsonReader& r) {
        hasIn = r.Has("in");
        hasOut = r.Has("out");
        r.Field("t", t).Field("v", v).Field("in", in).Field("out", out);
        if (r.ok() && !r.Has("t")) r.Fail("t", "the key's time in seconds");
        if (r.ok() && !r.Has("v")) r.Fail("v", "the key's value");
    }
};

template <typename V, typename T>
struct CurveRecord {
    Interpolation interpolation = Interpolation::Linear;
    bool relative = false;
    std::vector<KeyRecord<V, T>> keys;
    void FromJson(JsonReader& r) {
        r.Field("interpolation", interpolation).Field("relative", relative).Field("keys", keys);
        // Evaluate reads the first and last key without checking that there are any.
        if (r.ok() && keys.empty()) r.Fail("keys", "at least one key");
    }
};

struct TrackRecord {
    std::string path;
    CurveRecord<Vector3, Vector3> position, scale;
    CurveRecord<Quaternion, Vector3> rotation;
    bool hasPosition = false, hasRotation = false, hasScale = false;
    void FromJson(JsonReader& r) {
        hasPosition = r.Has("position");
        hasRotation = r.Has("rotation");
        hasScale = r.Has("scale");
        r.Field("path", path).Field("position", position).Field("rotation", rotation).Field("scale", scale);
        if (!r.ok()) return;
        if (!r.Has("path")) {
            r.Fail("path", "the bone's path below the animated root (\"\" for the root itself)");
            return;
        }
        if (!path.empty()) {
            // The empty path is tested first because front and back need a character. "Hips/Spine"
            // passes; "/Hips", "Hips/" and "Hips//Spine" fail.
            bool bad = path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos;
            if (bad) r.Fail("path", "a path of child names joined by '/', got \"" + path + "\"");
        }
        if (r.ok() && !hasPosition && !hasRotation && !hasScale)
            r.Fail("path", "a track with a position, rotation or scale curve");
    }
};

// Rate of change of q turning at angular velocity w (degrees per second, parent axes).
Quaternion RateFromAngularVelocity(const Vector3& degreesPerSecond, const Quaternion& q) {
    // The rate is half the angular velocity, as a pure quaternion, times q; multiplying from the
    // left makes the axes the parent's. 90 degrees per second about y at the identity gives (w 0,
    // x 0, y 0.785, z 0).
    Vector3 w = degreesPerSecond * Math::Deg2Rad;
    return Quaternion(0, w.x, w.y, w.z) * q * 0.5f;
}

template <typename V, typename T>
bool BuildCurve(const CurveRecord<V, T>& rec, Curve<V>& out, float length, bool loop, ReadContext& ctx) {
    out.interpolation = rec.interpolation;
    out.relative = rec.relative;
    const size_t n = rec.keys.size();
    out.times.resize(n);
    out.values.resize(n);
    // The nested scopes spell out the JSON pointer of an error, such as
    // /tracks/2/rotation/keys/3/t.
    PointerScope keysScope(ctx, "keys");
    for (size_t i = 0; i < n; ++i) {
        const auto& k = rec.keys[i];
        PointerScope keyScope(ctx, i);
        if (k.t < 0 || k.t > length) {
            PointerScope t(ctx, "t");
            return ctx.Fail(fmt::format("a time from 0 to the clip's length {}, got {}", length, k.t));
        }
        // Times must strictly increase: Evaluate searches them by bisection and divides by the gap
        // between two keys.
        if (i > 0 && k.t <= rec.keys[i - 1].t) {
            PointerScope t(ctx, "t");
            return ctx.Fail(
                fmt::format("a time after the previous key's {}, got {}", rec.keys[i - 1].t, k.t));
        }
        if ((k.hasIn || k.hasOut) && rec.interpolation != Interpolation::Cubic) {
            PointerScope t(ctx, k.hasIn ? "in" : "out");
            return ctx.Fail("no tangent on a curve that is not Cubic");
        }
        out.times[i] = k.t;
        out.values[i] = k.v;
        if constexpr (std::is_same_v<V, Quaternion>) {
            out.values[i] = Normalize(k.v);
            // Neighbouring keys on the same hemisphere, so every segment turns the short way.
            if (i > 0 && glm::dot(out.values[i - 1], out.values[i]) < 0) out.values[i] = -out.values[i];
        }
    }
    if (rec.interpolation != Interpolation::Cubic) return true;
    // Multiplying by zero clears all components, whatever a default V holds, so a flat tangent
    // really is a zero rate.
    out.inTangents.assign(n, V{} * 0.0f);
    out.outTangents.assign(n, V{} * 0.0f);
    // Smooth tangents: the slope between the neighbours. A loop whose curve starts at 0 and ends at
    // the length joins smoothly across the wrap; other ends are flat.
    bool wraps = loop && n >= 3 && out.times.front() == 0 && out.times.back() == length;
    for (size_t i = 0; i < n; ++i) {
        V auto_ = V{} * 0.0f;
        if (i > 0 && i + 1 < n) {
            auto_ = (out.values[i + 1] - out.values[i - 1]) * (1.0f / (out.times[i + 1] - out.times[i - 1]));
        } else if (wraps) {
            V next = out.values[1], prev = out.values[n - 2];
            // Sign matching ran only from first key to last, so across the seam a neighbour may
            // have the opposite sign. Each is turned to this key's side, or the slope would
            // measure the long way round.
            if constexpr (std::is_same_v<V, Quaternion>) {
                const V& self = out.values[i];
                if (glm::dot(next, self) < 0) next = -next;
                if (glm::dot(prev, self) < 0) prev = -prev;
            }
            // Time from the second last key over the seam to the second key. With keys at 0, 0.25,
            // 0.75 and 1 in a clip of length 1 it is 0.25 + (1 - 0.75) = 0.5.
            float span = out.times[1] + (length - out.times[n - 2]);
            auto_ = (next - prev) * (1.0f / span);
        }
        const auto& k = rec.keys[i];
        // Converts against the stored value, not the authored one, so that the rate follows any
        // sign change made above.
        auto convert = [&](const T& authored) {
            if constexpr (std::is_same_v<V, Quaternion>)
                return RateFromAngularVelocity(authored, out.values[i]);
            else
                return authored;
        };
        out.inTangents[i] = k.hasIn ? convert(k.in) : auto_;
        out.outTangents[i] = k.hasOut ? convert(k.out) : auto_;
    }
    return true;
}

} // namespace

template <typename V>
V Curve<V>::Evaluate(float t) const {
    const size_t n = times.size();
    if (n == 1 || t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // Finds the last key at or before t. With times 0, 0.5 and 1, t = 0.5 gives index 1, so a step
    // curve changes exactly on its key. The early returns above guarantee that key i + 1 exists.
    size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    if (interpolation == Interpolation::Step) return values[i];
    float t0 = times[i], t1 = times[i + 1], h = t1 - t0;
    float s = (t - t0) / h;
    if (interpolation == Interpolation::Linear) return Finish(Mix(values[i], values[i + 1], s));
    float s2 = s * s, s3 = s2 * s;
    // Hermite weights; halfway they are 0.5, 0.125, 0.5 and -0.125. Tangents are per second while
    // s runs from 0 to 1, so their weights are also scaled by h.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    V v = values[i] * h00 + outTangents[i] * (h10 * h) + values[i + 1] * h01 + inTangents[i + 1] * (h11 * h);
    return Finish(v);
}

// Evaluate is defined in this source file, so other sources can link only to the value types
// instantiated here.
template struct Curve<Vector3>;
template struct Curve<Quaternion>;

void AnimationEvent::FromJson(JsonReader& r) {
    r.Field("time", time)
        .Field("name", name)
        .Field("string", stringParameter)
        .Field("float", floatParameter)
        .Field("int", intParameter);
    if (r.ok() && name.empty()) r.Fail("name", "the event's name");
}

void AnimationClip::FromJson(JsonReader& r) {
    std::vector<TrackRecord> records;
    r.Field("name", name)
        .Field("length", length)
        .Field("loop", loop)
        .Field("tracks", records)
        .Field("events", events);
    if (!r.ok()) return;
    ReadContext& ctx = r.context();
    if (name.empty()) {
        // The file's stem names a clip that does not name itself.
        std::string file = ctx.file();
        // "anim/characters/run.json" becomes "run". The folder goes first, so a dot in a folder
        // name cannot cut the result.
        auto slash = file.find_last_of('/');
        name = file.substr(slash == std::string::npos ? 0 : slash + 1);
        if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    }
    if (!r.Has("length")) {
        r.Fail("length", "the clip's length in seconds");
        return;
    }
    // Written as a negation so that NaN is refused as well.
    if (!(length > 0)) {
        r.Fail("length", fmt::format("a length above 0 seconds, got {}", length));
        return;
    }
    tracks.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        PointerScope tracksScope(ctx, "tracks"), trackScope(ctx, i);
        const TrackRecord& rec = records[i];
        for (size_t j = 0; j < i; ++j)
            if (records[j].path == rec.path) {
                PointerScope p(ctx, "path");
                ctx.Fail(
                    fmt::format("one track per bone, got \"{}\" again (first at /tracks/{})", rec.path, j));
                return;
            }
        BoneTrack& t = tracks[i];
        t.path = rec.path;
        if (rec.hasPosition) {
            PointerScope s(ctx, "position");
            if (!BuildCurve(rec.position, t.position, length, loop, ctx)) return;
            // Taken after the curve is built. If the first key comes later than 0, this is that
            // key's value; a channel without a curve keeps the default reference.
            t.referencePosition = t.position.Evaluate(0);
        }
        if (rec.hasRotation) {
            PointerScope s(ctx, "rotation");
            if (!BuildCurve(rec.rotation, t.rotation, length, loop, ctx)) return;
            t.referenceRotation = t.rotation.Evaluate(0);
        }
        if (rec.hasScale) {
            PointerScope s(ctx, "scale");
            if (!BuildCurve(rec.scale, t.scale, length, loop, ctx)) return;
            t.referenceScale = t.scale.Evaluate(0);
        }
    }
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].time < 0 || events[i].time > length) {
            PointerScope a(ctx, "events"), b(ctx, i), c(ctx, "time");
            ctx.Fail(fmt::format("a time from 0 to the clip's length {}, got {}", length, events[i].time));
            return;
        }
    // Stable, so events at the same time keep their order in the file.
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

float AnimationClip::LocalTime(double playTime, bool looping) const {
    if (looping) {
        double t = std::fmod(playTime, static_cast<double>(length));
        // fmod keeps the sign of the play time: with length 2, -0.5 stays -0.5 and becomes 1.5
        // here.
        if (t < 0) t += length;
        return static_cast<float>(t);
    }
    return static_cast<float>(std::clamp(playTime, 0.0, static_cast<double>(length)));
}

} // namespace Engine
