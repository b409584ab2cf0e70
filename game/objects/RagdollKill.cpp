#include "game/objects/RagdollKill.h"

#include "game/enemies/EnemiesTrigger.h"

namespace Vantor {

void KillAsRagdoll(Enemy& enemy, float force, const Engine::Vector3& direction) {
    (void)force;
    (void)direction;
    enemy.SetDead();
}

} // namespace Vantor
