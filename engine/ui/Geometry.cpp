/*
 * Composes and inverts 2D affine maps, then turns a rectangle and shape settings into triangles
 * and cuts them down to a filled part. BuildShape appends a mesh whose vertex alpha falls from 1
 * to 0 across the soft edge of curved shapes. ApplyFill turns a fill amount into half-planes, and
 * ClipMesh cuts each triangle by them, interpolating alpha so soft edges survive the cut. Outline
 * lists live in per-thread scratch storage, so their contents hold only until the next shape is
 * built on that thread.
 */
#include "engine/ui/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

// Applies o first and this map second, so the order matters: Scale(2, 2) * Translate(3, 0) moves
// the origin to x = 6, while the reverse product moves it to x = 3.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

// On false, out is left untouched. out must be a different object from this one, because a to d
// are still read after out.a has been written.
bool Affine2::Invert(Affine2& out) const {
    float det = Determinant();
    // A uniform scale below about 1e-6 already counts as collapsed, since the determinant is its
    // square.
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    // The inverse translation is the old one sent through the inverted linear part, so out.a to
    // out.d must be set before this.
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

Affine2 Affine2::FromMatrix(const Matrix4& m) {
    // The first index picks the column: 0 and 1 are the x and y axes, 3 is the translation.
    // Everything involving z is dropped.
    return {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]};
}

namespace {

// Enough segments for a full circle that no chord strays more than a quarter pixel from the arc.
int CircleSegments(float radiusPixels, int lo, int hi) {
    // Tiny radii leave here because acos gets an argument below -1 once the radius is under 0.125,
    // and a zero radius would divide by zero.
    if (radiusPixels <= 0.25f) return lo;
    // This is half the angle one chord may span, hence PI rather than 2 PI below. A radius of 100
    // pixels gives acos(0.9975), about 0.0707, and so 45 segments.
    float step = std::acos(1.0f - 0.25f / radiusPixels);
    return std::clamp(static_cast<int>(std::ceil(Math::PI / step)), lo, hi);
}

// A convex outline filled as a fan from its centre, with an outer band fading to transparent.
void FillConvex(ShapeMesh& out, Vector2 center, const std::vector<Vector2>& outline,
                const std::vector<Vector2>& normals, float fringe) {
    // Vertex order from base: the centre, n solid points, then n transparent points. The index
    // arithmetic below relies on it.
    uint32_t base = static_cast<uint32_t>(out.vertices.size());
    size_t n = outline.size();
    out.vertices.push_back({center, 1});
    // The fade straddles the true outline, half a fringe inside and half outside, so the shape
    // keeps its apparent size.
    for (size_t i = 0; i < n; ++i)
        out.vertices.push_back({outline[i] - normals[i] * (fringe * 0.5f), 1});
    for (size_t i = 0; i < n; ++i)
        out.vertices.push_back({outline[i] + normals[i] * (fringe * 0.5f), 0});
    for (uint32_t i = 0; i < n; ++i) {
        // Wraps the last point back to the first to close the outline.
        uint32_t j = (i + 1) % n;
        uint32_t in0 = base + 1 + i, in1 = base + 1 + j;
        uint32_t out0 = base + 1 + static_cast<uint32_t>(n) + i,
                 out1 = base + 1 + static_cast<uint32_t>(n) + j;
        out.indices.insert(out.indices.end(), {base, in0, in1});
        out.indices.insert(out.indices.end(), {in0, out0, out1, in0, out1, in1});
    }
}

void Ellipse(Vector2 c, Vector2 radius, int segments, std::vector<Vector2>& pts,
             std::vector<Vector2>& normals) {
    pts.clear();
    normals.clear();
    for (int i = 0; i < segments; ++i) {
        float t = 2.0f * Math::PI * static_cast<float>(i) / static_cast<float>(segments);
        Vector2 dir{std::cos(t), std::sin(t)};
        pts.push_back(c + dir * radius);
        // Dividing by the radii gives the true ellipse normal, which differs from dir unless the
        // radii are equal. The floor avoids dividing by zero when a ring's inner radius has shrunk
        // to nothing.
        Vector2 n{dir.x / std::max(radius.x, 1e-6f), dir.y / std::max(radius.y, 1e-6f)};
        normals.push_back(glm::normalize(n));
    }
}

// Outline scratch lists, kept between builds: a shape whose fill or size changes every frame is
// tessellated again every frame, and must not go to the heap for it.
struct OutlineScratch {
    std::vector<Vector2> pts, normals, inner, innerN;
};
OutlineScratch& Scratch() {
    static thread_local OutlineScratch s;
    return s;
}

} // namespace

