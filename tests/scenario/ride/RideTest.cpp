#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/DataFolder.h"
#include "game/flow/LevelScenePlay.h"
#include "game/path/LevelAuthoring.h"
#include "game/path/Path.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

const std::string kLevels = std::string(DISCRAIL_SOURCE_DIR) + "/content/scenes/levels/";

// Each shipped level is ridden from its first tap to its end: the rider stops at every block's
// trigger, its empty encounter completes, and the end of the track completes the level.
TEST(ShippedTracks, EveryLevelIsRiddenToTheEndAndCompletes) {
    for (const char* level : {"1", "2", "3"}) {
        TempDir data;
        DataFolder::Set(data.path());
        World world;
        auto r = Korvel::PlayLevelScene(world, level, 45 * 60, 1.0f / 45.0f);
        EXPECT_EQ(r.outcome, Korvel::LevelPlayResult::Outcome::Complete)
            << "level " << level << ": " << r.error;
        EXPECT_GT(r.progress, 0.95f) << level;
        EXPECT_LT(r.progress, 1.0f) << level;
        auto* path = world.ActiveScene().FindObjectOfType<Korvel::PathCreator::Path>(true);
        ASSERT_NE(path, nullptr);
        EXPECT_FALSE(path->Positions().empty());
    }
}

// The level files hold exactly what the authoring commands produce from them.
TEST(ShippedTracks, AuthoringCommandsLeaveTheLevelFilesUnchanged) {
    for (const char* level : {"1", "2", "3"}) {
        Korvel::PathCreator::AuthorOptions o;
        o.file = kLevels + level + ".json";
        o.commands = {"default-setup", "generate-connectors", "create-path"};
        o.check = true;
        auto r = Korvel::PathCreator::RunLevelAuthoring(o);
        EXPECT_EQ(r.status, Korvel::PathCreator::AuthorResult::Status::Unchanged)
            << o.file << " " << r.message;
    }
}

} // namespace
