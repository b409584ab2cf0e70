#pragma once
// The first live, active component of a type in any loaded scene of the world, the scene that
// survives loads included: the lookups that bypass the container (the level reload finds the
// loader, the loader finds the loading screen).
#include "engine/core/World.h"

namespace Korvel {

template <typename T>
T* FindLive(Engine::World& world) {
    for (const auto& scene : world.Scenes()) {
        if (!scene->isLoaded()) continue;
        if (T* found = scene->FindObjectOfType<T>(false)) return found;
    }
    return nullptr;
}

} // namespace Korvel
