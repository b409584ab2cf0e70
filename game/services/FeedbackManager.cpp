/*
 * Answers gameplay signals with haptics, authored feedback players, spawned effects and popups.
 * The helpers Impact, PlayIfSet and Spawn accept missing targets, so an unset scene reference or
 * an absent haptic manager drops that one part while the rest still runs. The perfect-slice and
 * weapon-hit handlers instead fire popup and message signals back onto the same bus. Construct
 * must run before OnEnable, which does nothing without a bus. EffectsManager is a separate,
 * smaller listener for level completion.
 */
#include "game/services/FeedbackManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/di/Container.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/services/HapticManager.h"

namespace Korvel {

using Quillon::Native::HapticImpactType;
using Quillon::Native::HapticNotificationType;

REGISTER_COMPONENT(ConfettiTag) {}

REGISTER_COMPONENT(FeedbackManager) {
    // The registry gets these strings, not the C++ names: a member can be renamed while its string
    // stays, but a changed string changes the registered name.
    fields.Add("crossedWinFb", &FeedbackManager::crossedWinFb)
        .Add("failFb", &FeedbackManager::failFb)
        .Add("enemySlicedFb", &FeedbackManager::enemySlicedFb)
        .Add("enemyKilledFb", &FeedbackManager::enemyKilledFb)
        .Add("weaponBounceFb", &FeedbackManager::weaponBounceFb)
        .Add("weaponShotFb", &FeedbackManager::weaponShotFb)
        .Add("multiplyFb", &FeedbackManager::multiplyFb)
        .Add("explosionFb", &FeedbackManager::explosionFb)
        .Add("portalFb", &FeedbackManager::portalFb)
        .Add("enemySliceEffect", &FeedbackManager::enemySliceEffect)
        .Add("currencyEffect", &FeedbackManager::currencyEffect)
        .Add("weaponBounceEffect", &FeedbackManager::weaponBounceEffect)
        .Add("shieldHitEffect", &FeedbackManager::shieldHitEffect)
        .Add("explosionEffect", &FeedbackManager::explosionEffect)
        .Add("praises", &FeedbackManager::praises)
        .Method("LockDestroyCallback", &FeedbackManager::LockDestroyCallback)
        .Method("Callback", &FeedbackManager::Callback);
}

REGISTER_COMPONENT(EffectsManager) { fields.Add("winEffects", &EffectsManager::winEffects); }

// Blends linearly between the two keys. Values outside 0 to 1 are clamped, so t = 1.5 gives color2
// with alpha2.
Engine::Color Gradient2::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    Engine::Color c = color1 + (color2 - color1) * t;
    // Replaces the alpha blended from the colours themselves: only alpha1 and alpha2 count. With
    // alpha1 = 1, alpha2 = 0 and t = 0.25 the result is 0.75.
    c.a = alpha1 + (alpha2 - alpha1) * t;
    return c;
}

void FeedbackManager::Inject(Engine::Injector& injector) {
    // Only the bus is required; a level without haptics or confetti still gets its other feedback.
    Construct(injector.Resolve<Engine::SignalBus>(), injector.TryResolve<Quillon::Native::HapticManager>(),
              injector.TryResolve<ConfettiTag>());
}

void FeedbackManager::Construct(Engine::SignalBus* signalBus, Quillon::Native::HapticManager* haptics,
                                ConfettiTag* confettiTag) {
    _signalBus = signalBus;
    _hapticsManager = haptics;
    _confettiTag = confettiTag;
}

void FeedbackManager::Start() {
    // The tag only marks the object; the particle system beside it is what LevelComplete plays.
    // Without a tag _confetti stays empty and is skipped there.
    if (_confettiTag) _confetti = _confettiTag->GetComponent<Engine::ParticleSystem>();
}

void FeedbackManager::OnEnable() {
    // The flag keeps a repeated call from subscribing twice. Without a bus it stays false, so a
    // later OnEnable can still subscribe once injection has happened.
    if (!_signalBus || _subscribed) return;
    using S = GameSignals;
    auto& b = *_signalBus;
    b.Subscribe<LevelCompleteSignal>(this, &FeedbackManager::LevelComplete);
    b.Subscribe<LevelFailSignal>(this, &FeedbackManager::LevelFail);
    b.Subscribe<CurrencyAddPopupSignal>(this, &FeedbackManager::CurrencyAdd);
    b.Subscribe<CrossedWinSignal>(this, &FeedbackManager::CrossedWin);
    b.Subscribe<S::EnemyKilledSignal>(this, &FeedbackManager::OnEnemyKilled);
    b.Subscribe<S::ShootableSlicedSignal>(this, &FeedbackManager::OnShootableSliced);
    b.Subscribe<S::WeaponShootSignal>(this, &FeedbackManager::OnWeaponShoot);
    b.Subscribe<S::EnemySlicedPerfectSignal>(this, &FeedbackManager::OnPerfectSliced);
    b.Subscribe<S::WeaponHitSignal>(this, &FeedbackManager::OnWeaponHit);
    b.Subscribe<S::WeaponBounceSignal>(this, &FeedbackManager::OnWeaponBounce);
    b.Subscribe<S::HitShieldSignal>(this, &FeedbackManager::OnShieldHit);
    b.Subscribe<S::MultiplySignal>(this, &FeedbackManager::OnMultiply);
    b.Subscribe<S::ExplosionSignal>(this, &FeedbackManager::OnExplosion);
    b.Subscribe<S::PortalSignal>(this, &FeedbackManager::OnPortal);
    _subscribed = true;
}

