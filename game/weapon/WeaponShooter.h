#pragma once
// Turns the player's taps into disc throws: keeps a disc ready in the hand, and on a tap that hits
// the clickable layers plays the throw, waits for the release on real time and launches the disc
// at the tapped point. A fresh disc is made in the hand 0.2 s after each throw.
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/player/PlayerHand.h"
#include "game/weapon/Weapon.h"

namespace Korvel {
struct GameConfig;
}

namespace Vantor {

// The holding point in the hand; the held disc is its child.
class WeaponHolder : public Engine::Component {
    DR_COMPONENT(WeaponHolder)
};

class WeaponShooter : public Engine::Component {
    DR_COMPONENT(WeaponShooter)
public:
    static constexpr float kNewDiscDelay = 0.2f;
    static constexpr float kRayLength = 1000;

    Engine::Ref<Engine::GameObject> weaponPrefab;
    Engine::LayerMask clickableMask = Engine::Physics::DefaultRaycastLayers;

    void Inject(Engine::Injector& injector) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    Engine::GameObject* WeaponPrefab() const { return weaponPrefab.get(); }
    void EnableShoot();
    void DisableShoot();
    void CreateWeapon();
    bool IsPointerOverUIObject();
    void PerformThrow();

    Weapon* ActiveWeapon() const { return _activeWeapon.get(); }
    bool CanShoot() const { return _canShoot; }
    bool PreparingThrow() const { return _preparingThrow; }
    const Engine::RaycastHit& LastHit() const { return _hit; }

private:
    Engine::Routine PerformThrowRoutine();

    Engine::Ref<WeaponHolder> _weaponHolder;
    Engine::Ref<Weapon> _activeWeapon;
    Engine::Ref<Engine::Camera> _camera;
    bool _canShoot = true;
    bool _levelStarted = false;
    Engine::SignalBus* _signalBus = nullptr;
    const Korvel::GameConfig* _gameConfig = nullptr;
    Engine::Ref<PlayerHand> _playerHand;
    Engine::RaycastHit _hit;
    bool _preparingThrow = false;
    bool _shootInstant = false;
};

} // namespace Vantor
