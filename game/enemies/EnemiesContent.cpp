// Authored fields of the enemy and hostage components, for scene and prefab files.
#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "game/enemies/Accessory.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyAnimation.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemyColors.h"
#include "game/enemies/EnemyMarkers.h"
#include "game/enemies/EnemyMover.h"
#include "game/enemies/EnemyReaction.h"
#include "game/enemies/EnemySaucerMover.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemyShooter.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/enemies/SkinConfig.h"
#include "game/enemies/Victim.h"

namespace Vantor {

// TryResolve makes the config optional here, so code that reads _skinConfig has to allow for null.
void CharacterPicker::Inject(Engine::Injector& injector) {
    _skinConfig = injector.TryResolve<Korvel::SkinConfig>();
}
void HandPicker::Inject(Engine::Injector& injector) {
    _skinConfig = injector.TryResolve<Korvel::SkinConfig>();
}

// The quoted name is what a scene or prefab file uses for the field, and the member pointer says
// where the value goes. The C++ member can be renamed freely while the string stays; changing the
// string cuts off the files that already use it.
REGISTER_COMPONENT(CharacterPicker) { fields.Add("characters", &CharacterPicker::characters); }
REGISTER_COMPONENT(HandPicker) { fields.Add("hands", &HandPicker::hands); }

// This is the identifier OnTriggerCrossed compares with the crossing signal: an encounter authored
// with 4 wakes only on a signal whose Trigger is 4. The class default is 0.
REGISTER_COMPONENT(EnemiesTrigger) { fields.Add("trigger", &EnemiesTrigger::trigger); }
// An empty body still registers the component, just without authored fields. Enemy needs none
// because it finds its stats, slice, character, encounter and features at run time, in Inject,
// Awake and Start.
REGISTER_COMPONENT(Enemy) {}
REGISTER_COMPONENT(EnemyStatic) {}
REGISTER_COMPONENT(EnemyDynamic) {}
REGISTER_COMPONENT(EnemyShielded) {}
REGISTER_COMPONENT(EnemyStats) {}
REGISTER_COMPONENT(EnemySlice) {}
REGISTER_COMPONENT(PerfectTrigger) {}
REGISTER_COMPONENT(EnemySetupHelper) {}

REGISTER_COMPONENT(EnemyCharacter) {
    // Add and Method both return the builder, which is what lets the calls chain. The last three
    // entries register methods by name rather than values, so renaming one of those strings breaks
    // whatever looks the method up by it.
    fields.Add("perfectTriggerPrefab", &EnemyCharacter::perfectTriggerPrefab)
        .Add("perfectTrigger", &EnemyCharacter::perfectTrigger)
        .Add("enemyColors", &EnemyCharacter::enemyColors)
        .Add("enemyReactionFace", &EnemyCharacter::enemyReactionFace)
        .Add("ragdollHolder", &EnemyCharacter::ragdollHolder)
        .Method("GetThisReferences", &EnemyCharacter::GetThisReferences)
        .Method("SetupRagdoll", &EnemyCharacter::SetupRagdoll)
        .Method("UpdateReferences", &EnemyCharacter::UpdateReferences);
}

REGISTER_COMPONENT(Victim) {
    // Data members and a method share one list here too; SetHappy is the only entry that is called
    // rather than filled in.
    fields.Add("head", &Victim::head)
        .Add("enemySlice", &Victim::enemySlice)
        .Add("helpText", &Victim::helpText)
        .Add("underThreat", &Victim::underThreat)
        .Add("happyParticle", &Victim::happyParticle)
        .Method("SetHappy", &Victim::SetHappy);
}

REGISTER_COMPONENT(VictimCharacter) {
    // Three of these names also appear under EnemyCharacter, but they are bound to this class's
    // own members. The two lists are separate, so a field added to one does not appear in the
    // other.
    fields.Add("animator", &VictimCharacter::animator)
        .Add("enemyColors", &VictimCharacter::enemyColors)
        .Add("ragdollHolder", &VictimCharacter::ragdollHolder)
        .Add("enemyReactionFace", &VictimCharacter::enemyReactionFace);
}

REGISTER_COMPONENT(EnemyReaction) {}

REGISTER_COMPONENT(EnemyReactionFace) {
    fields.Add("normalRenderers", &EnemyReactionFace::normalRenderers)
        .Add("hitRenderers", &EnemyReactionFace::hitRenderers)
        .Add("dodgeRenderers", &EnemyReactionFace::dodgeRenderers);
}

REGISTER_COMPONENT(EnemyColors) {
    fields.Add("deadBodyColor", &EnemyColors::deadBodyColor)
        .Add("deadSectionColors", &EnemyColors::deadSectionColors)
        .Add("randomSkin", &EnemyColors::randomSkin)
        .Add("skinColors", &EnemyColors::skinColors);
}

REGISTER_COMPONENT(DeadableRenderer) {
    fields.Add("rend", &DeadableRenderer::rend).Add("deadableIndices", &DeadableRenderer::deadableIndices);
}

REGISTER_COMPONENT(SkinRenderer) {
    fields.Add("skinnedMeshRenderer", &SkinRenderer::skinnedMeshRenderer)
        .Add("skinMatIndex", &SkinRenderer::skinMatIndex);
}

// Nothing to author: the picker collects its accessories in Inject or Awake, and the chance comes
// from the game config.
REGISTER_COMPONENT(AccessoryPicker) {}
REGISTER_COMPONENT(AccessoryBase) {}

REGISTER_COMPONENT(EnemyWeaponBase) {}
REGISTER_COMPONENT(EnemyWeaponMelee) {}
REGISTER_COMPONENT(EnemyWeaponRange) {
    // The weapon base registers no fields, so the ranged weapon lists both of its own here.
    fields.Add("shootablePrefab", &EnemyWeaponRange::shootablePrefab)
        .Add("shootableOrigin", &EnemyWeaponRange::shootableOrigin);
}

REGISTER_COMPONENT(EnemySaucerMover) {
    fields.Add("moveSpeed", &EnemySaucerMover::moveSpeed).Add("bounds", &EnemySaucerMover::bounds);
}
REGISTER_COMPONENT(EnemyMover) {
    fields.Add("canMove", &EnemyMover::canMove)
        .Add("moveSpeed", &EnemyMover::moveSpeed)
        .Add("canRotate", &EnemyMover::canRotate)
        .Add("rotationSpeed", &EnemyMover::rotationSpeed);
}

// Pairs each enumerator with the text that stands for it, for the shootTarget field registered
// just below. A new enumerator needs its own pair here before a file can name it.
DR_ENUM_NAMES(EnemyShooter::ShootTarget, {"Player", EnemyShooter::ShootTarget::Player},
              {"Victim", EnemyShooter::ShootTarget::Victim})

REGISTER_COMPONENT(EnemyShooter) {
    // A name only has to be unique within its component: rotationSpeed is also registered for
    // EnemyMover, and the two values are independent.
    fields.Add("repeatAfter", &EnemyShooter::repeatAfter)
        .Add("shootAfterActivation", &EnemyShooter::shootAfterActivation)
        .Add("shootableSpeed", &EnemyShooter::shootableSpeed)
        .Add("canShoot", &EnemyShooter::canShoot)
        .Add("shootTarget", &EnemyShooter::shootTarget)
        .Add("victimTarget", &EnemyShooter::victimTarget)
        .Add("rotateToTarget", &EnemyShooter::rotateToTarget)
        .Add("rotationSpeed", &EnemyShooter::rotationSpeed)
        .Add("rotateY", &EnemyShooter::rotateY);
}

REGISTER_COMPONENT(EnemyShootable) { fields.Add("sizeIncreaseFactor", &EnemyShootable::sizeIncreaseFactor); }

REGISTER_COMPONENT(EnemySensor) { fields.Add("touchCollider", &EnemySensor::touchCollider); }

REGISTER_COMPONENT(EnemyAnimator) { fields.Add("animator", &EnemyAnimator::animator); }
// Registered separately from EnemyAnimator although the name is the same, because the pointer is
// to this class's own animator.
REGISTER_COMPONENT(EnemyAnimationShielded) { fields.Add("animator", &EnemyAnimationShielded::animator); }

namespace {
// T is deduced from the builder passed in, so both drivers can share the list without naming a
// common base. A type that lacks one of these members fails to compile.
template <class T>
void DriverFields(Engine::ComponentFields<T>& f) {
    // A field added here reaches both animation drivers at once.
    f.Add("taunts", &T::taunts)
        .Add("idle", &T::idle)
        .Add("walk", &T::walk)
        .Add("aim", &T::aim)
        .Add("attack", &T::attack);
}
} // namespace

REGISTER_COMPONENT(EnemyAnimationDriver) { DriverFields(fields); }
REGISTER_COMPONENT(EnemyAnimationDriverShielded) {
    // The five shared fields go in first and the two below are added to the same builder, so the
    // shielded driver ends up with seven.
    DriverFields(fields);
    fields.Add("shieldMask", &EnemyAnimationDriverShielded::shieldMask)
        .Add("hit", &EnemyAnimationDriverShielded::hit);
}

} // namespace Vantor
