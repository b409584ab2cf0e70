#pragma once
// One per level scene: the level state machine plus the tap-to-start gate, analytics reports, the
// in-level interface, the next/same level requests of the LoopMain mode, and debug entry points.
//
// The tap gate is a routine started at wake-up: the first frame in which the primary pointer goes
// down away from the interface fires LevelStartSignal and ends the gate. It ignores the game state
// and autoStart, so with autoStart the level may be started twice (by the timer, then the tap).
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/flow/LevelManagerBase.h"

namespace Engine {
class GameObject;
}

namespace Korvel {

class AnalyticsManager;
class GameManager;
struct GameSettings;
struct GeneralSettings;
struct LevelStatsSignal;
struct ShopItemUnlockSignal;
struct RewardItemClaimSignal;

class LevelManager : public LevelManagerBase {
    DR_COMPONENT(LevelManager)
public:
    // Template of the in-level interface canvas, copied into the scene at start.
    Engine::Ref<Engine::GameObject> masterCanvas;
    // The engine's time scale, refreshed every frame, for inspection only.
    float timeScaleCurrent = 1;

    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void LevelStart() override;
    void LevelComplete() override;
    void LevelFail() override;

    void LoadNext();
    void LoadSame();
    void OnLevelStats(const LevelStatsSignal& s);
    void OnShopUnlock(const ShopItemUnlockSignal& s);
    void OnRewardClaim(const RewardItemClaimSignal& s);

    bool IsPointerOverUIObject() const;
    void UpdateProgress(float increment);
    void LoadGameUI();

    // Debug entry points; only Sim_LevelStart is called by the game (through autoStart).
    void Sim_LevelStart();
    void Sim_LevelComplete();
    void Sim_LevelFail();
    void Sim_LoadNextLevel();
    void Sim_IncreaseScore(int increment);
    void Sim_PopupScore(const Engine::Vector3& worldPosition);
    void Sim_PopupAddCurrency(const Engine::Vector3& worldPosition);
    void Sim_GameMessage();

    bool levelStarted() const { return _levelStarted; }
    int runningLevel() const { return _runningLevel; }

private:
    Engine::Routine TapGate();

    AnalyticsManager* _analyticsManager = nullptr;
    GameSettings* _gameSettings = nullptr;
    GeneralSettings* _generalSettings = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    GameManager* _gameManager = nullptr;
    bool _levelStarted = false;
    int _runningLevel = 0;
};

// The type word of a skin event: "Hand" for type 0, "Disc" for 1, "Undefined" otherwise.
const char* SkinTypeWord(int typeId);

} // namespace Korvel
