#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LoadUI.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel;

// The shipped game, headless at the app's frame step: the splash, the main scene with the
// publisher SDK's start-up, then level 1; key E then moves on to level 2 and stores it.
TEST(BootScenario, BootsThroughSplashAndMainIntoLevelOneAndKeyEMovesToLevelTwo) {
    TempDir data;
    Engine::DataFolder::Set(data.path());
    TestWorld tw(1.0f / 45.0f);
    auto& scenes = tw.world().GetSubsystem<Engine::SceneManager>();
    auto& game = tw.world().GetSubsystem<GameRoot>();
    game.Boot();
    EXPECT_EQ(scenes.GetActiveScene().name(), "Boot");

    bool sawMain = false;
    for (int frame = 0; frame < 600; ++frame) {
        tw.Step();
        sawMain = sawMain || scenes.GetActiveScene().name() == "Main";
    }
    EXPECT_TRUE(sawMain);
    ASSERT_EQ(scenes.GetActiveScene().name(), "1");
    EXPECT_NE(scenes.GetActiveScene().FindObjectOfType<LevelManager>(), nullptr);
    EXPECT_TRUE(Engine::Log::Contains("Orrin SDK ready, initializing game"));
    EXPECT_TRUE(Engine::Log::Contains("GameManager: Level Loaded"));
    EXPECT_FALSE(game.loadUI()->canvas->blocksRaycasts) << "the loading screen is out of the way";
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u);

    // What the data folder holds, read by a second connection as a restarted game would.
    auto stored = [&] {
        Engine::PrefsStore fresh(std::filesystem::path(data.path()) / Engine::Prefs::kFileName);
        return fresh.HasKey("LEVELKEY") ? fresh.GetInt("LEVELKEY") : -1;
    };
    EXPECT_EQ(stored(), 1);

    tw.PressKey(Engine::KeyCode::E);
    ASSERT_TRUE(tw.StepUntil([&] { return scenes.GetActiveScene().name() == "2"; }, 120));
    tw.Step(30);
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(game.levelContainerCount(), 1u) << "level 1's container went with its scene";
}

} // namespace
