#pragma once
// Turns game events into what the player feels: device haptics, feedback sequences authored in
// the level scene (shakes, flashes, sounds), spawned particle effects and floating praise. One
// component of the level scene; it acts inside each signal's dispatch, so the feedback of a hit
// shows in the frame of the hit. EffectsManager plays the win particles; ConfettiTag marks the
// object that carries the confetti.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/render/ParticleSystem.h"
#include "game/flow/Signals.h"

namespace Quillon::Native {
class HapticManager;
enum class HapticImpactType : int32_t;
} // namespace Quillon::Native

namespace Korvel {

class ConfettiTag final : public Engine::Component {
    DR_COMPONENT(ConfettiTag)
};

// Two gradient keys each for colour and alpha, at times 0 and 1.
struct Gradient2 {
    Engine::Color color1, color2;
    float alpha1 = 1, alpha2 = 1;
    Engine::Color Evaluate(float t) const;
};

class FeedbackManager final : public Engine::Component {
    DR_COMPONENT(FeedbackManager)
public:
    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, Quillon::Native::HapticManager* haptics,
                   ConfettiTag* confettiTag);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Bound in scenes.
    void LockDestroyCallback();
    void Callback();
    static Gradient2 GetGradient2(Engine::Color color1, float alpha1, Engine::Color color2, float alpha2);

    Engine::Ref<Engine::FeedbackPlayer> crossedWinFb, failFb, enemySlicedFb, enemyKilledFb, weaponBounceFb,
        weaponShotFb, multiplyFb, explosionFb, portalFb;
    Engine::Ref<Engine::GameObject> enemySliceEffect, currencyEffect, weaponBounceEffect, shieldHitEffect,
        explosionEffect;
    std::vector<std::string> praises;

private:
    void LevelComplete();
    void LevelFail();
    void CurrencyAdd(const CurrencyAddPopupSignal& s);
    void CrossedWin();
    void OnEnemyKilled(const GameSignals::EnemyKilledSignal& s);
    void OnShootableSliced(const GameSignals::ShootableSlicedSignal& s);
    void OnWeaponShoot(const GameSignals::WeaponShootSignal& s);
    void OnPerfectSliced(const GameSignals::EnemySlicedPerfectSignal& s);
    void OnWeaponHit(const GameSignals::WeaponHitSignal& s);
    void OnWeaponBounce(const GameSignals::WeaponBounceSignal& s);
    void OnShieldHit(const GameSignals::HitShieldSignal& s);
    void OnMultiply(const GameSignals::MultiplySignal& s);
    void OnExplosion(const GameSignals::ExplosionSignal& s);
    void OnPortal(const GameSignals::PortalSignal& s);

    void ActivateFeedback(Engine::GameObject* particle, const Engine::Vector3& position,
                          Engine::FeedbackPlayer* feedbacks, Quillon::Native::HapticImpactType hapticTypes);
    void Impact(Quillon::Native::HapticImpactType type);
    void Spawn(Engine::GameObject* particle, const Engine::Vector3& position);
    static void PlayIfSet(Engine::FeedbackPlayer* fb);

    Engine::SignalBus* _signalBus = nullptr;
    Quillon::Native::HapticManager* _hapticsManager = nullptr;
    ConfettiTag* _confettiTag = nullptr;
    Engine::Ref<Engine::ParticleSystem> _confetti;
    bool _subscribed = false;
};

class EffectsManager final : public Engine::Component {
    DR_COMPONENT(EffectsManager)
public:
    void Inject(Engine::Injector& injector) override;
    void OnEnable() override;
    void OnDisable() override;
    void PlayWinEffects();

    Engine::Ref<Engine::ParticleSystem> winEffects;
    Engine::SignalBus* _signalBus = nullptr;
};

} // namespace Korvel
