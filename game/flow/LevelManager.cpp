/*
 * Runs one level from the first tap to the request for the next scene. Most steps travel as
 * signals: the tap gate, the autoStart timer and the debug methods fire them on the bus, and the
 * handlers here pass the outcome to analytics or reload the scene. The base class's version runs
 * first in each override that calls it. Injection has to come before wake-up, since Awake and
 * OnEnable already use the storage and the bus; a dependency that is null makes its step a silent
 * no-op.
 */
#include "game/flow/LevelManager.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"
#include "game/flow/FindLive.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GeneralSettings.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelScenes.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"
#include "game/services/AnalyticsManager.h"

namespace Korvel {

REGISTER_COMPONENT(LevelManager) {
    BaseFields(fields);
    fields.Add("masterCanvas", &LevelManager::masterCanvas);
}

// Returns string literals, so the caller has nothing to free and may keep the pointer.
const char* SkinTypeWord(int typeId) {
    switch (typeId) {
    case 0:
        return "Hand";
    case 1:
        return "Disc";
    default:
        return "Undefined";
    }
}

// The base resolves its own dependencies first; the storage used throughout this class comes from
// there, not from the lines below.
void LevelManager::Inject(Engine::Injector& injector) {
    LevelManagerBase::Inject(injector);
    _analyticsManager = injector.Resolve<AnalyticsManager>();
    _gameSettings = injector.Resolve<GameSettings>();
    _generalSettings = injector.Resolve<GeneralSettings>();
    _signalBus = injector.Resolve<Engine::SignalBus>();
    _gameManager = injector.Resolve<GameManager>();
}

void LevelManager::Awake() {
    if (_storageManager) _storageManager->SetTotalEntities(0);
    StartRoutine(TapGate());
}

Engine::Routine LevelManager::TapGate() {
    // A tap belongs to the frame and the scene it happened in. The gate's first look comes in the
    // frame that loaded this scene, whose input is the old level's (the tap that asked for the
    // next level, in a reload): acting on it would start the level before its objects subscribe.
    const uint64_t wokenIn = Engine::Time::frameCount();
    // The frame test comes first, so a press in the waking frame is ignored: woken in frame 500,
    // the gate can open in 501 at the earliest. The interface is asked only once a press is seen,
    // and a press on it keeps the gate waiting.
    while (Engine::Time::frameCount() == wokenIn || !Engine::Input::GetMouseButtonDown(0) ||
           IsPointerOverUIObject())
        co_await Engine::NextFrame{};
    // Set before the signal goes out, so a listener that asks levelStarted() during the signal
    // already gets true. A start through Sim_LevelStart leaves it as it was.
    _levelStarted = true;
    if (_signalBus) _signalBus->Fire(LevelStartSignal{});
}

void LevelManager::OnEnable() {
    LevelManagerBase::OnEnable();
    // Comes after the base call, so the base class is enabled even when this class has no bus.
    if (!_signalBus) return;
    _signalBus->Subscribe<LevelLoadNextSignal>(this, &LevelManager::LoadNext);
    _signalBus->Subscribe<LevelLoadSameSignal>(this, &LevelManager::LoadSame);
    _signalBus->Subscribe<ShopItemUnlockSignal>(this, &LevelManager::OnShopUnlock);
    _signalBus->Subscribe<RewardItemClaimSignal>(this, &LevelManager::OnRewardClaim);
    _signalBus->Subscribe<LevelStatsSignal>(this, &LevelManager::OnLevelStats);
}

// Mirrors OnEnable pair by pair; a subscription added there needs its counterpart here, or the bus
// would go on calling a disabled manager.
void LevelManager::OnDisable() {
    LevelManagerBase::OnDisable();
    if (!_signalBus) return;
    _signalBus->Unsubscribe<LevelLoadNextSignal>(this, &LevelManager::LoadNext);
    _signalBus->Unsubscribe<LevelLoadSameSignal>(this, &LevelManager::LoadSame);
    _signalBus->Unsubscribe<ShopItemUnlockSignal>(this, &LevelManager::OnShopUnlock);
    _signalBus->Unsubscribe<RewardItemClaimSignal>(this, &LevelManager::OnRewardClaim);
    _signalBus->Unsubscribe<LevelStatsSignal>(this, &LevelManager::OnLevelStats);
}

void LevelManager::Start() {
    LevelManagerBase::Start();
    // The flag lives on the global GameManager, so a scene reload, which brings a new
    // LevelManager, does not initialise analytics again. It is set even when there is no analytics
    // manager to initialise.
    if (_gameManager && !_gameManager->AnalyticsInitialized()) {
        if (_analyticsManager) _analyticsManager->Initialize();
        _gameManager->SetAnalyticsInitialized(true);
    }
    if (_gameSettings && _gameSettings->visualSettings.loadUI) LoadGameUI();
    // The start is delayed by a tenth of a second rather than fired here, inside this object's own
    // Start.
    if (autoStart) Invoke("Sim_LevelStart", 0.1f, [this] { Sim_LevelStart(); });
    if (_storageManager) _storageManager->SetCurrentEntity(0);
    // Fired after the interface canvas has been copied in; sent any earlier, it would go out
    // before that canvas exists. It carries no amount here.
    if (_signalBus) _signalBus->Fire(CurrencyUpdateSignal{});
}

void LevelManager::Update() {
    LevelManagerBase::Update();
    timeScaleCurrent = Engine::Time::timeScale();
}

void LevelManager::LevelStart() {
    LevelManagerBase::LevelStart();
    // Remembers the number the level was started with. The complete and fail reports use it, so
    // they name the same level as the start report even if the stored number has moved on; without
    // a storage it is 0.
    _runningLevel = _storageManager ? _storageManager->CurrentLevel() : 0;
    if (_analyticsManager) _analyticsManager->LevelStarted(_runningLevel);
}

void LevelManager::LevelComplete() {
    LevelManagerBase::LevelComplete();
    // The score is read when the level ends, after the base class has handled the completion.
    // Without a storage the report carries 0.
    if (_analyticsManager)
        _analyticsManager->LevelComplete(_runningLevel,
                                         _storageManager ? _storageManager->CurrentScore() : 0);
}

void LevelManager::LevelFail() {
    LevelManagerBase::LevelFail();
    if (_analyticsManager)
        _analyticsManager->LevelFail(_runningLevel, _storageManager ? _storageManager->CurrentScore() : 0);
}

void LevelManager::LoadNext() {
    if (!_generalSettings || !_storageManager) return;
    // LevelLoader::LevelComplete takes over in this mode and raises the level itself; going on
    // here would raise it a second time.
    if (_generalSettings->levelSettings.levelLoadType == LevelSettings::LevelLoadType::SequenceThenRandom)
        return;
    // Stored before the reload, because the scene that comes back is the same one and only the
    // stored number tells it which level to play.
    _storageManager->SetCurrentLevel(StorageManager::NextLevel(_storageManager->CurrentLevel()));
    auto& scenes = world().GetSubsystem<Engine::SceneManager>();
    std::string active = scenes.GetActiveScene().name();
    LoadSceneAgain(scenes, active);
}

void LevelManager::LoadSame() {
    // Searched for on each request, as the loader belongs to the global part and not to this
    // scene. Both load types restart this way, and the level number stays as it is.
    LevelLoader* loader = FindLive<LevelLoader>(world());
    if (!loader) {
        Engine::Log::Error("LevelManager: no LevelLoader is alive, so the level cannot be reloaded");
        return;
    }
    loader->LoadLevel(world().GetSubsystem<Engine::SceneManager>().GetActiveScene().name());
}

// Sends one event per counter, with the counter as its value. The keys are what the reports are
// told apart by, so renaming one starts a new series.
void LevelManager::OnLevelStats(const LevelStatsSignal& s) {
    if (!_analyticsManager) return;
    _analyticsManager->CustomEvent("Stats:Kill:Total", s.TotalKillCounter);
    _analyticsManager->CustomEvent("Stats:Kill:Bounce", s.BounceKillCounter);
    _analyticsManager->CustomEvent("Stats:Kill:Combo", s.ComboKillCounter);
    _analyticsManager->CustomEvent("Stats:Kill:Perfect", s.PerfectKillCounter);
    _analyticsManager->CustomEvent("Stats:Disc:Used", s.DiscCounter);
}

void LevelManager::OnShopUnlock(const ShopItemUnlockSignal& s) {
    // Type 1 with item 4 is sent as "Skin:Disc:Buy" with the value 4. An unknown type is still
    // reported, under "Undefined".
    if (_analyticsManager)
        _analyticsManager->CustomEvent(std::string("Skin:") + SkinTypeWord(s.TypeId) + ":Buy", s.ItemId);
}

// Same key scheme as the purchase: type 0 with item 3 gives "Skin:Hand:RewardClaimed" with the
// value 3.
void LevelManager::OnRewardClaim(const RewardItemClaimSignal& s) {
    if (_analyticsManager)
        _analyticsManager->CustomEvent(std::string("Skin:") + SkinTypeWord(s.TypeId) + ":RewardClaimed",
                                       s.ItemId);
}

bool LevelManager::IsPointerOverUIObject() const {
    // The interface system is the world's; asking for it creates it when no screen has yet.
    return world().GetSubsystem<Engine::UI::UISystem>().IsPointerOverUIObject();
}

// Passes the increment on as it is, with no clamping or summing; keeping a total is left to the
// listeners.
void LevelManager::UpdateProgress(float increment) {
    if (_signalBus) _signalBus->Fire(ProgressUpdateSignal{increment});
}

void LevelManager::LoadGameUI() {
    // A level without a template simply gets no canvas, even when the settings ask for the
    // interface.
    if (!masterCanvas) return;
    world().Instantiate(*masterCanvas);
}

void LevelManager::Sim_LevelStart() {
    if (_signalBus) _signalBus->Fire(LevelStartSignal{});
}
// Fires the signal instead of calling LevelComplete() directly, so other subscribers hear it just
// as they would in play.
void LevelManager::Sim_LevelComplete() {
    if (_signalBus) _signalBus->Fire(LevelCompleteSignal{});
}
void LevelManager::Sim_LevelFail() {
    if (_signalBus) _signalBus->Fire(LevelFailSignal{});
}
// Takes the same route as a real request, so the load type decides whether this class or
// LevelLoader answers.
void LevelManager::Sim_LoadNextLevel() {
    if (_signalBus) _signalBus->Fire(LevelLoadNextSignal{});
}

// Changes the stored score only and sends no signal from here; a negative increment lowers it.
void LevelManager::Sim_IncreaseScore(int increment) {
    if (_storageManager) _storageManager->SetCurrentScore(_storageManager->CurrentScore() + increment);
}

// Shows a fixed "+1" at the given place; the stored score is not touched.
void LevelManager::Sim_PopupScore(const Engine::Vector3& worldPosition) {
    GamePopupSignal s;
    s.WorldPosition = worldPosition;
    s.Message = "+1";
    s.TextColor = Engine::Color{1, 1, 1, 1};
    if (_signalBus) _signalBus->Fire(s);
}

// The 10 travels in the popup signal alone; this method adds nothing to the stored currency.
void LevelManager::Sim_PopupAddCurrency(const Engine::Vector3& worldPosition) {
    CurrencyAddPopupSignal s;
    s.WorldPosition = worldPosition;
    s.CurrencyValue = 10;
    if (_signalBus) _signalBus->Fire(s);
}

void LevelManager::Sim_GameMessage() {
    GameMessageSignal s;
    s.Message = "Well Played!";
    s.TextColor = Engine::Color{1, 1, 1, 1};
    if (_signalBus) _signalBus->Fire(s);
}

} // namespace Korvel
