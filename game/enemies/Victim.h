/*
 * Splits one hostage over two components: Victim holds its state and its tie to an encounter, and
 * VictimCharacter gives slicing code a body to act on through ISliceableCharacter. Each keeps a
 * reference to the other, so code that reaches one half can get the other through
 * GetVictimCharacter or GetVictim. The happy flag is kept in Victim alone, so the body has no copy
 * to keep in step.
 */
#pragma once
// A hostage: calls for help until its encounter completes (then cheers), and fails the level
// when it is cut, by the disc or by a shot that reaches it, even after its encounter is done.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyColors.h"
#include "game/enemies/EnemyReaction.h"
#include "game/enemies/EnemySlice.h"
#include "game/flow/Signals.h"
#include "game/weapon/ISliceableCharacter.h"
#include "game/weapon/RagdollHolder.h"

namespace Engine {
// Declared only, since this header holds no more than a pointer to it; code that calls the bus
// needs the full header.
class SignalBus;
}
namespace Korvel {
struct GameConfig;
}

namespace Vantor {

class VictimCharacter;

class Victim : public Engine::Component {
    DR_COMPONENT(Victim)
public:
    // Authored.
    Engine::Ref<Engine::Transform> head;
    Engine::Ref<EnemySlice> enemySlice;
    Engine::Ref<Engine::GameObject> helpText;
    bool underThreat = true;
    Engine::Ref<Engine::ParticleSystem> happyParticle;

    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetHappy();
    void OnTriggerComplete(const Korvel::GameSignals::EnemiesTriggerCompleteSignal& s);

    Engine::Transform* Head() const { return head.get(); }
    EnemySlice* GetEnemySlice() const { return enemySlice.get(); }
    VictimCharacter* GetVictimCharacter() const { return _victimCharacter.get(); }
    EnemiesTrigger* Trigger() const { return _enemiesTrigger.get(); }
    bool IsHappy() const { return _happy; }

private:
    // Not authored, unlike the public references above: Trigger() gives null until this is set, so
    // callers must check.
    Engine::Ref<EnemiesTrigger> _enemiesTrigger;
    Engine::Ref<VictimCharacter> _victimCharacter;
    Korvel::GameConfig* _gameConfig = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    Engine::Ref<Engine::Animator> _animator;
    // Starts false; other classes can read it through IsHappy() but cannot write it directly.
    bool _happy = false;
};

class VictimCharacter : public Engine::Component, public ISliceableCharacter {
    DR_COMPONENT(VictimCharacter)
public:
    // Authored.
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<EnemyColors> enemyColors;
    Engine::Ref<RagdollHolder> ragdollHolder;
    Engine::Ref<EnemyReactionFace> enemyReactionFace;

    void Inject(Engine::Injector& injector) override;
    void Awake() override;

    void PostSliceCharacter(bool isBottomBodyPart) override;

    Victim* GetVictim() const { return _victim.get(); }
    EnemyReactionFace* GetEnemyReactionFace() const { return enemyReactionFace.get(); }

private:
    // The way back to the owning half; GetVictim() gives null until it is set.
    Engine::Ref<Victim> _victim;
    Engine::SignalBus* _signalBus = nullptr;
};

} // namespace Vantor
