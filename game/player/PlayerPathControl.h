#pragma once
// Ties the rider's follower to the level: starts the ride at level start, turns trigger nodes into
// encounter signals, waits at a trigger until its own encounter completes, stops for good when
// the level fails, completes the level at the end, and reports progress every frame.
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "game/flow/Signals.h"
#include "game/player/PathFollower.h"

namespace Vantor {

class PlayerPathControl : public Engine::Component {
    DR_COMPONENT(PlayerPathControl)
public:
    Engine::Ref<PathFollower> _pathFollower;
    bool stopOnTrigger = true;

    void Inject(Engine::Injector& injector) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnLevelStart();
    void OnLevelFail();
    void OnTriggerCross(int trigger);
    void OnTriggerCrossed(const Korvel::GameSignals::SplineTriggerSignal& s);
    void OnTriggerComplete(const Korvel::GameSignals::EnemiesTriggerCompleteSignal& s);
    void OnEndReached();

    int CurrentTrigger() const { return _currentTrigger; }
    bool LevelFailed() const { return _levelFailed; }
    bool EndReached() const { return _endReached; }

private:
    Engine::SignalBus* _signalBus = nullptr;
    int _currentTrigger = 0;
    float _initSpeed = 0;
    bool _levelFailed = false;
    // The ride is over once the end is reached: a late encounter completion must not restart it.
    bool _endReached = false;
    Engine::Event<int>::Token _triggerToken = 0;
    Engine::Event<>::Token _endToken = 0;
};

// Fires the encounter signal for an identifier; bound to authored events.
class SplineTriggerControl : public Engine::Component {
    DR_COMPONENT(SplineTriggerControl)
public:
    void Inject(Engine::Injector& injector) override;
    void OnTriggerCross(int i);

private:
    Engine::SignalBus* _signalBus = nullptr;
};

class PathTriggerControl : public Engine::Component {
    DR_COMPONENT(PathTriggerControl)
public:
    void Inject(Engine::Injector& injector) override;

private:
    Engine::SignalBus* _signalBus = nullptr;
};

} // namespace Vantor
