#pragma once
// The runner: turns to face the player on the ground plane and runs at it; within √70 of the
// player it starts its attack, within √45 it hits and the level fails (the player hit first).
// It stops for good once it has hit, died, or the level failed elsewhere.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "game/enemies/IEnemyFeature.h"
#include "game/flow/Signals.h"

namespace Engine {
class SignalBus;
}

namespace Vantor {

class Player;

class EnemyMover : public Engine::Component, public IEnemyFeature {
    DR_COMPONENT(EnemyMover)
public:
    bool canMove = true;
    float moveSpeed = 10;
    bool canRotate = true;
    float rotationSpeed = 10;

    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Activate() override;
    void Deactivate() override { _isActive = false; }

    bool IsActive() const { return _isActive; }
    bool AttackPlayed() const { return _attackPlayed; }
    bool LevelFailed() const { return _levelFailed; }
    // For worlds without a container.
    void SetPlayer(Player* player) { _player = player; }

private:
    void OnLevelFailDeactivate(const Korvel::LevelFailSignal&) { Deactivate(); }
    void OnLevelFailMark(const Korvel::LevelFailSignal&) { _levelFailed = true; }

    Player* _player = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    IEnemyAnimation* _animation = nullptr;
    bool _isActive = false;
    Engine::Vector3 _lookAtTarget{0};
    Engine::Quaternion _targetRot{1, 0, 0, 0};
    Engine::Vector3 _playerPosition{0};
    Engine::Vector3 _position{0};
    bool _attackPlayed = false;
    bool _levelFailed = false;
};

} // namespace Vantor
