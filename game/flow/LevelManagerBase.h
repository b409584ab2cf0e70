#pragma once
// The level state machine of one level scene: the start hook resets time and announces the level,
// the start/complete/fail signals set the state whatever it was, and key E asks for the next level
// at any moment, even before the level has started.
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "game/flow/GameState.h"

namespace Korvel {

class StorageManager;

class LevelManagerBase : public Engine::Component {
public:
    // Used to automatically fire LevelStart Signal
    bool autoStart = false;

    Korvel::GameState GameState() const { return m_gameState; }

    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    virtual void LevelLoad();
    virtual void LevelStart();
    virtual void LevelComplete();
    virtual void LevelFail();
    virtual void Debug_LoadNextLevel();
    void Update() override;

protected:
    template <class T>
    static void BaseFields(T& fields) {
        fields.Add("autoStart", &LevelManagerBase::autoStart);
    }

    Engine::SignalBus* SignalBus = nullptr;
    StorageManager* _storageManager = nullptr;
    Korvel::GameState m_gameState = Korvel::GameState::WaitingToStart;
};

} // namespace Korvel
