#pragma once
// The two pose drivers of enemies, behind IEnemyAnimation: one plays named states of the
// Animator on its object ("Idle", "Taunt1".."Taunt3", "Walk", "Aim", "Attack"), the other plays
// authored clip transitions on the clip player. The shielded kinds add a flinch of the shield
// arm ("Hit"); the clip-player one keeps that arm on its own masked layer.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"
#include "game/enemies/IEnemyFeature.h"

namespace Vantor {

class EnemyAnimator : public Engine::Component, public IEnemyAnimation {
    DR_COMPONENT(EnemyAnimator)
public:
    Engine::Ref<Engine::Animator> animator;

    void Start() override;
    void SetIdle() override;
    void SetTaunt() override;
    void SetMove() override;
    void SetAim() override;
    void SetAttack() override;

protected:
    void PlayState(const char* state);
    Engine::Animator* Get();
};

class EnemyAnimationShielded : public EnemyAnimator {
    DR_COMPONENT(EnemyAnimationShielded)
public:
    void SetHit();
};

class EnemyAnimationDriver : public Engine::Component, public IEnemyAnimation {
    DR_COMPONENT(EnemyAnimationDriver)
public:
    std::vector<Engine::ClipTransition> taunts;
    Engine::ClipTransition idle;
    Engine::ClipTransition walk;
    Engine::ClipTransition aim;
    Engine::ClipTransition attack;

    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void SetIdle() override;
    void SetTaunt() override;
    void SetMove() override;
    void SetAim() override;
    void SetAttack() override;

    Engine::ClipPlayer* Player() const { return _animancer.get(); }

protected:
    Engine::Ref<Engine::ClipPlayer> _animancer;
};

class EnemyAnimationDriverShielded : public EnemyAnimationDriver {
    DR_COMPONENT(EnemyAnimationDriverShielded)
public:
    static constexpr int BaseLayer = 0;
    static constexpr int ShieldLayer = 1;

    Engine::BoneMask shieldMask;
    Engine::ClipTransition hit;

    void Start() override;
    void SetIdle() override;
    void SetMove() override;
    void SetHit();
};

} // namespace Vantor
