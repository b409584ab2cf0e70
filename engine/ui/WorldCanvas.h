#pragma once
// Draws a world-space Canvas on its object in the 3D pass: the canvas's draw list, built in its own
// plane, becomes blended geometry placed by the object's Transform (or turned to face each camera),
// depth-tested against the scene. Its textures (the glyph atlas, sprites) are mirrored into render
// textures that follow their changes. The canvas adds this renderer itself.
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/DrawList.h"

namespace Engine::UI {

class CanvasRenderer final : public Renderer {
    DR_COMPONENT(CanvasRenderer)
public:
    CanvasRenderer();
    CanvasRenderer(const CanvasRenderer& o);

    void Collect(RenderQueue& queue) override;

    // The draw list of the last frame drawn (canvas plane, see UISystem::BuildWorldCanvas).
    const DrawList& drawList() const { return _list; }

private:
    DrawList _list;
    uint64_t _builtFrame = ~uint64_t(0);
    std::vector<PropertyBlock> _blocks; // one per command, alive until the queue draws
};

// The render texture that mirrors an interface texture, refreshed when its pixels change.
TexturePtr RenderTextureFor(const std::shared_ptr<const Texture>& ui);

} // namespace Engine::UI
