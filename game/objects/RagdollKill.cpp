/*
 * Passes force and direction unchanged to Enemy::ForceDead, which does the killing.
 */
#include "game/objects/RagdollKill.h"

#include "game/enemies/Enemy.h"

namespace Vantor {

void KillAsRagdoll(Enemy& enemy, float force, const Engine::Vector3& direction) {
    enemy.ForceDead(force, direction);
}

} // namespace Vantor
