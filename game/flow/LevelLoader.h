#pragma once
// The global loader, one for the whole run. In the SequenceThenRandom mode the next-level request
// raises the stored level by one and loads its scene behind the loading screen: level n lives at
// build index n up to totalLevels, beyond that a random index from repeatFrom to totalLevels is
// drawn on every advance (the level number itself keeps rising). It also reloads a scene by name
// for the level restart, in both modes.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/di/SignalBus.h"
#include "game/flow/LoadUI.h"

namespace Engine {
class AsyncOperation;
}

namespace Korvel {

class StorageManager;
struct GameSettings;
struct GeneralSettings;
struct LevelLoadNextSignal;

class LevelLoader : public Engine::Component {
    DR_COMPONENT(LevelLoader)
public:
    void Inject(Engine::Injector& injector) override;
    void Construct(GameSettings* gameSettings, Engine::SignalBus* signalBus, StorageManager* storageManager,
                   GeneralSettings* generalSettings);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void LevelComplete(const LevelLoadNextSignal&);
    void LoadNextLevel(int levelToLoad);
    int GetRefinedLevelToLoad(int levelToLoad) const;
    int GetSceneIndexToLoad() const { return GetRefinedLevelToLoad(m_currentLevel); }
    void LoadLevel(const std::string& sceneName);

    // The load started last, for whoever wants to watch it.
    const std::shared_ptr<Engine::AsyncOperation>& lastLoad() const { return _lastLoad; }

private:
    void ShowLoading(std::shared_ptr<Engine::AsyncOperation> load);

    Engine::Ref<LoadUI> _loadUI;
    GameSettings* _gameSettings = nullptr;
    GeneralSettings* _generalSettings = nullptr;
    Engine::SignalBus* m_signalBus = nullptr;
    StorageManager* m_storageManager = nullptr;
    int m_currentLevel = 0;
    std::shared_ptr<Engine::AsyncOperation> _lastLoad;
};

} // namespace Korvel
