/*
 * Keeps the light registered with the world's render system while it is enabled, and derives its
 * direction from the transform's forward axis.
 */
#include "engine/render/Light.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

Vector3 Light::direction() const { return Math::Normalized(transform().forward()); }

void Light::OnEnable() {
    world().GetSubsystem<RenderSystem>().Register(*this);
    _registered = true;
}

void Light::OnDisable() {
    if (_registered)
        if (auto* rs = world().FindSubsystem<RenderSystem>()) rs->Unregister(*this);
    _registered = false;
}

} // namespace Engine
