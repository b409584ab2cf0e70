#pragma once
// Global and level containers for the camera and body tests, with a temporary data folder.
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/Installers.h"
#include "support/TestWorld.h"

namespace PlayerTest {

struct LevelScene {
    Engine::Container global{nullptr, "global"};
    Engine::Container level{&global, "level"};
    TempDir data;
    TestWorld tw;
    Korvel::GameInstaller gameInstaller;
    Korvel::LevelInstaller levelInstaller;
    Engine::SignalBus* bus = nullptr;

    LevelScene() {
        Engine::DataFolder::Set(data.path());
        gameInstaller.InstallBindings(global);
        global.Build();
        levelInstaller.InstallBindings(level);
        level.Build();
        level.Attach(tw.scene());
        bus = level.Bus();
    }
};

} // namespace PlayerTest
