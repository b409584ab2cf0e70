/*
 * Checks that the build number comes from the content folder's resource, and that without one a
 * blank shared instance is made with a log message but no error.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentCache.h"
#include "engine/core/Log.h"
#include "game/flow/BuildNumberContainer.h"
#include "support/TestWorld.h"

namespace {

using Quillon::Lite::BuildNumberContainer;

TEST(BuildNumber, ComesFromTheBuildsResourceOrIsABlankInstanceWhenTheBuildHasNone) {
    struct Case {
        bool shipped;
        int number;
        bool logged;
    };
    for (Case c : {Case{true, 1, false}, Case{false, 0, true}}) {
        SCOPED_TRACE(c.shipped ? "shipped content" : "no asset");
        TestWorld tw;
        TempDir empty;
        if (!c.shipped) tw.world().GetSubsystem<Engine::ContentCache>().SetRoot(empty.path());
        // The instance is shared beyond one world, so the first case's would otherwise be handed
        // to the second.
        BuildNumberContainer::ResetInstance();
        auto first = BuildNumberContainer::Instance();
        EXPECT_EQ(first->BuildNumber(), c.number);
        EXPECT_EQ(BuildNumberContainer::Instance(), first) << "one shared instance";
        EXPECT_EQ(
            Engine::Log::Contains("QUILLON LITE: There's no build number container. Creating a new one."),
            c.logged);
        EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u);
    }
    // Leaves no blank instance behind for later tests.
    BuildNumberContainer::ResetInstance();
}

} // namespace
