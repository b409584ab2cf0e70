#pragma once
// 2D geometry of the interface: affine maps from an element's rectangle to the screen, rectangles,
// and the tessellation of images (plain quads, rounded rectangles, ellipses, rings) with a one-pixel
// soft edge, clipped by the horizontal, vertical or radial fill of an image.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace Engine::UI {

// Folds one value into a running digest (FNV-1a over its bytes).
template <typename T>
void HashInto(uint64_t& h, const T& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof(T); ++i)
        h = (h ^ p[i]) * 1099511628211ull;
}
inline void HashInto(uint64_t& h, const std::string& s) {
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    HashInto(h, s.size());
}

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Affine2&) const = default;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const;
    float Determinant() const { return a * d - b * c; }
    // False when the map squashes everything onto a line (scale 0), in which case nothing is hit.
    bool Invert(Affine2& out) const;
    static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // The x/y part of a 3D transform, as seen by an orthographic screen.
    static Affine2 FromMatrix(const Matrix4& m);
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

enum class Shape : uint8_t { Rectangle, RoundedRectangle, Circle, Ring };
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial };

// A vertex of a shape in the element's local units; `alpha` fades the soft edge.
struct ShapeVertex {
    Vector2 p;
    float alpha = 1;
};

struct ShapeMesh {
    std::vector<ShapeVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

struct ShapeParams {
    Shape shape = Shape::Rectangle;
    float cornerRadius = 0;
    float ringThickness = 0;
    float fringe = 1; // width of the soft edge in local units (one screen pixel)
    float pixelsPerUnit = 1;
};

void BuildShape(ShapeMesh& out, const Rect& r, const ShapeParams& p);

struct FillParams {
    FillMethod method = FillMethod::None;
    float amount = 1;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 top, 1 right, 2 bottom, 3 left.
    int origin = 0;
    bool clockwise = true;
};

// Cuts `in` down to the filled part of `r`; the result is written to `out` (which may not be `in`).
void ApplyFill(const ShapeMesh& in, const Rect& r, const FillParams& f, ShapeMesh& out);

// A half-plane n.p + d >= 0.
struct HalfPlane {
    Vector2 n;
    float d;
};
// Clips every triangle of `in` by all `planes` and appends the pieces to `out`.
void ClipMesh(const ShapeMesh& in, const HalfPlane* planes, int planeCount, ShapeMesh& out);

} // namespace Engine::UI
