// The rope components scenes and prefabs may name, with their authored fields.
#include "engine/content/ComponentRegistry.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeRenderer.h"

namespace Engine {

// Scene data sets just these two fields. The strings are the keys that authored files use, so
// renaming one breaks the files that name it.
REGISTER_COMPONENT(RopeSolver) {
    fields.Add("gravity", &RopeSolver::gravity).Add("iterations", &RopeSolver::iterations);
}

REGISTER_COMPONENT(Rope) {
    fields.Add("solver", &Rope::solver)
        .Add("startAnchor", &Rope::startAnchor)
        .Add("endAnchor", &Rope::endAnchor)
        .Add("resolution", &Rope::resolution)
        .Add("mass", &Rope::mass)
        .Add("stiffness", &Rope::stiffness)
        .Add("anchorInfluence", &Rope::anchorInfluence)
        .Add("tearingEnabled", &Rope::tearingEnabled)
        .Add("tearStretch", &Rope::tearStretch)
        .Check([](const Rope& r, ReadContext& ctx) {
            // Both limits count as valid: 1 and 1024 pass, 0 and 1025 fail. Fields without a test
            // here are taken as read.
            if (r.resolution < 1 || r.resolution > 1024) {
                // Opened before Fail so that the error points at this field and not at the whole
                // component.
                PointerScope scope(ctx, "resolution");
                return ctx.Fail("a number of elements from 1 to 1024");
            }
            return true;
        });
}

REGISTER_COMPONENT(RopeRenderer) {
    // Materials go through a getter and SetSharedMaterials instead of a member pointer.
    fields.Add("forceHidden", &RopeRenderer::forceHidden)
        .Add("width", &RopeRenderer::width)
        .Add("color", &RopeRenderer::color)
        .AddProperty(
            "materials", [](const RopeRenderer& r) { return r.sharedMaterials(); },
            [](RopeRenderer& r, std::vector<MaterialPtr> m) { r.SetSharedMaterials(std::move(m)); });
}

} // namespace Engine
