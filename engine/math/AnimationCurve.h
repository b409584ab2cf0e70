#pragma once
// A float curve of keyframes, each with a value and in/out tangents (slopes, value per unit of
// time). Between two keys it is the cubic Hermite spline of their values and tangents; before the
// first key and after the last it clamps, loops or ping-pongs over the keyed span. Keys stay sorted
// by time; a curve without keys reads 0, one with a single key reads that key's value.
#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

enum class WrapMode : unsigned char { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1), clamped outside.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return _keys; }
    // Inserts in time order; a key at an existing time replaces it. Returns its index.
    int AddKey(const Keyframe& key);
    void SetKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(_keys.size()); }

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

private:
    std::vector<Keyframe> _keys;
};

} // namespace Engine
