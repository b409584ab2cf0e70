#pragma once
// The installers: plain classes that fill a container with bindings and declare the signals their
// scope owns. GameInstaller fills the global container (the bus, the global settings, the progress
// store, the level-flow and interface signals); LevelInstaller fills each level scene's child
// container (the level's settings and the level signals, which go with it); ItemsInstaller
// binds the item storage and catalogue and declares the item signal. Services of other subsystems are bound
// here as they are built.
#include <cstdint>

#include "game/enemies/SkinConfig.h"
#include "game/flow/GameConfig.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GeneralSettings.h"

namespace Engine {
class Container;
class SignalBus;
} // namespace Engine

namespace Korvel {

class StorageManager;

class GameInstaller {
public:
    GameSettings gameSettings;
    GeneralSettings generalSettings;

    // Installs the bus, binds the settings, a new StorageManager (injected when the container is
    // built) and the global part's GameManager, then declares the global signals.
    void InstallBindings(Engine::Container& container);
    static void DeclareSignals(Engine::SignalBus& bus);
};

// The ads manager, found among the global part's objects.
class AdsInstaller {
public:
    void InstallBindings(Engine::Container& container);
};

// The global loader, found among the global part's objects.
class GameExtraInstaller {
public:
    void InstallBindings(Engine::Container& container);
};

class UIInstaller {
public:
    void InstallBindings(Engine::Container&) {}
};

class LevelInstaller {
public:
    GameConfig gameConfig;
    SkinConfig skinConfig;

    // Binds a new AnalyticsManager (injected when the container is built), the level's GameConfig
    // and the scene's LevelManager, then declares the thirteen level signals (all optional).
    void InstallBindings(Engine::Container& container);
    static void DeclareSignals(Engine::SignalBus& bus);
    static void BindEnemyNeighbours(Engine::Container& container);
};

namespace Items {

class ItemsInstaller {
public:
    class ItemSignals {
    public:
        struct ActiveItemChanged {
            int32_t TypeId = 0;
            int32_t ItemId = 0;
        };
    };

    void InstallBindings(Engine::Container& container);
    static void DeclareSignals(Engine::SignalBus& bus);
};

} // namespace Items
} // namespace Korvel
