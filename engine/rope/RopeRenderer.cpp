/*
 * Turns a built rope into one dynamic mesh per Collect call. It counts the elements still whole,
 * reserves room for exactly that many quads, then fills them from the particle positions, turned
 * towards the camera.
 */
#include "engine/rope/RopeRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"
#include "engine/rope/Rope.h"

namespace Engine {
namespace {
MaterialPtr DefaultRopeMaterial() {
    static MaterialPtr m = Material::Create("Particles", "Default-Rope");
    return m;
}
} // namespace

RopeRenderer::RopeRenderer() { SetSharedMaterial(DefaultRopeMaterial()); }

void RopeRenderer::Collect(RenderQueue& queue) {
    Rope* rope = GetComponent<Rope>();
    // An unbuilt rope or an empty first material slot draws nothing.
    if (!rope || !rope->isBuilt() || _materials.empty() || !_materials[0]) return;
    const auto& elements = rope->elements();
    size_t whole = 0;
    for (const auto& e : elements)
        whole += !e.torn;
    // Also keeps the division by q below from being one by zero.
    if (whole == 0) return;
    const CameraView& v = queue.view();
    // Each strip takes four vertices and two triangles: 10 elements with 2 torn reserve 32
    // vertices and 48 indices.
    auto span = queue.Reserve(whole * 4, whole * 6);
    float half = width * 0.5f;
    size_t q = 0;
    Vector3 mid(0);
    for (const auto& e : elements) {
        if (e.torn) continue;
        Vector3 a = rope->ParticlePosition(e.particle1), b = rope->ParticlePosition(e.particle2);
        Vector3 toCam = Math::Normalized(v.state.position - (a + b) * 0.5f);
        Vector3 side = Math::Normalized(glm::cross(b - a, toCam)) * half;
        // Overlap the next strip a little so that bends show no cracks.
        Vector3 along = Math::Normalized(b - a) * half * 0.5f;
        auto* vx = span.vertices + q * 4;
        vx[0] = {a - along - side, {0, 0}, color};
        vx[1] = {a - along + side, {0, 1}, color};
        vx[2] = {b + along - side, {1, 0}, color};
        vx[3] = {b + along + side, {1, 1}, color};
        uint32_t base = uint32_t(q * 4);
        uint32_t* ix = span.indices + q * 6;
        ix[0] = base, ix[1] = base + 1, ix[2] = base + 3, ix[3] = base, ix[4] = base + 3, ix[5] = base + 2;
        mid += a;
        ++q;
    }
    // The mean of the strips' first ends, used only for the depth along the view direction.
    mid /= static_cast<float>(q);
    queue.AddDynamic(_materials[0].get(), WideBlock(), glm::dot(mid - v.state.position, v.forward));
}

} // namespace Engine
