#pragma once
// Draws the Rope on its object as a camera-facing ribbon `width` wide through its particles, one
// strip per element that is not torn, so a cut rope shows its gap.
#include "engine/render/Renderer.h"

namespace Engine {

class Rope;

class RopeRenderer final : public Renderer {
    DR_COMPONENT(RopeRenderer)
public:
    RopeRenderer();

    float width = 0.08f;
    Color color{0.35f, 0.22f, 0.12f, 1};

    void Collect(RenderQueue& queue) override;
};

} // namespace Engine
