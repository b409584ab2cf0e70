/*
 * Passes the follower's events on to the signal bus and steers the follower by what comes back. A
 * reached trigger travels from the follower through OnTriggerCross to the bus and returns to
 * OnTriggerCrossed, where the ride is held; the completion signal with the same number lets it go.
 * Failure and the reached end are kept as flags that later handlers check before acting. The bus
 * must be injected before OnEnable, where all subscriptions are made.
 */
#include "game/player/PlayerPathControl.h"

#include "engine/di/Container.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void PlayerPathControl::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

void PlayerPathControl::OnEnable() {
    if (_signalBus) {
        _signalBus->Subscribe<Korvel::LevelStartSignal>(this, &PlayerPathControl::OnLevelStart);
        _signalBus->Subscribe<Korvel::LevelFailSignal>(this, &PlayerPathControl::OnLevelFail);
        // Listening to the signal this class also fires means that triggers raised by others, such
        // as SplineTriggerControl, hold the rider too.
        _signalBus->Subscribe(this, &PlayerPathControl::OnTriggerCrossed);
        _signalBus->Subscribe(this, &PlayerPathControl::OnTriggerComplete);
    }
    if (_pathFollower) {
        _triggerToken = _pathFollower->onTriggerReached.Add([this](int t) { OnTriggerCross(t); });
        _endToken = _pathFollower->onEndReached.Add([this] { OnEndReached(); });
    }
}

void PlayerPathControl::OnDisable() {
    if (_signalBus) {
        _signalBus->Unsubscribe<Korvel::LevelStartSignal>(this, &PlayerPathControl::OnLevelStart);
        _signalBus->Unsubscribe<Korvel::LevelFailSignal>(this, &PlayerPathControl::OnLevelFail);
        _signalBus->Unsubscribe(this, &PlayerPathControl::OnTriggerCrossed);
        _signalBus->Unsubscribe(this, &PlayerPathControl::OnTriggerComplete);
    }
    if (_pathFollower) {
        _pathFollower->onTriggerReached.Remove(_triggerToken);
        _pathFollower->onEndReached.Remove(_endToken);
    }
}

// The speed at level start is kept as the least speed to go on with after an encounter.
void PlayerPathControl::OnLevelStart() {
    if (!_pathFollower) return;
    _pathFollower->StartFollow();
    _initSpeed = _pathFollower->moveSpeed;
}

// The flag is set first and nothing here clears it, so later triggers, completions and the end are
// ignored.
void PlayerPathControl::OnLevelFail() {
    _levelFailed = true;
    if (!_pathFollower) return;
    _pathFollower->follow = false;
    _pathFollower->moveSpeed = 0.0f;
}

void PlayerPathControl::OnTriggerCross(int trigger) {
    if (_levelFailed || !_signalBus) return;
    _signalBus->Fire(GameSignals::SplineTriggerSignal{trigger});
}

void PlayerPathControl::OnTriggerCrossed(const GameSignals::SplineTriggerSignal& s) {
    if (_levelFailed || !_pathFollower) return;
    // The follower has already halted itself at a trigger node; without stopOnTrigger this sets it
    // moving again at once.
    _pathFollower->follow = !stopOnTrigger;
    _currentTrigger = s.Trigger;
}

// Any completion restores lost speed: from a start of 10, a speed of 4 returns to 10 while 12 is
// kept. Moving on needs the trigger that is being waited for.
void PlayerPathControl::OnTriggerComplete(const GameSignals::EnemiesTriggerCompleteSignal& s) {
    if (_levelFailed || _endReached || !_pathFollower) return;
    if (_pathFollower->moveSpeed < _initSpeed) _pathFollower->moveSpeed = _initSpeed;
    if (s.Trigger == _currentTrigger) _pathFollower->follow = true;
}

void PlayerPathControl::OnEndReached() {
    if (_levelFailed || !_signalBus) return;
    // A looping rider passes the end again and again; the level completes at the first pass.
    if (_endReached) return;
    // Set before the signal, so a handler that leads back here finds the end already recorded.
    _endReached = true;
    _signalBus->Fire(Korvel::LevelCompleteSignal{});
}

// Reports every frame, also while the rider waits at a trigger.
void PlayerPathControl::Update() {
    if (!_signalBus || !_pathFollower) return;
    _signalBus->Fire(Korvel::ProgressUpdateSignal{_pathFollower->relativePosition});
}

void SplineTriggerControl::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

// Goes straight to the bus without involving the follower.
void SplineTriggerControl::OnTriggerCross(int i) {
    if (_signalBus) _signalBus->Fire(GameSignals::SplineTriggerSignal{i});
}

void PathTriggerControl::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

} // namespace Vantor
