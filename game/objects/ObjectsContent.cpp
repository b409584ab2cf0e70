// Authored fields of the level objects, for level scenes and prefabs.
#include "engine/content/ComponentRegistry.h"
#include "game/objects/DiscMultiplier.h"
#include "game/objects/Doors.h"
#include "game/objects/ExplosiveObject.h"
#include "game/objects/Keys.h"
#include "game/objects/Portal.h"
#include "game/objects/Ropes.h"
#include "game/objects/Shield.h"

namespace Vantor {

using Engine::PointerScope;
using Engine::ReadContext;

// Each Add ties an authored key to the member that receives it, so the quoted key is part of the
// level data's format: changing it means changing the scenes and prefabs that use it.
REGISTER_COMPONENT(DiscMultiplier) {
    fields.Add("multiplier", &DiscMultiplier::multiplier)
        .Add("multiplyText", &DiscMultiplier::multiplyText)
        .Add("collisionEffect", &DiscMultiplier::collisionEffect)
        .Check([](const DiscMultiplier& m, ReadContext& ctx) {
            // Both ends count: 2 and 5 pass, 1 and 6 are refused.
            if (m.multiplier >= 2 && m.multiplier <= 5) return true;
            // The scope has to be open while Fail runs, so that the error points at the multiplier
            // field.
            PointerScope scope(ctx, "multiplier");
            return ctx.Fail("a number of discs from 2 to 5");
        });
}

// May be left out: Portal::Start then takes another portal found under the same encounter.
REGISTER_COMPONENT(Portal) { fields.Add("otherPortal", &Portal::otherPortal); }

REGISTER_COMPONENT(ExplosiveObject) {
    fields.Add("explodingObject", &ExplosiveObject::explodingObject)
        .Add("enemies", &ExplosiveObject::enemies)
        .Add("radius", &ExplosiveObject::radius);
}

REGISTER_COMPONENT(ExplodingObject) { fields.Add("brokenPieces", &ExplodingObject::brokenPieces); }

// Optional too, since RopeCollision::Awake falls back to a RopeSolver on its own object.
REGISTER_COMPONENT(RopeCollision) { fields.Add("solver", &RopeCollision::solver); }
REGISTER_COMPONENT(RopeConnector) { fields.Add("ropeConnectedObject", &RopeConnector::ropeConnectedObject); }
// Replaces the body's mass when ActivatePhysics releases the weight; until then the rigid body
// keeps its own.
REGISTER_COMPONENT(RopeConnectedObject) { fields.Add("finalMass", &RopeConnectedObject::finalMass); }
REGISTER_COMPONENT(RopeParent) {}

REGISTER_COMPONENT(ShieldCollider) {}
// The key "cooldown" fills the private _cooldown, the seconds after a counted hit during which
// UpdateHit ignores others. With the defaults, 3 health and 0.5 seconds, a shield lasts at least
// one second: hits at 0, 0.5 and 1.0.
REGISTER_COMPONENT(ShieldControl) {
    fields.Add("shieldHealth", &ShieldControl::shieldHealth)
        .Add("shieldCollider", &ShieldControl::shieldCollider)
        .Add("healthText", &ShieldControl::healthText)
        .Add("cooldown", &ShieldControl::_cooldown);
}

REGISTER_COMPONENT(DoorOpener) {
    fields.Add("trigger", &DoorOpener::trigger)
        .Add("encounter", &DoorOpener::encounter)
        .Add("leftDoor", &DoorOpener::leftDoor)
        .Add("rightDoor", &DoorOpener::rightDoor);
}
REGISTER_COMPONENT(Wall) { fields.Add("showAfter", &Wall::showAfter); }
REGISTER_COMPONENT(Fence) {}

REGISTER_COMPONENT(Key) { fields.Add("moveSpeed", &Key::moveSpeed); }
REGISTER_COMPONENT(KeysHolder) {
    fields.Add("keysRoot", &KeysHolder::keysRoot)
        .Add("keyTopPrefab", &KeysHolder::keyTopPrefab)
        .Add("keysSeparation", &KeysHolder::keysSeparation);
}
REGISTER_COMPONENT(LockedDoor) {
    fields.Add("door", &LockedDoor::door)
        .Add("lockMesh", &LockedDoor::lockMesh)
        .Add("brokenLockMesh", &LockedDoor::brokenLockMesh)
        .Add("encounter", &LockedDoor::encounter)
        .Add("lockHits", &LockedDoor::lockHits)
        .Add("hitCooldown", &LockedDoor::hitCooldown)
        .Add("keyFlightTime", &LockedDoor::keyFlightTime)
        .Add("hitsText", &LockedDoor::hitsText);
}
REGISTER_COMPONENT(DoorLock) {}

} // namespace Vantor
