/*
 * Turns a request for the next level into a scene load shown behind the loading screen.
 * LevelLoadNextSignal reaches LevelComplete, which raises the stored level; LoadNextLevel then
 * maps that number to a build index and ShowLoading hands the running load to LoadUI. LoadLevel
 * enters the same path with a scene name, for restarts.
 */
#include "game/flow/LevelLoader.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/di/Container.h"
#include "game/flow/FindLive.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GeneralSettings.h"
#include "game/flow/LevelScenes.h"
#include "game/flow/LoadUI.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"

namespace Korvel {

using LoadType = LevelSettings::LevelLoadType;

REGISTER_COMPONENT(LevelLoader) {}

void LevelLoader::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<GameSettings>(), injector.Resolve<Engine::SignalBus>(),
              injector.Resolve<StorageManager>(), injector.Resolve<GeneralSettings>());
}

void LevelLoader::Construct(GameSettings* gameSettings, Engine::SignalBus* signalBus,
                            StorageManager* storageManager, GeneralSettings* generalSettings) {
    _gameSettings = gameSettings;
    m_signalBus = signalBus;
    m_storageManager = storageManager;
    _generalSettings = generalSettings;
}

// A snapshot taken at wake-up for GetSceneIndexToLoad; LevelComplete reads the storage itself.
void LevelLoader::Awake() {
    if (m_storageManager) m_currentLevel = m_storageManager->CurrentLevel();
}

void LevelLoader::Start() { _loadUI = FindLive<LoadUI>(world()); }

void LevelLoader::OnEnable() {
    if (m_signalBus) m_signalBus->Subscribe<LevelLoadNextSignal>(this, &LevelLoader::LevelComplete);
}

// Has to name the same signal and method as OnEnable, so that a disabled loader no longer answers.
void LevelLoader::OnDisable() {
    if (m_signalBus) m_signalBus->Unsubscribe<LevelLoadNextSignal>(this, &LevelLoader::LevelComplete);
}

void LevelLoader::LevelComplete(const LevelLoadNextSignal&) {
    if (!_generalSettings || !m_storageManager) return;
    // LevelManager::LoadNext hears the same signal and serves LoopMain. The two checks are
    // opposites, so the level is raised once per request; changing one alone would raise it twice
    // or not at all.
    if (_generalSettings->levelSettings.levelLoadType == LoadType::LoopMain) return;
    m_storageManager->SetCurrentLevel(StorageManager::NextLevel(m_storageManager->CurrentLevel()));
    LoadNextLevel(m_storageManager->CurrentLevel());
}

void LevelLoader::LoadNextLevel(int levelToLoad) {
    Engine::Log::Info("LoadNextLevel");
    int index = GetRefinedLevelToLoad(levelToLoad);
    if (!_generalSettings || _generalSettings->levelSettings.levelLoadType != LoadType::SequenceThenRandom)
        return;
    ShowLoading(
        world().GetSubsystem<Engine::SceneManager>().LoadSceneAsync(index, Engine::LoadSceneMode::Single));
}

int LevelLoader::GetRefinedLevelToLoad(int levelToLoad) const {
    if (!_generalSettings) return levelToLoad;
    const LevelSettings& s = _generalSettings->levelSettings;
    // The settings may promise more levels than the build ships, or a repeat range that starts at
    // the boot scene: both fold into the level scenes that exist.
    int total = s.totalLevels;
    int count = LevelSceneCount(world().GetSubsystem<Engine::SceneManager>());
    // A count of 0 leaves the setting as it is. With 12 level scenes, a totalLevels of 20 or of 0
    // becomes 12.
    if (count > 0 && (total > count || total < 1)) total = count;
    if (total < 1) return levelToLoad;
    // With total 10 and repeatFrom 4, level 12 draws from 4 to 10; the + 1 keeps the last level in
    // the draw. A repeatFrom of 0 is raised to 1, which keeps the boot scene out.
    if (levelToLoad > total) return Engine::Random::Range(std::clamp(s.repeatFrom, 1, total), total + 1);
    return std::max(levelToLoad, 1);
}

void LevelLoader::LoadLevel(const std::string& sceneName) {
    // A test level played from its own file restarts from that file.
    ShowLoading(LoadSceneAgainAsync(world().GetSubsystem<Engine::SceneManager>(), sceneName));
}

void LevelLoader::ShowLoading(std::shared_ptr<Engine::AsyncOperation> load) {
    // Copied before the move below empties the parameter.
    _lastLoad = load;
    // Found at start; looked for again in case the loader was asked before its first frame.
    if (!_loadUI) _loadUI = FindLive<LoadUI>(world());
    // Without a loading screen the load still runs and can be watched through lastLoad.
    if (_loadUI) _loadUI->Show(std::move(load));
}

} // namespace Korvel
