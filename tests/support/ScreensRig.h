#pragma once
// The level's side of the bus for screen and score tests: both signal catalogues declared on one
// bus, the real progress store in a temporary data folder, and helpers to build components the
// way the container does (services first, then the object wakes).
#include <functional>
#include <memory>

#include "engine/core/Prefs.h"
#include "engine/di/SignalBus.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameConfig.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GeneralSettings.h"
#include "game/flow/Installers.h"
#include "game/persistence/StorageManager.h"
#include "support/TestWorld.h"

namespace ScreensTest {

struct ScreensRig {
    ScreensRig() {
        Engine::Prefs::Close();
        Engine::DataFolder::Set(dir.path());
        Engine::Screen::SetSize(1080, 1920);
        Korvel::GameInstaller::DeclareSignals(bus);
        Korvel::LevelInstaller::DeclareSignals(bus);
        storage.SetSignalBus(&bus);
        canvas = tw.Create("Canvas");
        canvas->AddComponent<Engine::UI::Canvas>();
    }
    ~ScreensRig() {
        bus.UnsubscribeAll(this);
        Engine::Prefs::Close();
    }

    // Counts the signal from now on.
    template <typename S>
    std::shared_ptr<int> Count() {
        auto n = std::make_shared<int>(0);
        bus.Subscribe<S>(this, std::function<void(const S&)>([n](const S&) { ++*n; }));
        return n;
    }

    // An inactive interface object under the canvas (or `parent`); activate it once built.
    Engine::GameObject* Element(const char* name, Engine::GameObject* parent = nullptr) {
        Engine::GameObject* go = tw.Create(name, &(parent ? parent : canvas)->transform());
        Engine::UI::RequireRect(*go);
        return go;
    }

    TempDir dir;
    TestWorld tw;
    Engine::SignalBus bus;
    Korvel::StorageManager storage;
    Korvel::GameSettings gameSettings;
    Korvel::GeneralSettings generalSettings;
    Korvel::GameConfig gameConfig;
    Engine::GameObject* canvas = nullptr;
};

} // namespace ScreensTest
