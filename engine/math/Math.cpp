/*
 * Implements planes, bounds, scalar and vector helpers, and rotations on top of glm. The functions
 * keep no state, and the larger ones build on the smaller: angle steps on Repeat, planes and
 * rotations on Normalized. Normalized returns zero for very short vectors instead of dividing, and
 * the rotation builders turn that zero into the identity. Public angles are degrees, converted to
 * radians where trigonometry needs them.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Plane::Plane(const Vector3& inNormal, const Vector3& inPoint) {
    normal = Math::Normalized(inNormal);
    distance = -glm::dot(normal, inPoint);
}

// The distance is taken as given and not rescaled when the normal is normalized.
Plane::Plane(const Vector3& inNormal, float d) : normal(Math::Normalized(inNormal)), distance(d) {}

// The order of the points decides which side the normal faces. Points on one line give a zero
// normal.
Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c) {
    normal = Math::Normalized(glm::cross(b - a, c - a));
    distance = -glm::dot(normal, a);
}

// `enter` counts in lengths of `dir`, so it is a distance when `dir` is unit length. From (0, 5,
// 0) straight down to the ground plane, vdot is -1 and ndot is -5, so enter is 5. A plane behind
// the origin still writes its negative value, and an origin on the plane returns false.
bool Plane::Raycast(const Vector3& origin, const Vector3& dir, float& enter) const {
    float vdot = glm::dot(dir, normal);
    float ndot = -glm::dot(origin, normal) - distance;
    if (std::fabs(vdot) < Math::Epsilon) {
        enter = 0;
        return false;
    }
    enter = ndot / vdot;
    return enter > 0.0f;
}

bool Bounds::Contains(const Vector3& p) const {
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.y >= mn.y && p.z >= mn.z && p.x <= mx.x && p.y <= mx.y && p.z <= mx.z;
}

// The box grows from its current extent, so a default Bounds keeps the origin inside. Start from
// the first point to fit a set of points.
void Bounds::Encapsulate(const Vector3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }

Bounds Bounds::FromMinMax(const Vector3& mn, const Vector3& mx) {
    return {(mn + mx) * 0.5f, (mx - mn) * 0.5f};
}

namespace Math {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends return 0 instead of dividing by zero.
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

// Returning the target once it is within reach prevents overshoot. A negative maxDelta moves away
// from the target.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// floor rather than fmod brings negatives into range: -30 over 360 gives 330. The clamp catches
// rounding just outside the range. `length` must not be zero.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

// For t = 5 and length 3, Repeat over 6 leaves 5, and 3 - |5 - 3| gives 1.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// From 350 to 10, -340 repeats to 20. From 10 to 350, 340 exceeds 180 and becomes -20.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// Steps along the short way without wrapping the result: 350 towards 10 by 15 gives 365.
float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}

// The tolerance grows with the larger value, and a floor of 8e-6 keeps comparisons near zero
// usable.
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float len = glm::length(d);
    // The zero test guards the division below when maxDistanceDelta is negative.
    if (len <= maxDistanceDelta || len == 0.0f) return target;
    return current + d / len * maxDistanceDelta;
}

// The normal must be unit length, or the reflected part is scaled wrongly.
Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    return inDirection - 2.0f * glm::dot(inNormal, inDirection) * inNormal;
}

// A near-zero `onNormal` gives zero, so ProjectOnPlane then returns its input unchanged.
Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    float sq = glm::dot(onNormal, onNormal);
    if (sq < Epsilon * Epsilon) return Zero;
    return onNormal * (glm::dot(v, onNormal) / sq);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Normalized(const Vector3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Zero;
}

float Magnitude(const Vector3& v) { return glm::length(v); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

float Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    float dot = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(dot) * Rad2Deg;
}

// The sign follows the cross product's side of `axis`; when that dot product is zero, as for
// opposite vectors, the angle is positive.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float angle = Angle(from, to);
    float sign = glm::dot(axis, glm::cross(from, to)) < 0.0f ? -1.0f : 1.0f;
    return angle * sign;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength && len > 0.0f ? v / len * maxLength : v;
}

Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Normalized(axis);
    if (n == Zero) return Identity;
    return glm::angleAxis(degrees * Deg2Rad, n);
}

Quaternion Euler(float x, float y, float z) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward);
}

Quaternion Euler(const Vector3& d) { return Euler(d.x, d.y, d.z); }

Vector3 EulerAngles(const Quaternion& q) {
    // Inverse of Euler() for the Z-X-Y order, from the rotation matrix.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; for R = Ry*Rx*Rz: m[2][1] = -sin(x)
    float sx = Clamp(-m[2][1], -1.0f, 1.0f);
    // Near x = ±90 degrees, Y and Z turn about the same axis and can't be told apart. The else
    // branch puts the whole turn into y and leaves z at 0.
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    // Brings -30 to 330, and snaps values just under 360 to 0 so that rounding noise around zero
    // doesn't read as a full turn.
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        if (deg >= 360.0f - 1e-4f) deg = 0.0f;
        return deg;
    };
    return {wrap(x * Rad2Deg), wrap(y * Rad2Deg), wrap(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Normalized(forward);
    if (f == Zero) return Identity;
    Vector3 r = glm::cross(up, f);
    if (SqrMagnitude(r) < 1e-12f) {
        // forward parallel to up: pick any perpendicular right.
        r = glm::cross(std::fabs(f.y) < 0.99f ? Up : Forward, f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    // The columns are where +X, +Y and +Z end up, so they must be perpendicular unit vectors; `u`
    // is recomputed from the other two for that reason.
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = Normalized(from), b = Normalized(to);
    if (a == Zero || b == Zero) return Identity;
    return glm::rotation(a, b);
}

// `t` may leave 0..1 to extrapolate. Normalizing removes the rounding drift.
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, t));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign makes the blend take the shorter way.
    Quaternion bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(a * (1.0f - t) + bb * t);
}

// The absolute value treats q and -q as equal, and the factor 2 is there because a quaternion
// stores half the angle. Differences below roughly 0.16 degrees read as 0.
float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

// A zero angle returns the target, which also avoids dividing by zero. For rotations 90 degrees
// apart and a step of 30, t is 1/3.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

Vector3 CubicBezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

// Scaling the rotation's columns equals multiplying by a scale matrix on the right, so points are
// scaled first, then rotated, then moved.
Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
    Matrix4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

} // namespace Math
} // namespace Engine
