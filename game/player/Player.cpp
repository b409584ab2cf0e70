/*
 * Gives the player's parts their behaviour, each on its own: none of the classes here calls
 * another. The hand swaps between two clips, the ragdoll flips physics flags on lists gathered
 * beforehand, and the sensor turns a contact into a signal. Those that use the signal bus resolve
 * it in Inject, which has to come before OnEnable for the subscriptions to be made. The strings in
 * the registrations are the names under which fields and methods are known to scene content.
 */
#include "game/player/Player.h"

#include "engine/anim/AnimAssets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "game/scoring/StarsAndGems.h"
#include "game/weapon/WeaponShooter.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

REGISTER_COMPONENT(Player) {
    fields.Add("playerHead", &Player::playerHead).Add("weaponShooter", &Player::weaponShooter);
}

REGISTER_COMPONENT(PlayerHand) {
    fields.Add("throwDelay", &PlayerHand::throwDelay)
        .Add("idleClip", &PlayerHand::idleClip)
        .Add("throwClip", &PlayerHand::throwClip)
        .Add("throwSpeed", &PlayerHand::throwSpeed);
}

// Registered without fields: there is nothing to author on it.
REGISTER_COMPONENT(PlayerSensor) {}

REGISTER_COMPONENT(PlayerRagdoll) {
    fields.Add("animator", &PlayerRagdoll::animator)
        .Add("colliders", &PlayerRagdoll::colliders)
        .Add("rigidbodies", &PlayerRagdoll::rigidbodies);
    fields.Method("SetDead", &PlayerRagdoll::SetDead);
}

REGISTER_COMPONENT(PlayerTriggerListener) {}

REGISTER_COMPONENT(HandMovement) { fields.Add("lPos", &HandMovement::lPos).Add("rPos", &HandMovement::rPos); }

void Player::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

void PlayerHand::Awake() { _animancer = GetComponent<ClipPlayer>(); }

void PlayerHand::SetIdle() {
    if (_animancer && idleClip) _animancer->Play(idleClip, 0.1f);
}

// The throw is counted before the clip check, so throwCount also rises on a hand that has no clip
// to play.
void PlayerHand::SetThrow() {
    ++_throws;
    if (!_animancer || !throwClip) return;
    ClipState* state = _animancer->Play(throwClip, 0, 0, FadeMode::FromStart);
    if (!state) return;
    // A throw during a throw starts the clip over from its first frame.
    state->SetNormalizedTime(0);
    state->speed = throwSpeed;
    // The clip must not loop, or it would have no end to bring the hand back to idle.
    state->loop = false;
    state->onEnd = [this] { SetIdle(); };
}

// The lists are gathered once, so bodies added above later are not switched off by SetDead, and a
// SetDead before Start reaches the limbs alone.
void PlayerRagdoll::Start() {
    _parentColliders.clear();
    _parentRbs.clear();
    for (Collider* c : GetComponentsInParent<Collider>(true))
        _parentColliders.emplace_back(c);
    for (Rigidbody* rb : GetComponentsInParent<Rigidbody>(true))
        _parentRbs.emplace_back(rb);
}

// Limbs become solid and dynamic first, then the bodies above are taken out, so a part found in
// both lists ends up switched off. The animator is disabled too, as it would otherwise go on
// posing limbs that physics now moves.
void PlayerRagdoll::SetDead() {
    for (auto& c : colliders)
        if (c) c->isTrigger = false;
    for (auto& rb : rigidbodies)
        if (rb) rb->isKinematic = false;
    for (auto& c : _parentColliders)
        if (c) c->SetEnabled(false);
    for (auto& rb : _parentRbs)
        if (rb) rb->isKinematic = true;
    if (animator) animator->SetEnabled(false);
}

// Parts on this very object are left out of the limb lists; those below count even when inactive.
void PlayerRagdoll::GetReferences() {
    animator = GetComponent<AnimationDriver>();
    colliders.clear();
    rigidbodies.clear();
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        if (&c->gameObject() != &gameObject()) colliders.emplace_back(c);
    for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true))
        if (&rb->gameObject() != &gameObject()) rigidbodies.emplace_back(rb);
}

void PlayerTriggerListener::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

// The signal type is taken from each handler's parameter. Without a bus nothing is subscribed
// until a later enable.
void PlayerTriggerListener::OnEnable() {
    if (!_signalBus) return;
    _signalBus->Subscribe(this, &PlayerTriggerListener::OnTrigger);
    _signalBus->Subscribe(this, &PlayerTriggerListener::OnTriggerComplete);
}

void PlayerTriggerListener::OnDisable() {
    if (!_signalBus) return;
    _signalBus->Unsubscribe(this, &PlayerTriggerListener::OnTrigger);
    _signalBus->Unsubscribe(this, &PlayerTriggerListener::OnTriggerComplete);
}

void PlayerSensor::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

// Contacts that are not a live, tagged coin with a CurrencyTag are ignored and change nothing.
void PlayerSensor::OnTriggerEnter(Collider& other) {
    GameObject& coin = other.gameObject();
    // One coin may touch the sensor with more than one shape in a step: the first takes it.
    if (coin.IsDestroying() || !other.enabled() || !coin.CompareTag("Collectible")) return;
    if (!coin.GetComponent<Korvel::CurrencyTag>()) return;
    // Switching off every shape of the coin makes the enabled check above turn away its further
    // contacts.
    for (Collider* c : coin.GetComponents<Collider>())
        c->SetEnabled(false);
    // Counted even when there is no bus to announce it on.
    ++_collected;
    if (_signalBus) {
        Korvel::CurrencyAddPopupSignal s;
        s.CurrencyValue = 1;
        s.WorldPosition = other.transform().position();
        _signalBus->Fire(s);
    }
    // Comes last, since the signal takes its position from the coin.
    Destroy(&coin);
}

// Both points are needed, and each is read once: moving them later does not change the motion.
void HandMovement::Start() {
    if (!lPos || !rPos) return;
    transform().SetPosition(lPos->position());
    Tween::Move(transform(), rPos->position(), 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
}

} // namespace Vantor
