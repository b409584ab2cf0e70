/*
 * Builds a four-vertex quad in world space for each Collect call and queues it with a block that
 * carries the picture. The quad's half-axes come from the camera or from the object's matrix, and
 * sorting uses the centre's distance along the view direction.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"

namespace Engine {
namespace {
// One material shared by every sprite that was not given another; tinting goes into the vertices,
// so sprites need no copies.
MaterialPtr DefaultSpriteMaterial() {
    static MaterialPtr m = Material::Create("Sprite", "Default-Sprite");
    return m;
}
TexturePtr DefaultSprite() {
    static TexturePtr t = Texture::SoftDisc(64);
    return t;
}
} // namespace

SpriteRenderer::SpriteRenderer() { SetSharedMaterial(DefaultSpriteMaterial()); }

void SpriteRenderer::Collect(RenderQueue& queue) {
    if (_materials.empty() || !_materials[0] || color.a <= 0) return;
    const CameraView& v = queue.view();
    const Transform& t = transform();
    Vector3 centre = t.position(), right, up;
    if (billboard) {
        // The camera gives only direction, so scale is applied by hand: size 2 at scale 3 gives a
        // half-width of 3.
        Vector3 s = t.lossyScale();
        right = v.right * (size.x * 0.5f * s.x);
        up = v.up * (size.y * 0.5f * s.y);
    } else {
        const Matrix4& m = t.localToWorldMatrix();
        // The matrix columns already hold rotation and scale.
        right = Vector3(m[0]) * (size.x * 0.5f);
        up = Vector3(m[1]) * (size.y * 0.5f);
    }
    // A flip swaps the texture coordinates, not the corners, so the winding stays the same.
    float u0 = flipX ? 1.0f : 0.0f, u1 = 1 - u0, v0 = flipY ? 1.0f : 0.0f, v1 = 1 - v0;
    auto span = queue.Reserve(4, 6);
    span.vertices[0] = {centre - right - up, {u0, v0}, color};
    span.vertices[1] = {centre - right + up, {u0, v1}, color};
    span.vertices[2] = {centre + right + up, {u1, v1}, color};
    span.vertices[3] = {centre + right - up, {u1, v0}, color};
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    std::copy(idx, idx + 6, span.indices);
    _spriteBlock.SetTexture("_MainTex", sprite ? sprite : DefaultSprite());
    // The renderer's own block, when set, still wins over the sprite picture.
    const PropertyBlock* block = &_spriteBlock;
    if (WideBlock()) {
        // Takes over the whole block, then fills in the picture only if the block brings none. The
        // result stays in a member, so the pointer given to the queue outlives this call.
        _spriteBlock = *WideBlock();
        if (!_spriteBlock.Has("_MainTex") || !_spriteBlock.GetTexture("_MainTex"))
            _spriteBlock.SetTexture("_MainTex", sprite ? sprite : DefaultSprite());
    }
    queue.AddDynamic(_materials[0].get(), block, glm::dot(centre - v.state.position, v.forward));
}

} // namespace Engine
