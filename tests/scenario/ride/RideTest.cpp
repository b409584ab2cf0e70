#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/DataFolder.h"
#include "game/flow/LevelScenePlay.h"
#include "game/path/LevelAuthoring.h"
#include "game/path/Path.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

const std::string kLevels = std::string(DISCRAIL_SOURCE_DIR) + "/content/scenes/levels/";
const std::string kTrack = "scenes/test/track.json";

// The test track is ridden from its first tap to its end: the rider stops at every block's trigger,
// its empty encounter completes, and the end of the track, over rises, side steps and banked
// blocks, completes the level.
TEST(Tracks, TheTestTrackIsRiddenToTheEndAndCompletes) {
    TempDir data;
    DataFolder::Set(data.path());
    World world;
    auto r = Korvel::PlayLevelScene(world, kTrack, 45 * 60, 1.0f / 45.0f);
    EXPECT_EQ(r.outcome, Korvel::LevelPlayResult::Outcome::Complete) << r.error;
    EXPECT_GT(r.progress, 0.95f);
    EXPECT_LT(r.progress, 1.0f);
    auto* path = world.ActiveScene().FindObjectOfType<Korvel::PathCreator::Path>(true);
    ASSERT_NE(path, nullptr);
    EXPECT_FALSE(path->Positions().empty());
}

// The scene files hold exactly what the authoring commands produce from them: the test track from
// its blocks up, the shipped levels (whose encounters the block layout would clear) from their
// connectors and sampled path.
TEST(Tracks, AuthoringCommandsLeaveTheSceneFilesUnchanged) {
    std::vector<std::pair<std::string, std::vector<std::string>>> files = {
        {std::string(DISCRAIL_SOURCE_DIR) + "/content/" + kTrack,
         {"default-setup", "generate-connectors", "create-path"}}};
    for (int level : {1, 20}) // the first and the last; the level generator checks every one it writes
        files.push_back({kLevels + std::to_string(level) + ".json", {"generate-connectors", "create-path"}});
    for (auto& [file, commands] : files) {
        Korvel::PathCreator::AuthorOptions o;
        o.file = file;
        o.commands = commands;
        o.check = true;
        auto r = Korvel::PathCreator::RunLevelAuthoring(o);
        EXPECT_EQ(r.status, Korvel::PathCreator::AuthorResult::Status::Unchanged)
            << o.file << " " << r.message;
    }
}

} // namespace
