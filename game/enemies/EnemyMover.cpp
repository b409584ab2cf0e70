/*
 * Drives an enemy that turns towards the player, runs at it and fails the level on contact.
 * Activate starts it, and Update then measures, turns, tests the two distances and steps, in that
 * order. The bus subscriptions last while the component is enabled and need Inject to have run
 * first.
 */
#include "game/enemies/EnemyMover.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "game/player/Player.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void EnemyMover::Inject(Injector& injector) {
    _player = injector.TryResolve<Player>();
    _signalBus = injector.TryResolve<SignalBus>();
}

void EnemyMover::Start() { _animation = GetComponentInChildren<IEnemyAnimation>(false); }

void EnemyMover::OnEnable() {
    if (!_signalBus) return;
    _signalBus->Subscribe(this, &EnemyMover::OnLevelFailDeactivate);
    _signalBus->Subscribe(this, &EnemyMover::OnLevelFailMark);
}

void EnemyMover::OnDisable() {
    if (!_signalBus) return;
    _signalBus->Unsubscribe(this, &EnemyMover::OnLevelFailDeactivate);
    _signalBus->Unsubscribe(this, &EnemyMover::OnLevelFailMark);
}

void EnemyMover::Activate() {
    _isActive = true;
    if (canMove && _animation) _animation->SetMove();
}

void EnemyMover::Update() {
    if (!_isActive || !_player) return;
    _playerPosition = _player->transform().position();
    _position = transform().position();
    float dt = Time::deltaTime();
    if (canRotate) {
        _lookAtTarget = Vector3(_playerPosition.x - _position.x, 0, _playerPosition.z - _position.z);
        // A player straight above or below gives a zero direction, which no rotation can be made
        // from.
        if (glm::dot(_lookAtTarget, _lookAtTarget) > 1e-8f) {
            _targetRot = Math::LookRotation(_lookAtTarget, Math::Up);
            transform().SetRotation(Math::Slerp(transform().rotation(), _targetRot, rotationSpeed * dt));
        }
    }
    // A mover that cannot move may still turn, but it never attacks or hits.
    if (!canMove) return;
    Vector3 d = _playerPosition - _position;
    float d2 = glm::dot(d, d);
    // Distances are squared and include height: 8 units away gives 64, which starts the attack,
    // and 6.5 gives 42.25, which hits.
    if (!_attackPlayed && d2 < 70) {
        _attackPlayed = true;
        if (_animation) _animation->SetAttack();
    }
    if (d2 < 45) {
        if (!_levelFailed && _signalBus) {
            _signalBus->Fire(GameSignals::PlayerGetsHitSignal{});
            _signalBus->Fire(Korvel::LevelFailSignal{});
        }
        _isActive = false;
        return;
    }
    Vector3 goal(_playerPosition.x, _position.y, _playerPosition.z);
    Vector3 to = goal - _position;
    float len = glm::length(to);
    float step = moveSpeed * dt;
    // Landing on the goal when it is within one step avoids overshooting, and also avoids dividing
    // by a zero length.
    transform().SetPosition(len <= step ? goal : _position + to / len * step);
}

} // namespace Vantor
