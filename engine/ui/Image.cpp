/*
 * Tessellates the image's shape into a cached mesh and hands it to the DrawBuilder with the sprite
 * and colour. The mesh is rebuilt only when its key changes, so recolouring or swapping the sprite
 * reuses it.
 */
#include "engine/ui/Image.h"

#include <cmath>

namespace Engine::UI {

void Image::Populate(DrawBuilder& out, const Rect& rect, const Color& finalColor) {
    // Scale animations change pixelsPerUnit every frame; a coarse key keeps the mesh between steps.
    float ppu = std::round(out.pixelsPerUnit * 64.0f) / 64.0f;
    // A full fill counts as no fill, so its key ignores the method and amount.
    bool filled = fillMethod != FillMethod::None && fillAmount < 1.0f;
    Key k{rect,
          shape,
          cornerRadius,
          ringThickness,
          filled ? fillAmount : 1.0f,
          ppu,
          filled ? fillMethod : FillMethod::None,
          fillOrigin,
          fillClockwise};
    if (!_hasMesh || !(k == _key)) {
        _key = k;
        _hasMesh = true;
        _mesh.Clear();
        ShapeParams sp;
        sp.shape = shape;
        sp.cornerRadius = cornerRadius;
        sp.ringThickness = ringThickness;
        sp.pixelsPerUnit = ppu;
        // One screen pixel in local units: at 2 pixels per unit the edge is 0.5 wide.
        sp.fringe = ppu > 0 ? 1.0f / ppu : 1.0f;
        if (!filled) {
            BuildShape(_mesh, rect, sp);
        } else {
            // Clipping cannot work in place, so the unfilled shape goes into a reusable per-thread
            // mesh first.
            static thread_local ShapeMesh whole;
            whole.Clear();
            BuildShape(whole, rect, sp);
            ApplyFill(whole, rect, FillParams{fillMethod, fillAmount, fillOrigin, fillClockwise}, _mesh);
        }
    }
    out.AddShape(_mesh, rect, sprite.get(), finalColor);
}

bool Image::OutputKey(uint64_t& key) const {
    uint64_t h = 1469598103934665603ull;
    HashInto(h, shape);
    HashInto(h, cornerRadius);
    HashInto(h, ringThickness);
    HashInto(h, fillMethod);
    HashInto(h, fillAmount);
    HashInto(h, fillOrigin);
    HashInto(h, fillClockwise);
    const Sprite* sp = sprite.get();
    HashInto(h, sp);
    if (sp) {
        // Hashed besides the sprite's address, so editing a sprite in place also changes the key.
        HashInto(h, sp->texture.get());
        HashInto(h, sp->uvMin);
        HashInto(h, sp->uvMax);
    }
    key = h;
    return true;
}

} // namespace Engine::UI
