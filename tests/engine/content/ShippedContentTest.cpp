#include <gtest/gtest.h>

#include "engine/content/SceneManager.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;

// The build list the game ships: the boot scene, levels "1".."N" at their own index, then the main
// scene and "UI". Every scene in it loads.
TEST(ShippedContent, TheBuildListHasTheGamesShapeAndEverySceneLoads) {
    ::Test::TestWorld tw;
    auto& scenes = tw.world().GetSubsystem<SceneManager>();
    const BuildList* list = scenes.buildList();
    ASSERT_NE(list, nullptr);
    const auto& s = list->scenes;
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s.front().name, "Boot");
    size_t levels = s.size() - 3;
    for (size_t i = 1; i <= levels; ++i)
        EXPECT_EQ(s[i].name, std::to_string(i));
    EXPECT_EQ(s[levels + 1].name, "Main");
    EXPECT_EQ(s[levels + 2].name, "UI");
    for (int i = 0; i < static_cast<int>(s.size()); ++i) {
        Scene* loaded = scenes.LoadScene(i);
        ASSERT_NE(loaded, nullptr) << scenes.lastError().Message();
        EXPECT_GT(loaded->GetRootGameObjects().size(), 0u) << s[static_cast<size_t>(i)].path;
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

} // namespace
