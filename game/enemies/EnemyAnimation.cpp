/*
 * Turns an enemy's idle, taunt, move, aim and attack calls into playback, by state name on an
 * Animator or by clip on a ClipPlayer. Both kinds check for their player at each call and do
 * nothing without one. The shielded clip kind also runs a second layer, which Start masks before
 * idle first plays on it.
 */
#include "game/enemies/EnemyAnimation.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/di/Container.h"

namespace Vantor {

using namespace Engine;

void EnemyAnimator::Start() {
    if (auto* own = GetComponent<Animator>()) animator = own;
}

// Looks the Animator up again on demand, so a pose asked for before Start can still play.
Animator* EnemyAnimator::Get() {
    if (!animator)
        if (auto* own = GetComponent<Animator>()) animator = own;
    return animator.get();
}

void EnemyAnimator::PlayState(const char* state) {
    if (Animator* a = Get()) a->Play(state);
}

void EnemyAnimator::SetIdle() { PlayState("Idle"); }

void EnemyAnimator::SetTaunt() {
    if (Animator* a = Get()) a->Play("Taunt" + std::to_string(Random::Range(1, 4)));
}

void EnemyAnimator::SetMove() { PlayState("Walk"); }
void EnemyAnimator::SetAim() { PlayState("Aim"); }
void EnemyAnimator::SetAttack() { PlayState("Attack"); }

void EnemyAnimationShielded::SetHit() {
    if (Animator* a = Get()) a->SetTrigger("Hit");
}

void EnemyAnimationDriver::Inject(Injector& injector) {
    if (auto* p = injector.TryResolve<ClipPlayer>()) _animancer = p;
}

void EnemyAnimationDriver::Awake() {
    if (!_animancer) _animancer = GetComponent<ClipPlayer>();
}

void EnemyAnimationDriver::SetIdle() {
    if (auto* p = _animancer.get()) p->Play(idle);
}

void EnemyAnimationDriver::SetTaunt() {
    auto* p = _animancer.get();
    if (!p || taunts.empty()) return;
    // Range leaves out its upper bound, so three taunts give index 0, 1 or 2; the check above
    // keeps an empty list from being indexed.
    p->Play(taunts[Random::Range(0, static_cast<int>(taunts.size()))]);
}

void EnemyAnimationDriver::SetMove() {
    if (auto* p = _animancer.get()) p->Play(walk);
}

void EnemyAnimationDriver::SetAim() {
    if (auto* p = _animancer.get()) p->Play(aim);
}

void EnemyAnimationDriver::SetAttack() {
    if (auto* p = _animancer.get()) p->Play(attack);
}

void EnemyAnimationDriverShielded::Start() {
    auto* p = _animancer.get();
    if (!p) return;
    p->SetLayerMask(ShieldLayer, shieldMask);
    SetIdle();
}

void EnemyAnimationDriverShielded::SetIdle() {
    EnemyAnimationDriver::SetIdle();
    if (auto* p = _animancer.get()) p->Play(idle.clip, 0.3f, ShieldLayer, FadeMode::FromStart);
}

// Only the base pose changes here; the shield layer is left with whatever it was playing.
void EnemyAnimationDriverShielded::SetMove() {
    Log::Info("Settings move on shield layer");
    EnemyAnimationDriver::SetMove();
}

void EnemyAnimationDriverShielded::SetHit() {
    auto* p = _animancer.get();
    if (!p) return;
    if (ClipState* s = p->Play(hit, ShieldLayer)) {
        // The callback runs later, so it holds a Ref that it checks again and its own share of the
        // idle clip, and does not capture this.
        Ref<ClipPlayer> player = p;
        std::shared_ptr<const AnimationClip> back = idle.clip;
        s->onEnd = [player, back] {
            if (ClipPlayer* cp = player.get()) cp->Play(back, 0.3f, ShieldLayer, FadeMode::FromStart);
        };
    }
}

} // namespace Vantor