void FeedbackManager::OnDisable() {
    if (!_signalBus || !_subscribed) return;
    using S = GameSignals;
    auto& b = *_signalBus;
    // This list has to mirror the one in OnEnable. A signal missing here would leave the bus
    // holding a handler of a disabled component, and the next OnEnable would add it again.
    b.Unsubscribe<LevelCompleteSignal>(this, &FeedbackManager::LevelComplete);
    b.Unsubscribe<LevelFailSignal>(this, &FeedbackManager::LevelFail);
    b.Unsubscribe<CurrencyAddPopupSignal>(this, &FeedbackManager::CurrencyAdd);
    b.Unsubscribe<CrossedWinSignal>(this, &FeedbackManager::CrossedWin);
    b.Unsubscribe<S::EnemyKilledSignal>(this, &FeedbackManager::OnEnemyKilled);
    b.Unsubscribe<S::ShootableSlicedSignal>(this, &FeedbackManager::OnShootableSliced);
    b.Unsubscribe<S::WeaponShootSignal>(this, &FeedbackManager::OnWeaponShoot);
    b.Unsubscribe<S::EnemySlicedPerfectSignal>(this, &FeedbackManager::OnPerfectSliced);
    b.Unsubscribe<S::WeaponHitSignal>(this, &FeedbackManager::OnWeaponHit);
    b.Unsubscribe<S::WeaponBounceSignal>(this, &FeedbackManager::OnWeaponBounce);
    b.Unsubscribe<S::HitShieldSignal>(this, &FeedbackManager::OnShieldHit);
    b.Unsubscribe<S::MultiplySignal>(this, &FeedbackManager::OnMultiply);
    b.Unsubscribe<S::ExplosionSignal>(this, &FeedbackManager::OnExplosion);
    b.Unsubscribe<S::PortalSignal>(this, &FeedbackManager::OnPortal);
    _subscribed = false;
}

void FeedbackManager::Impact(HapticImpactType type) {
    if (_hapticsManager) _hapticsManager->HapticImpact(type);
}

void FeedbackManager::PlayIfSet(Engine::FeedbackPlayer* fb) {
    if (fb) fb->Play();
}

void FeedbackManager::Spawn(Engine::GameObject* particle, const Engine::Vector3& position) {
    // Effects share one fixed rotation and take only their position from the signal. The copy is
    // not kept, so this class does not end or remove it.
    if (particle) Engine::Instantiate(*particle, position, Engine::Quaternion(1, 0, 0, 0));
}

// Runs haptic, feedback player and particle in one call. A null particle or feedback player leaves
// that part out, which the callers below use.
void FeedbackManager::ActivateFeedback(Engine::GameObject* particle, const Engine::Vector3& position,
                                       Engine::FeedbackPlayer* feedbacks, HapticImpactType hapticTypes) {
    Impact(hapticTypes);
    PlayIfSet(feedbacks);
    Spawn(particle, position);
}

void FeedbackManager::LevelComplete() {
    if (_hapticsManager) _hapticsManager->HapticNotification(HapticNotificationType::Success);
    if (_confetti) _confetti->Play(true);
}

void FeedbackManager::LevelFail() {
    PlayIfSet(failFb.get());
    Impact(HapticImpactType::Heavy);
}

void FeedbackManager::CurrencyAdd(const CurrencyAddPopupSignal& s) {
    Spawn(currencyEffect.get(), s.WorldPosition);
    Impact(HapticImpactType::Medium);
}

void FeedbackManager::CrossedWin() { PlayIfSet(crossedWinFb.get()); }

// The particle and the heavy impact come with every kill. The feedback player is added only for an
// active one and depends on the kill type; a type other than these two plays none.
void FeedbackManager::OnEnemyKilled(const GameSignals::EnemyKilledSignal& s) {
    Spawn(enemySliceEffect.get(), s.Position);
    if (s.Active) {
        if (s.KillType == GameSignals::KillType::Slice) PlayIfSet(enemySlicedFb.get());
        if (s.KillType == GameSignals::KillType::Ragdoll) PlayIfSet(enemyKilledFb.get());
    }
    Impact(HapticImpactType::Heavy);
}

void FeedbackManager::OnShootableSliced(const GameSignals::ShootableSlicedSignal&) {
    Impact(HapticImpactType::Medium);
    // Sliced shootables share the feedback player of sliced enemies.
    PlayIfSet(enemySlicedFb.get());
}

void FeedbackManager::OnWeaponShoot(const GameSignals::WeaponShootSignal&) {
    Impact(HapticImpactType::Medium);
    PlayIfSet(weaponShotFb.get());
}

