/*
 * Turns parts of the rider a little each frame towards a point, and shows or hides a marker.
 * PlayerAim stores a point when the follower announces a block and Update eases towards it;
 * PlayerAimChanger clears it through CancelTarget when the matching encounter ends. PlayerRotation
 * needs no events, as it searches its own list of enemies each frame. Handlers are added in
 * OnEnable and removed in OnDisable, so the follower, bus and enemy references have to be in place
 * before enabling.
 */
#include "game/player/PlayerAim.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "game/enemies/Enemy.h"
#include "game/persistence/StorageManager.h"
#include "game/player/PathFollower.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;
using Korvel::PathCreator::Block;

REGISTER_COMPONENT(PlayerAim) {
    fields.Add("speed", &PlayerAim::speed).Add("distanceAhead", &PlayerAim::distanceAhead);
    fields.Method("CancelTarget", &PlayerAim::CancelTarget);
}

REGISTER_COMPONENT(PlayerAimChanger) { fields.Add("_playerAim", &PlayerAimChanger::_playerAim); }

REGISTER_COMPONENT(PlayerRotation) { fields.Add("rotSpeed", &PlayerRotation::rotSpeed); }

REGISTER_COMPONENT(TargetViewer) {
    fields.Add("spriteRenderer", &TargetViewer::spriteRenderer)
        .Add("enemy", &TargetViewer::enemy)
        .Add("showOnStart", &TargetViewer::showOnStart)
        .Add("onComplete", &TargetViewer::onComplete)
        .Add("totalLevels", &TargetViewer::totalLevels);
    fields.Method("Show", &TargetViewer::Show).Method("Hide", &TargetViewer::Hide);
    fields.Method("SetPurpose", &TargetViewer::SetPurpose);
}

// The follower is looked up among the parents here because OnEnable subscribes to it.
void PlayerAim::Awake() { _pathFollower = GetComponentInParent<PathFollower>(true); }

void PlayerAim::OnEnable() {
    // The token is what OnDisable needs to remove this handler again.
    if (_pathFollower)
        _token = _pathFollower->onApproachingBlock.Add([this](Block* b) { OnApproachingBlock(b); });
}

void PlayerAim::OnDisable() {
    if (_pathFollower) _pathFollower->onApproachingBlock.Remove(_token);
}

// The old target is dropped first, so a null block or one without targets leaves the body easing
// back to straight ahead. Otherwise the first target that is not null is taken.
void PlayerAim::OnApproachingBlock(Block* nextBlock) {
    _hasTarget = false;
    if (!nextBlock) return;
    // Taken now: a target that moves later is not followed.
    for (const auto& t : nextBlock->Targets()) {
        if (!t) continue;
        _target = t->transform().position();
        _hasTarget = true;
        return;
    }
}

void PlayerAim::Update() {
    Vector3 own = transform().position();
    Quaternion desired = Math::Identity;
    // Ahead is measured along world z alone. With distanceAhead 1 and the body at z 10, a target
    // at 11 is already too near and one at 11.5 is aimed at.
    if (_hasTarget && _target.z > own.z + distanceAhead)
        desired = Math::LookRotation(Math::Normalized(_target - own));
    // The look rotation is worked out in the world and applied under the rider on purpose: the
    // body turns relative to the ride's heading.
    transform().SetLocalRotation(
        Math::Slerp(transform().localRotation(), desired, Time::deltaTime() * speed));
}

void PlayerAimChanger::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

void PlayerAimChanger::OnEnable() {
    if (!_signalBus) return;
    _signalBus->Subscribe(this, &PlayerAimChanger::OnTrigger);
    _signalBus->Subscribe(this, &PlayerAimChanger::OnTriggerComplete);
}

void PlayerAimChanger::OnDisable() {
    if (!_signalBus) return;
    _signalBus->Unsubscribe(this, &PlayerAimChanger::OnTrigger);
    _signalBus->Unsubscribe(this, &PlayerAimChanger::OnTriggerComplete);
}

// Completion of an encounter other than the last one announced is ignored: with 4 current, a late
// 3 keeps the target.
void PlayerAimChanger::OnTriggerComplete(const GameSignals::EnemiesTriggerCompleteSignal& s) {
    if (s.Trigger == _currentTrigger && _playerAim) _playerAim->CancelTarget();
}

// Enemies are listed once, so those created later are not looked at.
void PlayerRotation::Awake() {
    _enemies.clear();
    for (Enemy* e : world().FindObjectsOfType<Enemy>())
        _enemies.emplace_back(e);
}

// Picks the enemy with the smallest z lead above 2. From z 0 with enemies at 1.5, 8 and 20 it
// turns to the one at 8. When none qualifies, the last chosen point stays in use.
void PlayerRotation::Update() {
    _closest = 9999;
    Vector3 own = transform().position();
    for (const auto& e : _enemies) {
        if (!e) continue;
        Vector3 p = e->transform().position();
        float dz = p.z - own.z;
        if (dz > 2 && dz < _closest) {
            _closest = dz;
            _target = p;
        }
    }
    Vector3 to = Math::Normalized(_target - own);
    // A point at the body's own position gives no direction.
    if (Math::SqrMagnitude(to) < 1e-8f) return;
    transform().SetRotation(
        Math::Slerp(transform().rotation(), Math::LookRotation(to), Time::deltaTime() * rotSpeed));
}

void TargetViewer::Inject(Injector& injector) {
    _storageManager = injector.Resolve<Korvel::StorageManager>();
}

// Once its enemy dies the marker is hidden and loses its purpose, so a later Show has no effect.
void TargetViewer::OnEnable() {
    if (enemy)
        _deadToken = enemy->onDead.Add([this] {
            Hide();
            SetPurpose();
        });
}

void TargetViewer::OnDisable() {
    if (enemy) enemy->onDead.Remove(_deadToken);
}

// Without storage the level counts as 1. With totalLevels 3 the marker works in levels 1 to 3;
// from level 4 it is hidden and Show does nothing.
void TargetViewer::Start() {
    _hasPurpose = true;
    int level = _storageManager ? _storageManager->CurrentLevel() : 1;
    if (totalLevels < level) {
        _hasPurpose = false;
        Hide();
        return;
    }
    if (showOnStart)
        Show();
    else
        Hide();
}

void TargetViewer::Show() {
    if (_hasPurpose && spriteRenderer) spriteRenderer->SetEnabled(true);
}

// Raises onComplete on every call, even when the marker was already hidden, and so also when Start
// hides it.
void TargetViewer::Hide() {
    if (spriteRenderer) spriteRenderer->SetEnabled(false);
    onComplete.Invoke();
}

} // namespace Vantor
