/*
 * Turns the recent path of a moving object into a camera-facing strip of triangles. LateUpdate
 * ages out old points and drops new ones, while Collect leaves that history alone and builds a
 * fresh strip from it for the queue's camera. Both read the same world clock, so a point's colour
 * and width run out as it expires.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {
namespace {
MaterialPtr DefaultTrailMaterial() {
    static MaterialPtr m = Material::Create("Particles", "Default-Trail");
    return m;
}
} // namespace

TrailRenderer::TrailRenderer() { SetSharedMaterial(DefaultTrailMaterial()); }

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A trail re-enabled somewhere else must not draw a streak from where it was.
    _points.clear();
    _hasDrop = false;
}

void TrailRenderer::Expire(double now) {
    // Points are appended in time order, so the loop can stop at the first one still young enough.
    while (!_points.empty() && now - _points.front().born > time)
        _points.pop_front();
}

void TrailRenderer::LateUpdate() {
    double now = world().time().time;
    Expire(now);
    // Expiry has already run, so a trail that stops emitting still fades out.
    if (!emitting) return;
    Vector3 p = transform().position();
    // Measured from the last drop, not the last living point, so a trail at rest fades away.
    if (!_hasDrop || Math::Distance(_lastDrop, p) >= minVertexDistance) {
        _points.push_back({p, now});
        _lastDrop = p;
        _hasDrop = true;
    }
}

void TrailRenderer::Collect(RenderQueue& queue) {
    if (_materials.empty() || !_materials[0]) return;
    double now = world().time().time;
    // The head follows the object between dropped points.
    std::vector<Point> pts(_points.begin(), _points.end());
    if (emitting) pts.push_back({transform().position(), now});
    // Drop zero-length steps (they have no direction).
    std::vector<Point> clean;
    for (auto& p : pts)
        if (clean.empty() || Math::Distance(clean.back().position, p.position) > 1e-5f) clean.push_back(p);
    if (clean.size() < 2) return;
    const CameraView& v = queue.view();
    size_t n = clean.size();
    // Two vertices per point and two triangles per gap: 3 points take 6 vertices and 12 indices.
    auto span = queue.Reserve(n * 2, (n - 1) * 6);
    for (size_t i = 0; i < n; ++i) {
        // An end point stands in for its missing neighbour, so its direction comes from one side
        // only.
        Vector3 prev = clean[i > 0 ? i - 1 : i].position, next = clean[i + 1 < n ? i + 1 : i].position;
        Vector3 dir = Math::Normalized(next - prev);
        Vector3 toCam = Math::Normalized(v.state.position - clean[i].position);
        Vector3 side = Math::Normalized(glm::cross(dir, toCam));
        // With time at 0.5, a point born 0.25 seconds ago has age 0.5.
        float age = time > 0 ? Math::Clamp01(float(now - clean[i].born) / time) : 1.0f;
        float w = Math::LerpUnclamped(startWidth, endWidth, age) * 0.5f;
        Color c = Color::Lerp(startColor, endColor, age);
        span.vertices[i * 2] = {clean[i].position - side * w, {age, 0}, c};
        span.vertices[i * 2 + 1] = {clean[i].position + side * w, {age, 1}, c};
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // For i = 1 the triangles are 2, 3, 5 and 2, 5, 4.
        uint32_t a = uint32_t(i * 2);
        uint32_t* ix = span.indices + i * 6;
        ix[0] = a, ix[1] = a + 1, ix[2] = a + 3, ix[3] = a, ix[4] = a + 3, ix[5] = a + 2;
    }
    Vector3 mid = clean[n / 2].position;
    queue.AddDynamic(_materials[0].get(), WideBlock(), glm::dot(mid - v.state.position, v.forward));
}

} // namespace Engine
