#pragma once
// The enemy set-up checks and fixes, run by discrail-author on every enemy of a scene file:
//   enemy-get-references    fills each character's colours, faces and ragdoll holder from its object
//   enemy-update-references tags each character model "Enemy"
//   enemy-setup-ragdoll     gives a character without a ragdoll the figure's ragdoll builder
//   enemy-check             fails, naming each model, when one lacks a part or a ragdoll
//   enemy-validate-shooters a shooter aimed at a hostage takes the first hostage of its encounter
#include <string>

namespace Engine {
class Scene;
}

namespace Vantor {

// Empty when done, else why not (naming the objects).
std::string RunEnemyCommand(Engine::Scene& scene, const std::string& command);
extern const char* const kEnemyCommandList;

} // namespace Vantor
