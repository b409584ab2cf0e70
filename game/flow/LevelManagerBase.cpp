/*
 * Keeps one level's state in step with the signals on an injected bus. Inject has to run before
 * OnEnable: with a null bus OnEnable returns without subscribing, and nothing here tries again
 * later. OnDisable removes the same three handlers, so a disabled manager no longer follows the
 * level.
 */
#include "game/flow/LevelManagerBase.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"

namespace Korvel {

void LevelManagerBase::Inject(Engine::Injector& injector) {
    SignalBus = injector.Resolve<Engine::SignalBus>();
    _storageManager = injector.Resolve<StorageManager>();
}

void LevelManagerBase::Start() {
    // Set ahead of the load signal, so a scale left over from earlier play is gone before the
    // level is announced.
    Engine::Time::SetTimeScale(1);
    LevelLoad();
}

void LevelManagerBase::OnEnable() {
    if (!SignalBus) return;
    SignalBus->Subscribe<LevelStartSignal>(this, &LevelManagerBase::LevelStart);
    SignalBus->Subscribe<LevelCompleteSignal>(this, &LevelManagerBase::LevelComplete);
    SignalBus->Subscribe<LevelFailSignal>(this, &LevelManagerBase::LevelFail);
}

void LevelManagerBase::OnDisable() {
    if (!SignalBus) return;
    SignalBus->Unsubscribe<LevelStartSignal>(this, &LevelManagerBase::LevelStart);
    SignalBus->Unsubscribe<LevelCompleteSignal>(this, &LevelManagerBase::LevelComplete);
    SignalBus->Unsubscribe<LevelFailSignal>(this, &LevelManagerBase::LevelFail);
}

void LevelManagerBase::LevelLoad() {
    // The state changes before the signal fires, so a handler that reads GameState() sees
    // WaitingToStart, and one that starts the level at once is not overwritten afterwards.
    m_gameState = Korvel::GameState::WaitingToStart;
    if (SignalBus) SignalBus->Fire(LevelLoadSignal{});
}

void LevelManagerBase::LevelStart() { m_gameState = Korvel::GameState::Running; }
void LevelManagerBase::LevelComplete() { m_gameState = Korvel::GameState::Complete; }
void LevelManagerBase::LevelFail() { m_gameState = Korvel::GameState::Fail; }

void LevelManagerBase::Debug_LoadNextLevel() {
    if (SignalBus) SignalBus->Fire(LevelLoadNextSignal{});
}

void LevelManagerBase::Update() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::E)) Debug_LoadNextLevel();
}

} // namespace Korvel
