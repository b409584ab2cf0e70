/*
 * Drives a hostage through its two outcomes, rescue and death. Victim sits on the root, finds its
 * parts in Start and turns happy when its own encounter completes or a shooter's shot at it
 * misses. VictimCharacter sits on the model below and handles the body once it is cut or struck,
 * then fails the level. The two meet through the EnemySlice, whose direction shapes the push on
 * the body.
 */
#include "game/enemies/Victim.h"

#include "engine/anim/Animator.h"
#include "engine/character/Ragdoll.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "engine/render/Figure.h"
#include "engine/render/ParticleSystem.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyColors.h"
#include "game/enemies/EnemyReaction.h"
#include "game/enemies/EnemySlice.h"
#include "game/flow/GameConfig.h"
#include "game/weapon/RagdollHolder.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;
using Reaction = EnemyReaction::Reaction;

void Victim::Inject(Injector& injector) {
    _gameConfig = injector.TryResolve<Korvel::GameConfig>();
    _signalBus = injector.TryResolve<SignalBus>();
}

void Victim::Start() {
    _enemiesTrigger = GetComponentInParent<EnemiesTrigger>(true);
    _victimCharacter = GetComponentInChildren<VictimCharacter>(true);
    _animator = GetComponentInChildren<Animator>(false);
    if (!enemySlice) enemySlice = GetComponent<EnemySlice>();
    // Shots aim at the figure's head point when no head is authored (the figure builds it on waking).
    if (!head)
        if (auto* figure = GetComponentInChildren<Figure>(true))
            if (Transform* bone = figure->Bone(FigureBones::Head))
                if (Transform* point = bone->Find("HeadPoint")) head = point;
    // Without a config the hostage stays visible. Only one that is not under threat can be hidden,
    // and only when the config says so.
    bool showNoThreat = _gameConfig ? _gameConfig->playerVariables.showNoThreatVictim : true;
    if (!underThreat && !showNoThreat) gameObject().SetActive(false);
}

void Victim::OnEnable() {
    if (_signalBus) _signalBus->Subscribe(this, &Victim::OnTriggerComplete);
}

void Victim::OnDisable() {
    if (_signalBus) _signalBus->Unsubscribe(this, &Victim::OnTriggerComplete);
}

void Victim::OnTriggerComplete(const GameSignals::EnemiesTriggerCompleteSignal& s) {
    EnemiesTrigger* t = _enemiesTrigger.get();
    // The signal reaches every subscribed hostage, so each one compares the trigger with that of
    // its own encounter. A hostage outside an encounter ignores them all.
    if (!t || s.Trigger != t->Trigger()) return;
    SetHappy();
    if (GameObject* text = helpText.get()) text->SetActive(false);
}

// Called on completion and also by EnemyShooter::ShootMiss, so it may run several times for one
// hostage; each call plays the particles and the animation again.
void Victim::SetHappy() {
    _happy = true;
    if (GameObject* text = helpText.get()) text->SetActive(false);
    if (ParticleSystem* p = happyParticle.get()) p->Play();
    if (Animator* a = _animator.get()) a->Play("Happy");
    if (VictimCharacter* c = _victimCharacter.get())
        if (EnemyReactionFace* face = c->GetEnemyReactionFace()) face->OnReactionChanged(Reaction::Happy);
}

void VictimCharacter::Inject(Injector& injector) { _signalBus = injector.TryResolve<SignalBus>(); }

// Authored references are kept and only empty ones are looked up on this object. The Victim is
// searched for among the parents.
void VictimCharacter::Awake() {
    _victim = GetComponentInParent<Victim>(true);
    if (!animator) animator = GetComponent<Animator>();
    if (!enemyColors) enemyColors = GetComponent<EnemyColors>();
    if (!ragdollHolder) ragdollHolder = GetComponent<RagdollHolder>();
    if (!enemyReactionFace) enemyReactionFace = GetComponent<EnemyReactionFace>();
}

// Runs for a cut half or, from EnemyShooter::ShootImpact, for a whole hostage, which passes false
// and so is treated like an upper half: it gets the hit face and the push.
void VictimCharacter::PostSliceCharacter(bool isBottomBodyPart) {
    if (auto* colors = enemyColors.get()) colors->SetDeadVisuals(true);
    // The animator goes off before the ragdoll takes over, so that the two do not both pose the
    // bones.
    if (Animator* a = animator.get()) a->SetEnabled(false);
    // A shot that reaches a whole hostage knocks it over; a cut piece is a ragdoll already.
    if (auto* ragdoll = GetComponent<Ragdoll>(); ragdoll && !ragdoll->isRagdoll())
        ragdoll->ConvertToRagdoll();
    if (auto* face = enemyReactionFace.get())
        face->OnReactionChanged(isBottomBodyPart ? Reaction::None : Reaction::Hit);
    if (!isBottomBodyPart) {
        if (auto* holder = ragdollHolder.get()) {
            // Straight up, plus the stored slice direction if there is one. The sum is not
            // normalized: a slice along +X gives (1, 1, 0), about 1.4 long, so a sideways cut
            // pushes harder than none.
            Vector3 dir(0, 1, 0);
            if (Victim* v = _victim.get())
                if (EnemySlice* slice = v->GetEnemySlice()) dir += slice->SliceDirection();
            holder->AddForceSliced(50, dir);
        }
    }
    // Both halves fail the level, even after the encounter completed.
    if (_signalBus) _signalBus->Fire(Korvel::LevelFailSignal{});
}

} // namespace Vantor
