/*
 * Carries an enemy model from life to death, by a cut or by a knock-over. Awake gathers the owner,
 * weapon, accessories and helpers, and makes sure the weak spot on the head exists. Both ways of
 * dying then mark the Enemy dead, change colours and face, and push the bodies through the
 * RagdollHolder; only the knock-over turns the model into a ragdoll here. The remaining methods
 * serve the authoring commands. Helpers may be absent, so each is tested before use.
 */
#include "game/enemies/EnemyCharacter.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/character/Ragdoll.h"
#include "engine/character/RagdollSetter.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicer/SlicerBase.h"
#include "game/enemies/Accessory.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyColors.h"
#include "game/enemies/EnemyMarkers.h"
#include "game/enemies/EnemyReaction.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/flow/GameConfig.h"
#include "game/weapon/RagdollHolder.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;
using Reaction = EnemyReaction::Reaction;

// Clears the list first, so injecting twice does not enter a picker twice.
void EnemyCharacter::Inject(Injector& injector) {
    _accessoryPickers.clear();
    for (auto* p : injector.ResolveAll<AccessoryPicker>())
        _accessoryPickers.emplace_back(p);
}

void EnemyCharacter::Awake() {
    _enemy = GetComponentInParent<Enemy>(true);
    _activeWeapon = GetComponentInChildren<EnemyWeaponBase>(false);
    // Pickers from the container win; the search below the model is only a fallback, and it skips
    // a picker on the model's own object.
    if (_accessoryPickers.empty())
        for (auto* p : GetComponentsInChildren<AccessoryPicker>(false))
            if (&p->gameObject() != &gameObject()) _accessoryPickers.emplace_back(p);
    // Authored references are kept; only the empty ones are looked up on this object.
    if (!enemyColors) enemyColors = GetComponent<EnemyColors>();
    if (!enemyReactionFace) enemyReactionFace = GetComponent<EnemyReactionFace>();
    if (!ragdollHolder) ragdollHolder = GetComponent<RagdollHolder>();
    PerfectTrigger();
}

// Finds the head volume on first use and then returns the stored one. Awake calls this, so a
// figure whose ragdoll is not yet built gets it built at that point. Returns null when nothing is
// authored and there is no Ragdoll to supply a head.
Collider* EnemyCharacter::PerfectTrigger() {
    if (!perfectTrigger) {
        // The figure's ragdoll puts the weak spot on the head when it builds; a prefab cannot name it.
        if (auto* ragdoll = GetComponent<Ragdoll>()) {
            if (!ragdoll->built()) ragdoll->Build();
            perfectTrigger = ragdoll->HeadVolume();
        }
        // The marker is added only when absent, so an authored one is not doubled. The namespace
        // is spelled out because inside this class the bare name means the method.
        if (Collider* c = perfectTrigger.get())
            if (!c->GetComponent<Vantor::PerfectTrigger>())
                c->gameObject().AddComponent<Vantor::PerfectTrigger>();
    }
    return perfectTrigger.get();
}

void EnemyCharacter::PostSliceCharacter(bool isBottomBodyPart) {
    if (Enemy* e = _enemy.get()) e->SetDead(GameSignals::KillType::Slice);
    if (auto* colors = enemyColors.get()) colors->SetDeadVisuals(true);
    if (auto* face = enemyReactionFace.get())
        face->OnReactionChanged(isBottomBodyPart ? Reaction::None : Reaction::Hit);
    // Only the upper piece is pushed. The push starts as straight up and the cut's direction is
    // added: a cut along (1, 0, 0) gives (1, 1, 0), passed on without normalising. Without an
    // Enemy or its config the force is 50.
    if (!isBottomBodyPart) {
        if (auto* holder = ragdollHolder.get()) {
            Enemy* e = _enemy.get();
            float force = e && e->GameConfig() ? e->GameConfig()->playerVariables.sliceForce : 50.0f;
            Vector3 dir(0, 1, 0);
            if (e && e->GetEnemySlice()) dir += e->GetEnemySlice()->SliceDirection();
            holder->AddForceSliced(force, dir);
        }
    }
    if (auto* weapon = _activeWeapon.get()) weapon->RandomForce(20);
    for (auto& picker : _accessoryPickers)
        if (picker)
            if (AccessoryBase* a = picker->ActiveAccessory()) a->RandomForce(15);
}

// The ragdoll comes first because the bodies must stop being kinematic before a force can move
// them. A force of zero or less still kills but gives no push.
void EnemyCharacter::KillCharacter(float force, const Vector3& forceDir) {
    MakeRagdoll();
    if (Enemy* e = _enemy.get()) e->SetDead(GameSignals::KillType::Ragdoll);
    if (auto* colors = enemyColors.get()) colors->SetDeadVisuals(false);
    if (auto* face = enemyReactionFace.get()) face->OnReactionChanged(Reaction::Hit);
    if (force > 0)
        if (auto* holder = ragdollHolder.get()) holder->AddForce(force, forceDir);
}

void EnemyCharacter::MakeRagdoll() {
    // Knocked over whole: the fall starts from rest, so only the push moves it.
    if (auto* ragdoll = GetComponent<Ragdoll>()) ragdoll->ConvertToRagdoll(Vector3(0), Vector3(0));
    // The driver goes so that it no longer poses the bones the physics bodies now move.
    if (auto* driver = GetComponent<AnimationDriver>()) Engine::Destroy(driver);
    Collider* own = GetComponent<Collider>();
    if (own) Engine::Destroy(own);
    // The field is read directly, not through PerfectTrigger(), so nothing is built here. The head
    // volume keeps its trigger setting while the other parts become solid.
    Collider* head = perfectTrigger.get();
    for (Collider* c : GetComponentsInChildren<Collider>(false))
        if (c != own && c != head) c->isTrigger = false;
    for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true)) {
        rb->isKinematic = false;
        rb->Sleep();
    }
}

void EnemyCharacter::BodySleep() {
    for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true))
        rb->Sleep();
}

// Unlike Awake, this overwrites references already set, and clears those whose component is
// absent.
void EnemyCharacter::GetThisReferences() {
    enemyColors = GetComponent<EnemyColors>();
    enemyReactionFace = GetComponent<EnemyReactionFace>();
    ragdollHolder = GetComponent<RagdollHolder>();
}

bool EnemyCharacter::HasComponents() const {
    const GameObject& go = gameObject();
    return go.GetComponent<RagdollHolder>() && go.GetComponent<IEnemyAnimation>() &&
           go.GetComponent<RagdollSetter>() && go.GetComponent<CharacterSlicerBase>() &&
           go.GetComponent<EnemyColors>();
}

bool EnemyCharacter::HasRagdoll() const {
    // The figure's ragdoll file stands in for hand-placed joints: it builds them when it wakes.
    if (auto* ragdoll = GetComponent<Ragdoll>()) {
        if (ragdoll->built()) return GetComponentsInChildren<CharacterJoint>(true).size() > 8;
        // Ten bones joined in one tree have nine joints, so more than 9 bones matches the test for
        // more than 8 joints. A Ragdoll with no file assigned counts as present.
        return ragdoll->ragdoll ? ragdoll->ragdoll->bones.size() > 9 : true;
    }
    return GetComponentsInChildren<CharacterJoint>(true).size() > 8;
}

void EnemyCharacter::SetupRagdoll() {
    if (!GetComponent<Ragdoll>()) gameObject().AddComponent<Ragdoll>();
}

void EnemyCharacter::UpdateReferences() { gameObject().SetTag("Enemy"); }

} // namespace Vantor
