#include "game/objects/Shield.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/ui/Text.h"
#include "game/flow/Signals.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void ShieldCollider::HitShield(Weapon* weapon, const Vector3& point) {
    if (_shieldControl) _shieldControl->UpdateHit(weapon, point);
}

void ShieldControl::Inject(Injector& injector) { _signalBus = injector.TryResolve<SignalBus>(); }

void ShieldControl::Start() {
    if (shieldCollider) shieldCollider->Init(this);
    // Among the ancestors as placed under a carrier; on a shielded enemy's own root the driver is
    // on its model below.
    _animation = GetComponentInParent<EnemyAnimationDriverShielded>(true);
    if (!_animation) _animation = GetComponentInChildren<EnemyAnimationDriverShielded>(true);
    if (!_animation) _animatorAnimation = GetComponentInChildren<EnemyAnimationShielded>(true);
    ShowHealth();
    FollowEnemy();
}

void ShieldControl::Update() { FollowEnemy(); }

// The shield hangs outside the enemy's own tree (its ragdoll must not carry it), so it is placed
// on the enemy every frame.
void ShieldControl::FollowEnemy() {
    if (!shieldCollider) return;
    if (Transform* holder = shieldCollider->transform().parent())
        holder->SetPositionAndRotation(transform().position(), transform().rotation());
}

void ShieldControl::ShowHealth() {
    if (healthText) healthText->SetText(std::to_string(shieldHealth));
}

void ShieldControl::UpdateHit(Weapon*, const Vector3& point) {
    if (!_canTakeHit) return;
    _canTakeHit = false;
    Invoke("HitOn", _cooldown, [this] { HitOn(); });
    shieldHealth = std::max(shieldHealth - 1, 0);
    if (shieldHealth == 0 && healthText) healthText->gameObject().SetActive(false);
    ShowHealth();
    if (_signalBus) _signalBus->Fire(GameSignals::HitShieldSignal{point});
    // Not at once: the disc that broke the shield is still bouncing off this collider.
    if (shieldHealth <= 0) Invoke("TurnOffShieldCollider", 0.0f, [this] { TurnOffShieldCollider(); });
    PlayHit();
}

void ShieldControl::PlayHit() {
    if (_animation)
        _animation->SetHit();
    else if (_animatorAnimation)
        _animatorAnimation->SetHit();
}

void ShieldControl::TurnOffShieldCollider() {
    if (shieldCollider) shieldCollider->gameObject().SetActive(false);
}

} // namespace Vantor
