#pragma once
// The engine's value types and the helpers game code needs. The world is left-handed like most
// game engines: +X right, +Y up, +Z forward; angles in the API are degrees. A triangle (a, b, c)
// faces along cross(b - a, c - a), which is clockwise as seen from its front.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// RGBA, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
    static Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * t; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Plane: points p with dot(normal, p) + distance == 0; normal is unit length.
struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;
    Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint);
    Plane(const Vector3& inNormal, float d);
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);
    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
    Plane Flipped() const { return Plane(-normal, -distance); }
    // Distance along the ray to the plane; false when parallel or behind.
    bool Raycast(const Vector3& origin, const Vector3& dir, float& enter) const;
};

struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(const Vector3& p) const;
    void Encapsulate(const Vector3& p);
    static Bounds FromMinMax(const Vector3& mn, const Vector3& mx);
};

namespace Math {

constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
constexpr float Epsilon = 1e-6f;

inline const Vector3 Forward{0, 0, 1};
inline const Vector3 Back{0, 0, -1};
inline const Vector3 Up{0, 1, 0};
inline const Vector3 Down{0, -1, 0};
inline const Vector3 Right{1, 0, 0};
inline const Vector3 Left{-1, 0, 0};
inline const Vector3 Zero{0, 0, 0};
inline const Vector3 One{1, 1, 1};
inline const Quaternion Identity{1, 0, 0, 0};

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t); // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float PingPong(float t, float length);
// Smallest signed difference target - current, in degrees, within -180..180.
float DeltaAngle(float current, float target);
float MoveTowardsAngle(float current, float target, float maxDelta);
bool Approximately(float a, float b);
float SmoothStep(float from, float to, float t);

Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 Normalized(const Vector3& v); // zero stays zero
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);
// Unsigned angle between two vectors in degrees.
float Angle(const Vector3& from, const Vector3& to);
// Signed angle about `axis`, in degrees.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 Scale(const Vector3& a, const Vector3& b);

// Rotations. Euler angles are degrees applied Z, then X, then Y.
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
Vector3 EulerAngles(const Quaternion& q); // each in 0..360
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t); // t clamped
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
float Angle(const Quaternion& a, const Quaternion& b); // degrees
Quaternion Inverse(const Quaternion& q);

// Bezier point on the cubic through p0..p3 at t.
Vector3 CubicBezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t);

Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);

} // namespace Math
} // namespace Engine
