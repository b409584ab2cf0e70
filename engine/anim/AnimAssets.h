#pragma once
// Clips and controllers by content path ("anim/characters/run"), loaded once per path through the
// world's content cache and shared by every user; component fields of these types name them by
// the same paths. A missing or bad file gives null and is logged with the file, the JSON pointer
// and what was expected there (and handed back through `error` when asked).
#include <memory>
#include <string_view>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/ContentError.h"

namespace Engine {
class World;

namespace Anim {
std::shared_ptr<const AnimationClip> LoadClip(std::string_view path, ContentError* error = nullptr);
std::shared_ptr<const AnimatorController> LoadController(std::string_view path,
                                                         ContentError* error = nullptr);
std::shared_ptr<const AnimationClip> LoadClip(World& world, std::string_view path, ContentError* error);
std::shared_ptr<const AnimatorController> LoadController(World& world, std::string_view path,
                                                         ContentError* error);
} // namespace Anim
} // namespace Engine
