#pragma once
// The demonstration scene the window shows until the game's own scenes exist: floor tiles, a
// jointed character of primitives, a spinning disc with a trail, particles, a gradient sky and
// fog. Built in code into the world's active scene.
#include "engine/core/World.h"

namespace DiscRail {

void BuildDemoScene(Engine::World& world);

} // namespace DiscRail
