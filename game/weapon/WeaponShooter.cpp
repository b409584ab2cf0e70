/*
 * Runs the throw as a cycle around _activeWeapon. CreateWeapon puts a disc under the holder,
 * Update turns a tap into a stored hit point and starts the routine, and after the delay
 * PerformThrow launches the disc at that point, empties the hand and schedules the next disc.
 * Level signals switch the taps on and off.
 */
#include "game/weapon/WeaponShooter.h"

#include "engine/tween/Tween.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"
#include "game/flow/GameConfig.h"
#include "game/flow/Signals.h"
#include "game/player/Player.h"
#include "game/weapon/Weapon.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

REGISTER_COMPONENT(WeaponHolder) {}

REGISTER_COMPONENT(WeaponShooter) {
    fields.Add("weaponPrefab", &WeaponShooter::weaponPrefab)
        .Add("clickableMask", &WeaponShooter::clickableMask);
}

void WeaponShooter::Inject(Injector& injector) {
    _signalBus = injector.Resolve<SignalBus>();
    _gameConfig = injector.Resolve<Korvel::GameConfig>();
}

void WeaponShooter::OnEnable() {
    // Inject has to run before this, or the level signals never reach the shooter.
    if (!_signalBus) return;
    _signalBus->Subscribe<Korvel::LevelStartSignal>(this, &WeaponShooter::EnableShoot);
    _signalBus->Subscribe<Korvel::LevelFailSignal>(this, &WeaponShooter::DisableShoot);
    _signalBus->Subscribe<Korvel::LevelCompleteSignal>(this, &WeaponShooter::DisableShoot);
}

void WeaponShooter::OnDisable() {
    if (!_signalBus) return;
    _signalBus->Unsubscribe<Korvel::LevelStartSignal>(this, &WeaponShooter::EnableShoot);
    _signalBus->Unsubscribe<Korvel::LevelFailSignal>(this, &WeaponShooter::DisableShoot);
    _signalBus->Unsubscribe<Korvel::LevelCompleteSignal>(this, &WeaponShooter::DisableShoot);
}

void WeaponShooter::Start() {
    _weaponHolder = GetComponentInChildren<WeaponHolder>(true);
    _playerHand = GetComponentInChildren<PlayerHand>(true);
    _camera = Camera::main();
    Invoke("CreateWeapon", kNewDiscDelay, [this] { CreateWeapon(); });
}

void WeaponShooter::EnableShoot() {
    _canShoot = true;
    _levelStarted = true;
}

// Blocks new taps only; a throw already being prepared is still released.
void WeaponShooter::DisableShoot() { _canShoot = false; }

bool WeaponShooter::IsPointerOverUIObject() {
    // The interface system is the world's event system; asking for it makes one when none exists.
    return world().GetSubsystem<UI::UISystem>().IsPointerOverUIObject(Input::mousePosition());
}

void WeaponShooter::Update() {
    if (!_canShoot) return;
    if (!Input::GetMouseButtonDown(0)) return;
    // Once the level runs, a tap over the interface is a throw too.
    if (!_levelStarted && IsPointerOverUIObject()) return;
    // The hand is empty until the first disc is made and for kNewDiscDelay after each throw; taps
    // in that time are lost, not queued.
    if (!_activeWeapon) return;
    if (!_camera) _camera = Camera::main();
    if (!_camera) return;
    RaycastHit hit;
    Ray ray = _camera->ScreenPointToRay(Input::mousePosition());
    if (!Physics::Raycast(ray, hit, kRayLength, clickableMask)) return;
    _hit = hit;
    // The flag ends one of the two routines now running, so two taps give one throw. _hit is
    // already overwritten, so that throw goes to the later point.
    if (_preparingThrow) _shootInstant = true;
    if (_playerHand) _playerHand->SetThrow();
    StartRoutine(PerformThrowRoutine());
}

Routine WeaponShooter::PerformThrowRoutine() {
    _preparingThrow = true;
    float elapsed = 0;
    float delay = _playerHand ? _playerHand->throwDelay : 0.2f;
    while (elapsed < delay) {
        if (_shootInstant) {
            // A second tap replays the throw but adds none: the first release goes to its point.
            _shootInstant = false;
            co_return;
        }
        // With a delay of 0.2 and frames of 0.06 s the sum reaches 0.24 on the fourth pass, and
        // the disc leaves after that wait. Slowed game time does not stretch it.
        elapsed += Time::unscaledDeltaTime();
        co_await NextFrame{};
    }
    _preparingThrow = false;
    PerformThrow();
}

void WeaponShooter::PerformThrow() {
    // The held disc may have gone during the wait, so a new one is made on the spot; without a
    // prefab or holder nothing is thrown.
    if (!_activeWeapon) CreateWeapon();
    Weapon* disc = _activeWeapon.get();
    if (!disc) return;
    Transform& t = disc->transform();
    Vector3 direction = Math::Normalized(_hit.point - t.position());
    t.SetParent(nullptr, true);
    // The hand holds the disc smaller than it flies, so that it does not fill the first-person
    // view; on release it grows to the template's own size within a few frames.
    const Vector3 flightScale = weaponPrefab ? weaponPrefab->transform().localScale() : t.localScale();
    if (t.localScale() != flightScale) Tween::Scale(t, flightScale, 0.1f);
    t.LookAt(_hit.point);
    // Listeners get the disc before Shoot, so Activated() is still false and its speed and
    // direction are not yet set.
    if (_signalBus) _signalBus->Fire(GameSignals::WeaponShootSignal{disc});
    disc->Shoot(direction, _gameConfig ? _gameConfig->playerVariables.discSpeed : 20.0f);
    // Emptied at once so that no further tap can launch the flying disc again.
    _activeWeapon = nullptr;
    Invoke("CreateWeapon", kNewDiscDelay, [this] { CreateWeapon(); });
}

void WeaponShooter::CreateWeapon() {
    if (!weaponPrefab || !_weaponHolder) return;
    Transform& holder = _weaponHolder->transform();
    GameObject* go = world().Instantiate(*weaponPrefab, holder.position(), Math::Identity, &holder);
    _activeWeapon = go ? go->GetComponent<Weapon>() : nullptr;
    // A time of 0 shows the disc at full size without a tween. Init also makes its body kinematic
    // and turns its slicer off, which Shoot reverses.
    if (_activeWeapon) _activeWeapon->Init(0);
}

} // namespace Vantor
