#pragma once
// The installers: plain classes that fill a container with bindings and declare the signals their
// scope owns. GameInstaller fills the global container (the bus, the global settings, the progress
// store, the rating prompt, the level-flow and interface signals); AdsInstaller, GameExtraInstaller
// and ItemsInstaller add the global part's ads manager, level loader and item services;
// LevelInstaller fills each level scene's child container (the level's settings and services, the
// neighbours each component is handed, and the level signals, which go with it); UIInstaller
// serves an interface scene of its own. The framework's installer (save system, message broker,
// haptics) is Quillon::GameName::GameInstaller.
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

// An interface scene of its own (not part of a level): its UIUtils.
class UIInstaller {
public:
    void InstallBindings(Engine::Container& container);
};

class LevelInstaller {
public:
    GameConfig gameConfig;
    SkinConfig skinConfig;

    // Binds a new AnalyticsManager (injected when the container is built), the level's GameConfig
    // and SkinConfig, the scene's level services and every component's neighbours, then declares
    // the thirteen level signals (all optional).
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
