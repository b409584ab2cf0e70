#pragma once
// The one way level objects kill: the enemy goes down whole, as a ragdoll, pushed by `force`
// along `direction`. Kept in one place so that every object kills alike.
#include "engine/math/Math.h"

namespace Vantor {

class Enemy;

void KillAsRagdoll(Enemy& enemy, float force, const Engine::Vector3& direction);

} // namespace Vantor
