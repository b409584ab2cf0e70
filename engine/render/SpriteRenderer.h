#pragma once
// A flat picture in the world, for markers: a quad of `size` world units in the object's XY
// plane (facing -Z, towards a camera looking along +Z), or turned to face the camera when
// `billboard` is set. `color` tints it and is what colour tweens animate.
#include "engine/render/Renderer.h"

namespace Engine {

class SpriteRenderer : public Renderer {
    DR_COMPONENT(SpriteRenderer)
public:
    SpriteRenderer();

    TexturePtr sprite; // none draws a soft disc
    Color color = Color::White();
    Vector2 size{1, 1};
    bool billboard = false;
    bool flipX = false;
    bool flipY = false;

    void Collect(RenderQueue& queue) override;

private:
    PropertyBlock _spriteBlock;
};

} // namespace Engine
