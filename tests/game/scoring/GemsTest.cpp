/*
 * Runs the trail generator's authoring commands on JSON level files in a temporary folder and
 * wakes a gems controller on live objects. The first test reads back the points that
 * gems-init-default stored in the file, plain and mirrored. The second drives one level.json
 * through write, run and read steps; the file is the only state they share, so their order
 * matters. The last one builds a small level by hand and looks at which objects are active.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/path/LevelAuthoring.h"
#include "game/scoring/StarsAndGems.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel;

// A trail generator at (1, 0, 2): five gems a quarter apart along z, pushed out in x by a curve
// that rises from 0 to 1.
constexpr const char* kTrail = R"({"objects": [
  {"name": "Trail", "transform": {"position": [1, 0, 2]}, "components": [{"type": "GemGenerator", "fields": {
    "numCurrency": 4, "zSpread": 8, "xSpreadFactor": 2, "mirror": MIRROR, "separation": 3,
    "curve": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}}]}]})";

// Fills the MIRROR word of the template with a bare JSON boolean, runs the command and returns the
// _points it wrote. The second run has to report Unchanged, so each call also checks that the
// command is stable on its own output.
std::vector<std::array<float, 3>> Points(bool mirror) {
    TempDir dir;
    std::string text = kTrail;
    text.replace(text.find("MIRROR"), 6, mirror ? "true" : "false");
    std::string path = dir.File("trail.json");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // command opens the file.
    std::ofstream(path) << text;
    PathCreator::AuthorOptions o;
    o.file = path;
    o.contentRoot = dir.path();
    o.commands = {"gems-init-default"};
    auto r = PathCreator::RunLevelAuthoring(o);
    EXPECT_EQ(r.status, PathCreator::AuthorResult::Status::Written) << r.message;
    EXPECT_EQ(PathCreator::RunLevelAuthoring(o).status, PathCreator::AuthorResult::Status::Unchanged);
    std::ifstream in(path);
    auto doc = nlohmann::json::parse(in);
    return doc["objects"][0]["components"][0]["fields"]["_points"].get<std::vector<std::array<float, 3>>>();
}

TEST(GemGenerator, TheAuthoringCommandLaysTheTrailAlongTheCurveAndMirrorsIt) {
    auto plain = Points(false);
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_FLOAT_EQ(plain[0][0], 1);
    EXPECT_FLOAT_EQ(plain[0][2], 2);
    // Point 2 of 0..4 lies at 2/4 = 0.5 of the trail, where the curve gives 0.5: x = 1 + 0.5 * 2 =
    // 2 and z = 2 + 0.5 * 8 = 6. The generator's own position is part of the stored points.
    EXPECT_FLOAT_EQ(plain[2][0], 1 + 0.5f * 2);
    EXPECT_FLOAT_EQ(plain[2][2], 2 + 4);
    EXPECT_FLOAT_EQ(plain[4][0], 1 + 2);
    EXPECT_FLOAT_EQ(plain[4][2], 2 + 8);

    auto both = Points(true);
    ASSERT_EQ(both.size(), 10u);
    for (size_t i = 0; i < 5; ++i) {
        // Taking away the generator's x of 1 leaves the sideways offset, which must be equal and
        // opposite in point i and its twin at 5 + i.
        EXPECT_FLOAT_EQ(both[i][0] - 1, -(both[5 + i][0] - 1))
            << "the second trail mirrors the first about x";
        EXPECT_FLOAT_EQ(both[i][2], both[5 + i][2]);
    }
    // Separation counts only when mirrored: the curve is 0 at the start, so the pair stands at 1 +
    // 3 = 4 and 1 - 3 = -2, while the plain trail starts at x = 1.
    EXPECT_FLOAT_EQ(both[0][0], 1 + 3);
}

// gems-generate puts a coin on every trail point, in place of the coins of an earlier run, so a
// rerun changes nothing and a changed count leaves no stray coin; without a coin template it
// refuses and writes nothing.
TEST(GemGenerator, TheGenerateCommandPutsOneCoinOnEveryPointAndARerunChangesNothing) {
    TempDir dir;
    std::ofstream(dir.File("Gem.json")) << R"({"name": "Gem", "tag": "Collectible", "components": [
        {"type": "CurrencyTag"}]})";
    // Writes the whole file anew, so any coins of an earlier run are gone after it.
    auto scene = [&](int count, bool withPrefab) {
        std::string prefab = withPrefab ? R"(, "currencyPrefab": {"prefab": "Gem"})" : "";
        std::ofstream(dir.File("level.json"))
            << R"({"objects": [{"name": "Trail", "transform": {"position": [0, 1, 10]}, "components": [
               {"type": "GemGenerator", "fields": {"numCurrency": )"
            << count << R"(, "zSpread": 6, "xSpreadFactor": 0)" << prefab << "}}]}]}";
    };
    auto run = [&] {
        PathCreator::AuthorOptions o;
        o.file = dir.File("level.json");
        o.contentRoot = dir.path();
        o.commands = {"gems-generate"};
        return PathCreator::RunLevelAuthoring(o);
    };
    // A level without a children key yields an empty list instead of an error.
    auto coins = [&] {
        std::ifstream in(dir.File("level.json"));
        auto doc = nlohmann::json::parse(in);
        std::vector<nlohmann::json> out;
        for (auto& child : doc["objects"][0].value("children", nlohmann::json::array()))
            out.push_back(child);
        return out;
    };
    scene(3, true);
    ASSERT_EQ(run().status, PathCreator::AuthorResult::Status::Written);
    auto first = coins();
    ASSERT_EQ(first.size(), 4u) << "numCurrency + 1 points";
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i]["tag"], "Collectible");
        auto at = first[i]["transform"]["position"];
        // Coin positions are relative to the trail object: it stands at y 1, z 10, yet the coins
        // start at 0. The step is 6 / 3 = 2, giving z = 0, 2, 4, 6.
        EXPECT_FLOAT_EQ(at[2].get<float>(), 2.0f * static_cast<float>(i))
            << "two metres apart along the trail";
        EXPECT_FLOAT_EQ(at[1].get<float>(), 0.0f);
    }
    EXPECT_EQ(run().status, PathCreator::AuthorResult::Status::Unchanged);

    // Fewer coins asked for: the earlier ones go, none is left behind.
    std::ifstream in(dir.File("level.json"));
    // Edits the generated file in place instead of calling scene, because the four coins must
    // still be there for the next run to remove.
    auto doc = nlohmann::json::parse(in);
    doc["objects"][0]["components"][0]["fields"]["numCurrency"] = 1;
    std::ofstream(dir.File("level.json")) << doc.dump();
    ASSERT_EQ(run().status, PathCreator::AuthorResult::Status::Written);
    EXPECT_EQ(coins().size(), 2u);

    scene(3, false);
    auto refused = run();
    EXPECT_EQ(refused.status, PathCreator::AuthorResult::Status::Error);
    EXPECT_NE(refused.message.find("has no currencyPrefab"), std::string::npos) << refused.message;
}

TEST(GemsController, SwitchedOffGemsPresentAtWakeAreHiddenAndLaterOnesStay) {
    for (bool use : {true, false}) {
        TestWorld tw;
        Engine::GameObject* level = tw.Create("Level");
        // Kept inactive until the flag is set and the gem exists, since the controller looks for
        // gems at the moment it wakes.
        level->SetActive(false);
        auto* controller = level->AddComponent<GemsController>();
        controller->useGems = use;
        Engine::GameObject* gem = tw.Create("Gem", &level->transform());
        gem->AddComponent<CurrencyTag>();
        Engine::GameObject* plain = tw.Create("Rock", &level->transform());
        level->SetActive(true);
        EXPECT_EQ(gem->activeSelf(), use);
        EXPECT_TRUE(plain->activeSelf());
        // Created after the wake, so it stays active even with gems off; the step gives the
        // controller a frame in which it could wrongly hide it.
        Engine::GameObject* later = tw.Create("Later Gem", &level->transform());
        later->AddComponent<CurrencyTag>();
        tw.Step();
        EXPECT_TRUE(later->activeSelf());
    }
}

} // namespace