// Appends to out without clearing it, so indices are offset by the vertices already there. An
// empty or negative rectangle adds nothing.
void BuildShape(ShapeMesh& out, const Rect& r, const ShapeParams& p) {
    if (r.width <= 0 || r.height <= 0) return;
    float fringe = p.fringe;
    switch (p.shape) {
    // Plain quads get no soft edge: all four corners have full alpha.
    case Shape::Rectangle: {
        uint32_t base = static_cast<uint32_t>(out.vertices.size());
        out.vertices.push_back({{r.x, r.y}, 1});
        out.vertices.push_back({{r.x + r.width, r.y}, 1});
        out.vertices.push_back({{r.x + r.width, r.y + r.height}, 1});
        out.vertices.push_back({{r.x, r.y + r.height}, 1});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        return;
    }
    case Shape::RoundedRectangle: {
        // Capping at half the shorter side keeps the corner arcs from overlapping; at the cap the
        // short sides become half circles.
        float radius = std::clamp(p.cornerRadius, 0.0f, std::min(r.width, r.height) * 0.5f);
        // A corner no larger than the soft edge would not read as round, so a plain quad is built
        // instead.
        if (radius <= fringe)
            return BuildShape(out, r, ShapeParams{Shape::Rectangle, 0, 0, fringe, p.pixelsPerUnit});
        // A quarter of the full circle's segments, rounded up. A radius of 24 at one pixel per
        // unit needs 22, giving 6 per corner.
        int seg = (CircleSegments(radius * p.pixelsPerUnit, 12, 64) + 3) / 4;
        auto& pts = Scratch().pts;
        auto& normals = Scratch().normals;
        pts.clear();
        normals.clear();
        // Corners run counter-clockwise from bottom right, and startAngle must keep the same order
        // so that the arcs join into one convex outline.
        const Vector2 corners[4] = {{r.x + r.width - radius, r.y + radius},
                                    {r.x + r.width - radius, r.y + r.height - radius},
                                    {r.x + radius, r.y + r.height - radius},
                                    {r.x + radius, r.y + radius}};
        const float startAngle[4] = {-0.5f * Math::PI, 0, 0.5f * Math::PI, Math::PI};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= seg; ++i) {
                float t = startAngle[k] + 0.5f * Math::PI * static_cast<float>(i) / static_cast<float>(seg);
                Vector2 dir{std::cos(t), std::sin(t)};
                pts.push_back(corners[k] + dir * radius);
                normals.push_back(dir);
            }
        FillConvex(out, r.center(), pts, normals, fringe);
        return;
    }
    case Shape::Circle: {
        Vector2 radius = r.size() * 0.5f;
        int seg = CircleSegments(std::max(radius.x, radius.y) * p.pixelsPerUnit, 16, 128);
        auto& pts = Scratch().pts;
        auto& normals = Scratch().normals;
        Ellipse(r.center(), radius, seg, pts, normals);
        FillConvex(out, r.center(), pts, normals, fringe);
        return;
    }
    case Shape::Ring: {
        Vector2 outerR = r.size() * 0.5f;
        // At the upper limit the inner radius reaches zero on the shorter axis, never below it.
        float thickness = std::clamp(p.ringThickness, 0.0f, std::min(outerR.x, outerR.y));
        if (thickness <= 0) return;
        Vector2 innerR = outerR - Vector2(thickness);
        // Both ellipses use the outer radius's segment count, so point i of one lies opposite
        // point i of the other.
        int seg = CircleSegments(std::max(outerR.x, outerR.y) * p.pixelsPerUnit, 16, 128);
        auto& outer = Scratch().pts;
        auto& outerN = Scratch().normals;
        auto& inner = Scratch().inner;
        auto& innerN = Scratch().innerN;
        Ellipse(r.center(), outerR, seg, outer, outerN);
        Ellipse(r.center(), innerR, seg, inner, innerN);
        uint32_t base = static_cast<uint32_t>(out.vertices.size());
        float h = fringe * 0.5f;
        // Four loops: outer edge fading out, outer solid, inner solid, inner edge fading in.
        for (int i = 0; i < seg; ++i)
            out.vertices.push_back({outer[i] + outerN[i] * h, 0});
        for (int i = 0; i < seg; ++i)
            out.vertices.push_back({outer[i] - outerN[i] * h, 1});
        for (int i = 0; i < seg; ++i)
            out.vertices.push_back({inner[i] + innerN[i] * h, 1});
        for (int i = 0; i < seg; ++i)
            out.vertices.push_back({inner[i] - innerN[i] * h, 0});
        uint32_t n = static_cast<uint32_t>(seg);
        // Three bands join the four loops: outer fade, solid body, inner fade. With 45 segments
        // that is 180 vertices and 270 triangles.
        for (uint32_t loop = 0; loop < 3; ++loop)
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t j = (i + 1) % n;
                uint32_t a0 = base + loop * n + i, a1 = base + loop * n + j;
                uint32_t b0 = base + (loop + 1) * n + i, b1 = base + (loop + 1) * n + j;
                out.indices.insert(out.indices.end(), {a0, b0, b1, a0, b1, a1});
            }
        return;
    }
    }
}

