#pragma once
// A shielded enemy's shield. The solid collider (tagged "Floor", so discs bounce off it) passes
// each hit to the enemy's ShieldControl, which counts at most one hit per cooldown, shows the hits
// left, and takes the collider away when they run out so that discs pass.
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/math/Math.h"
#include "engine/ui/Text.h"
#include "game/enemies/EnemyAnimation.h"

namespace Vantor {

class Weapon;
class ShieldControl;

class ShieldCollider : public Engine::Component {
    DR_COMPONENT(ShieldCollider)
public:
    void Init(ShieldControl* shieldControl) { _shieldControl = shieldControl; }
    // A disc bounced off the shield at `point`.
    void HitShield(Weapon* weapon, const Engine::Vector3& point);
    ShieldControl* Control() const { return _shieldControl.get(); }

private:
    Engine::Ref<ShieldControl> _shieldControl;
};

class ShieldControl : public Engine::Component {
    DR_COMPONENT(ShieldControl)
public:
    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void Update() override;

    void UpdateHit(Weapon* weapon, const Engine::Vector3& point);
    void HitOn() { _canTakeHit = true; }
    void TurnOffShieldCollider();
    bool CanTakeHit() const { return _canTakeHit; }

    int shieldHealth = 3;
    Engine::Ref<ShieldCollider> shieldCollider;
    Engine::Ref<Engine::UI::Text> healthText;

private:
    void FollowEnemy();
    void ShowHealth();
    void PlayHit();

    Engine::SignalBus* _signalBus = nullptr;
    float _cooldown = 0.5f;
    bool _canTakeHit = true;
    // The shielded enemy's hit reaction: its clip driver, or its animator-driven form.
    Engine::Ref<EnemyAnimationDriverShielded> _animation;
    Engine::Ref<EnemyAnimationShielded> _animatorAnimation;
};

} // namespace Vantor
