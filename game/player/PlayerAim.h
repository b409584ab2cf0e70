/*
 * Control reaches these components from different sides: PlayerAim is fed by the follower's event,
 * PlayerAimChanger by bus signals, TargetViewer by its enemy's death, while PlayerRotation looks
 * for itself every frame. PlayerAimChanger holds the one direct link between them, a reference to
 * PlayerAim. PlayerAim turns its transform in local space and PlayerRotation in world space, so
 * both on one object would write the same rotation. Tokens kept in the classes pair each added
 * handler with its removal.
 */
#pragma once
// Parts of the rider's body that turn towards what matters ahead: the aim point of the block being
// approached (PlayerAim, dropped by PlayerAimChanger when its encounter completes), the nearest
// enemy ahead (PlayerRotation), and the tutorial marker over one enemy (TargetViewer).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneEvent.h"
#include "engine/di/SignalBus.h"
#include "engine/render/SpriteRenderer.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/flow/Signals.h"
#include "game/path/Path.h"
#include "game/player/PathFollower.h"

namespace Korvel {
class StorageManager;
}

namespace Vantor {

class PlayerAim : public Engine::Component {
    DR_COMPONENT(PlayerAim)
public:
    // Multiplied by the frame time to give the share of the remaining turn made per frame.
    float speed = 5;
    // Lead along world z that a target must exceed to be aimed at.
    float distanceAhead = 1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnApproachingBlock(Korvel::PathCreator::Block* nextBlock);
    void CancelTarget() { _hasTarget = false; }
    bool HasTarget() const { return _hasTarget; }
    // Holds the last point even after the target is dropped; ask HasTarget first.
    const Engine::Vector3& AimPoint() const { return _target; }

private:
    Engine::Ref<PathFollower> _pathFollower;
    bool _hasTarget = false;
    Engine::Vector3 _target{0};
    Engine::Event<Korvel::PathCreator::Block*>::Token _token = 0;
};

class PlayerAimChanger : public Engine::Component {
    DR_COMPONENT(PlayerAimChanger)
public:
    Engine::Ref<PlayerAim> _playerAim;

    void Inject(Engine::Injector& injector) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTrigger(const Korvel::GameSignals::SplineTriggerSignal& s) { _currentTrigger = s.Trigger; }
    void OnTriggerComplete(const Korvel::GameSignals::EnemiesTriggerCompleteSignal& s);

private:
    Engine::SignalBus* _signalBus = nullptr;
    // Changed by each trigger signal and not reset on completion.
    int32_t _currentTrigger = 0;
};

class PlayerRotation : public Engine::Component {
    DR_COMPONENT(PlayerRotation)
public:
    float rotSpeed = 10;

    void Awake() override;
    void Update() override;
    const Engine::Vector3& LookPoint() const { return _target; }

private:
    std::vector<Engine::Ref<Enemy>> _enemies;
    Engine::Vector3 _target{0};
    // Smallest z lead found in the current frame; Update sets it afresh before each search.
    float _closest = 10000;
};

class TargetViewer : public Engine::Component {
    DR_COMPONENT(TargetViewer)
public:
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Enemy> enemy;
    bool showOnStart = false;
    Engine::SceneEvent<> onComplete;
    // Last level in which the marker may still appear.
    int32_t totalLevels = 3;

    void Inject(Engine::Injector& injector) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void Show();
    void Hide();
    // Takes the purpose away; Start is what gives it back.
    void SetPurpose() { _hasPurpose = false; }
    bool HasPurpose() const { return _hasPurpose; }

private:
    Korvel::StorageManager* _storageManager = nullptr;
    bool _hasPurpose = true;
    uint64_t _deadToken = 0;
};

} // namespace Vantor