// Each triangle is cut by one plane after another, the polygon moving between two stack buffers.
// Pieces get their own vertices, so corners shared in the input are duplicated in the output.
void ClipMesh(const ShapeMesh& in, const HalfPlane* planes, int planeCount, ShapeMesh& out) {
    // A plane adds at most one corner to a convex polygon, so two planes turn a triangle into at
    // most five.
    ShapeVertex bufA[16], bufB[16];
    for (size_t t = 0; t + 2 < in.indices.size(); t += 3) {
        int n = 3;
        for (int k = 0; k < 3; ++k)
            bufA[k] = in.vertices[in.indices[t + k]];
        ShapeVertex* cur = bufA;
        ShapeVertex* nxt = bufB;
        for (int pi = 0; pi < planeCount && n > 0; ++pi) {
            const HalfPlane& hp = planes[pi];
            int m = 0;
            for (int k = 0; k < n; ++k) {
                const ShapeVertex& a = cur[k];
                const ShapeVertex& b = cur[(k + 1) % n];
                float da = glm::dot(hp.n, a.p) + hp.d;
                float db = glm::dot(hp.n, b.p) + hp.d;
                if (da >= 0 && m < 15) nxt[m++] = a;
                // The edge crosses the boundary. The signs differ, so da - db cannot be zero; with
                // da = 3 and db = -1 the new point lies 0.75 of the way to b.
                if ((da >= 0) != (db >= 0) && m < 15) {
                    float s = da / (da - db);
                    nxt[m++] = {a.p + (b.p - a.p) * s, a.alpha + (b.alpha - a.alpha) * s};
                }
            }
            n = m;
            std::swap(cur, nxt);
        }
        // Nothing with an area is left of this triangle.
        if (n < 3) continue;
        uint32_t base = static_cast<uint32_t>(out.vertices.size());
        for (int k = 0; k < n; ++k)
            out.vertices.push_back(cur[k]);
        // The clipped polygon is still convex, so a fan from its first corner covers it.
        for (int k = 1; k + 1 < n; ++k)
            out.indices.insert(out.indices.end(),
                               {base, base + static_cast<uint32_t>(k), base + static_cast<uint32_t>(k + 1)});
    }
}

void ApplyFill(const ShapeMesh& in, const Rect& r, const FillParams& f, ShapeMesh& out) {
    float amount = std::clamp(f.amount, 0.0f, 1.0f);
    // A full fill replaces out, while the partial fills below append to it and a zero fill leaves
    // it alone. Callers should therefore pass an empty mesh.
    if (f.method == FillMethod::None || amount >= 1.0f) {
        out = in;
        return;
    }
    if (amount <= 0.0f) return;
    switch (f.method) {
    case FillMethod::None:
        break;
    case FillMethod::Horizontal: {
        // For a width of 100 at x = 0 and an amount of 0.3, origin 1 keeps x >= 70 and any other
        // origin keeps x <= 30.
        HalfPlane hp = f.origin == 1 ? HalfPlane{{1, 0}, -(r.x + r.width * (1 - amount))}
                                     : HalfPlane{{-1, 0}, r.x + r.width * amount};
        ClipMesh(in, &hp, 1, out);
        break;
    }
    case FillMethod::Vertical: {
        HalfPlane hp = f.origin == 1 ? HalfPlane{{0, 1}, -(r.y + r.height * (1 - amount))}
                                     : HalfPlane{{0, -1}, r.y + r.height * amount};
        ClipMesh(in, &hp, 1, out);
        break;
    }
    case FillMethod::Radial: {
        // Angles counter-clockwise from +x; the filled sector is cut into pieces of at most a
        // quarter turn, each the intersection of two half-planes through the centre.
        const float originAngle[4] = {90, 0, -90, 180};
        float start = originAngle[std::clamp(f.origin, 0, 3)];
        float sweep = amount * 360.0f;
        // The sector is built counter-clockwise either way; a clockwise one just starts at its far
        // end. Half a clockwise turn from the top starts at -90 degrees and covers the right half.
        if (f.clockwise) start -= sweep;
        Vector2 c = r.center();
        // Two half-planes can only bound a sector narrower than a half turn, hence the pieces. The
        // small tolerance stops rounding from adding an empty last sliver.
        for (float done = 0; done < sweep - 1e-4f; done += 90.0f) {
            float a0 = (start + done) * Math::Deg2Rad;
            float a1 = (start + std::min(sweep, done + 90.0f)) * Math::Deg2Rad;
            Vector2 u{std::cos(a0), std::sin(a0)};
            Vector2 v{std::cos(a1), std::sin(a1)};
            HalfPlane planes[2];
            // The first plane keeps what lies counter-clockwise of u, the second what lies
            // clockwise of v.
            planes[0].n = {-u.y, u.x};
            planes[0].d = -glm::dot(planes[0].n, c);
            planes[1].n = {v.y, -v.x};
            planes[1].d = -glm::dot(planes[1].n, c);
            ClipMesh(in, planes, 2, out);
        }
        break;
    }
    }
}

} // namespace Engine::UI
