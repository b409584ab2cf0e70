#pragma once
// The composition root. The global part is built once per run: the global container (the bus,
// the settings, StorageManager, the save system, the publisher SDK and the global objects found in
// it), then the objects that survive every load - GameManager, LevelLoader and the loading screen
// LoadUI - injected before any of them wakes. Every scene the scene manager creates is then given
// its container before its objects wake: a level scene (one holding a LevelManager, or named by
// its number, "1", "2", ...) a level container, child of the global one, filled by LevelInstaller
// with the GameConfig and SkinConfig the scene names (LevelConfigs) or the default assets, and
// the shared game feel (prefabs/flow/LevelFeedback) when the scene carries no FeedbackManager; an
// interface scene of its own (one holding UIUtils and no level) a child container filled by
// UIInstaller; any other scene the global container itself. A scene's container lives exactly as
// long as the scene: it is dropped after the scene has unloaded, so the scene's objects can still
// unsubscribe from its bus on the way out, and the global container forgets unloaded scenes too.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "game/enemies/SkinConfig.h"
#include "game/flow/GameConfig.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GeneralSettings.h"
#include "game/framework/GameNameInstaller.h"

namespace Korvel {

class GameManager;
class LevelLoader;
class LoadUI;
class StorageManager;

struct GameRootOptions {
    // Given records replace the settings assets of the content folder.
    std::optional<GameSettings> gameSettings;
    std::optional<GeneralSettings> generalSettings;
    // The defaults of level scenes that name no asset of their own.
    std::optional<GameConfig> gameConfig;
    std::optional<SkinConfig> skinConfig;
    // Folder of the settings assets, under the content folder.
    std::string settingsFolder = "settings";
};

class GameRoot final : public Engine::Subsystem {
public:
    explicit GameRoot(Engine::World& world);
    ~GameRoot() override;

    // Builds the global part; a second call only warns.
    void BuildGlobal(const GameRootOptions& options = {});
    // The global part, then the boot scene (build index 0).
    void Boot(const GameRootOptions& options = {});

    static bool IsLevelScene(const Engine::Scene& scene);
    // Holds the interface helper UIUtils and no level: the interface scene ("UI").
    static bool IsInterfaceScene(const Engine::Scene& scene);
    // The container the scene's objects are injected from (made here for a level scene).
    Engine::Container& AttachScene(Engine::Scene& scene);

    void OnEndOfFrame() override;

    bool built() const { return _built; }
    Engine::Container& global() { return _global; }
    Engine::SignalBus& bus();
    // The scene's level container; null for any other scene.
    Engine::Container* LevelContainer(const Engine::Scene& scene) const;
    // The interface scene's container; null for any other scene.
    Engine::Container* InterfaceContainer(const Engine::Scene& scene) const;
    // Level and interface containers kept (one per such scene still loaded).
    size_t levelContainerCount() const { return _levels.size(); }
    StorageManager* storageManager();
    GameManager* gameManager() const;
    LevelLoader* levelLoader() const;
    LoadUI* loadUI() const;
    const GameSettings& gameSettings() const { return _gameSettings; }
    const GeneralSettings& generalSettings() const { return _generalSettings; }
    // The defaults a level scene gets when it names no asset of its own.
    const GameConfig& gameConfig() const { return _gameConfig; }
    const SkinConfig& skinConfig() const { return _skinConfig; }
    // The framework's installer, kept for the run: the save system it made and the haptics
    // switch as stored when the game started.
    const Quillon::GameName::GameInstaller& frameworkInstaller() const { return _framework; }

private:
    struct LevelEntry {
        uint64_t handle;
        std::unique_ptr<Engine::Container> container;
        bool interface = false;
    };
    void LoadSettings(const GameRootOptions& options);
    void BuildLoadingScreen(Engine::Scene& scene);
    void DropUnloadedLevels();
    Engine::Container& AttachLevel(Engine::Scene& scene);
    Engine::Container& AttachInterface(Engine::Scene& scene);
    void AddLevelFeedback(Engine::Scene& scene);

    Engine::World& _world;
    Engine::Container _global{nullptr, "global"};
    std::map<const Engine::Scene*, LevelEntry> _levels;
    GameSettings _gameSettings;
    GeneralSettings _generalSettings;
    GameConfig _gameConfig;
    SkinConfig _skinConfig;
    Quillon::GameName::GameInstaller _framework;
    Engine::Ref<Engine::GameObject> _globalObject;
    Engine::Ref<LoadUI> _loadUI;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _built = false;
};

} // namespace Korvel
