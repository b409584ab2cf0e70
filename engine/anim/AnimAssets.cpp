/*
 * Loads animation clips and controllers through Resources::Load; the overloads without a world
 * forward to those that take one.
 */
#include "engine/anim/AnimAssets.h"

#include "engine/content/Resources.h"

namespace Engine::Anim {

std::shared_ptr<const AnimationClip> LoadClip(World& world, std::string_view path, ContentError* error) {
    return Resources::Load<AnimationClip>(world, path, error);
}

std::shared_ptr<const AnimatorController> LoadController(World& world, std::string_view path,
                                                         ContentError* error) {
    return Resources::Load<AnimatorController>(world, path, error);
}

// Uses whichever world is current at the call, so code handling several worlds should pass its
// own.
std::shared_ptr<const AnimationClip> LoadClip(std::string_view path, ContentError* error) {
    return LoadClip(World::Current(), path, error);
}

std::shared_ptr<const AnimatorController> LoadController(std::string_view path, ContentError* error) {
    return LoadController(World::Current(), path, error);
}

} // namespace Engine::Anim