void FeedbackManager::OnPerfectSliced(const GameSignals::EnemySlicedPerfectSignal& s) {
    if (!_signalBus) return;
    GamePopupSignal p;
    p.Message = "Headshot!";
    p.TextColor = Engine::Color{1, 1, 1, 1};
    // Lifts the text above the hit: a position of (3, 1, 10) puts it at (3, 3, 10).
    p.WorldPosition = s.Position + Engine::Vector3{0, 2, 0};
    p.PopupAnimation = PopupAnimation::MoveUpAndFade;
    _signalBus->Fire(p);
}

// Announces combos and bounces. A plain first hit, combo 1 with no bounce, says nothing; combo 1
// with one bounce gives a praise and the bounce popup; combo 3 with two bounces gives a praise and
// both popups.
void FeedbackManager::OnWeaponHit(const GameSignals::WeaponHitSignal& s) {
    int c = s.Combo, b = s.BounceCount;
    if (c <= 1 && b <= 0) return;
    if (!_signalBus) return;
    // With no phrase authored the message is left out; the popups still show.
    if (!praises.empty()) {
        GameMessageSignal m;
        // The index relies on Range leaving out its upper bound: with 4 phrases it must give 0 to
        // 3, as 4 would read past the end.
        m.Message = praises[size_t(Engine::Random::Range(0, int(praises.size())))];
        m.TextColor = Engine::Color{1, 1, 1, 1};
        _signalBus->Fire(m);
    }
    // The signal may carry no enemy; the popups are then placed relative to the world origin.
    Engine::Vector3 at = s.Enemy ? s.Enemy->transform().position() : Engine::Vector3{0, 0, 0};
    bool combo = c > 1;
    if (combo) {
        GamePopupSignal p;
        p.Message = "Combo x" + std::to_string(c);
        p.WorldPosition = at + Engine::Vector3{0, 6.5f, 0};
        p.PopupAnimation = PopupAnimation::MoveUpAndFade;
        _signalBus->Fire(p);
    }
    if (b > 0) {
        GamePopupSignal p;
        p.Message = "Bounce x" + std::to_string(b);
        // With a combo popup already at 6.5, the bounce popup goes 1.2 higher so the two don't
        // share a spot; alone it takes the 6.5 itself.
        p.WorldPosition = at + Engine::Vector3{0, combo ? 7.7f : 6.5f, 0};
        p.PopupAnimation = PopupAnimation::MoveUpAndFade;
        _signalBus->Fire(p);
    }
}

void FeedbackManager::OnWeaponBounce(const GameSignals::WeaponBounceSignal& s) {
    PlayIfSet(weaponBounceFb.get());
    Spawn(weaponBounceEffect.get(), s.Position);
}

void FeedbackManager::OnShieldHit(const GameSignals::HitShieldSignal& s) {
    ActivateFeedback(shieldHitEffect.get(), s.Position, nullptr, HapticImpactType::Heavy);
}

void FeedbackManager::OnMultiply(const GameSignals::MultiplySignal& s) {
    // With no particle passed, the position goes unused.
    ActivateFeedback(nullptr, s.Position, multiplyFb.get(), HapticImpactType::Heavy);
}

void FeedbackManager::OnExplosion(const GameSignals::ExplosionSignal& s) {
    ActivateFeedback(explosionEffect.get(), s.Position, explosionFb.get(), HapticImpactType::Heavy);
}

void FeedbackManager::OnPortal(const GameSignals::PortalSignal&) {
    // The zero vector only fills the parameter: no particle is given, so nothing is spawned at the
    // origin.
    ActivateFeedback(nullptr, Engine::Vector3{0, 0, 0}, portalFb.get(), HapticImpactType::Medium);
}

void FeedbackManager::LockDestroyCallback() { Impact(HapticImpactType::Heavy); }
void FeedbackManager::Callback() { Impact(HapticImpactType::Medium); }

Gradient2 FeedbackManager::GetGradient2(Engine::Color color1, float alpha1, Engine::Color color2,
                                        float alpha2) {
    // The parameters alternate colour and alpha, while the struct holds both colours first, so the
    // order here must follow the struct.
    return Gradient2{color1, color2, alpha1, alpha2};
}

void EffectsManager::Inject(Engine::Injector& injector) {
    _signalBus = injector.Resolve<Engine::SignalBus>();
}

void EffectsManager::OnEnable() {
    // Keeps no subscribed flag, unlike FeedbackManager, and so relies on OnEnable and OnDisable
    // coming in pairs.
    if (_signalBus) _signalBus->Subscribe<LevelCompleteSignal>(this, &EffectsManager::PlayWinEffects);
}

void EffectsManager::OnDisable() {
    if (_signalBus) _signalBus->Unsubscribe<LevelCompleteSignal>(this, &EffectsManager::PlayWinEffects);
}

void EffectsManager::PlayWinEffects() {
    if (winEffects) winEffects->Play(true);
}

} // namespace Korvel
