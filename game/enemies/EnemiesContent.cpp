// Authored fields of the enemy and hostage components, for scene and prefab files.
#include "engine/content/ComponentRegistry.h"
#include "game/enemies/Accessory.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemyColors.h"
#include "game/enemies/EnemyMarkers.h"
#include "game/enemies/EnemyReaction.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/enemies/Victim.h"

namespace Vantor {

REGISTER_COMPONENT(EnemiesTrigger) { fields.Add("trigger", &EnemiesTrigger::trigger); }
REGISTER_COMPONENT(Enemy) {}
REGISTER_COMPONENT(EnemyStatic) {}
REGISTER_COMPONENT(EnemyDynamic) {}
REGISTER_COMPONENT(EnemyShielded) {}
REGISTER_COMPONENT(EnemyStats) {}
REGISTER_COMPONENT(EnemySlice) {}
REGISTER_COMPONENT(PerfectTrigger) {}
REGISTER_COMPONENT(EnemySetupHelper) {}

REGISTER_COMPONENT(EnemyCharacter) {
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
    fields.Add("head", &Victim::head)
        .Add("enemySlice", &Victim::enemySlice)
        .Add("helpText", &Victim::helpText)
        .Add("underThreat", &Victim::underThreat)
        .Add("happyParticle", &Victim::happyParticle)
        .Method("SetHappy", &Victim::SetHappy);
}

REGISTER_COMPONENT(VictimCharacter) {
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

REGISTER_COMPONENT(AccessoryPicker) {}
REGISTER_COMPONENT(AccessoryBase) {}

REGISTER_COMPONENT(EnemyWeaponBase) {}
REGISTER_COMPONENT(EnemyWeaponMelee) {}
REGISTER_COMPONENT(EnemyWeaponRange) {
    fields.Add("shootablePrefab", &EnemyWeaponRange::shootablePrefab)
        .Add("shootableOrigin", &EnemyWeaponRange::shootableOrigin);
}

} // namespace Vantor
