// The enemy set-up commands of discrail-author on scene files: the check names what a character
// lacks and writes nothing; the reference and tag commands fill a model in, and run again they
// change nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/path/LevelAuthoring.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel::PathCreator;

// Reads the whole file as it is, whitespace included, so it can be compared with the text that was
// written. A file that cannot be opened gives an empty string.
std::string Slurp(const std::string& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The members must stay in this order, because path is built from dir. The directory belongs to
// the object, so several runs on one SceneFile see each other's changes.
struct SceneFile {
    TempDir dir;
    std::string path = dir.File("encounter.json");
    // The temporary stream closes at the end of this statement, so the text is fully on disk
    // before Run opens the file.
    explicit SceneFile(const std::string& text) { std::ofstream(path) << text; }
    AuthorResult Run(std::vector<std::string> commands) {
        AuthorOptions o;
        o.file = path;
        o.commands = std::move(commands);
        // Scenes may name shipped prefabs by relative path, and those are looked up under this
        // folder.
        o.contentRoot = std::string(DISCRAIL_SOURCE_DIR) + "/content";
        return RunLevelAuthoring(o);
    }
};

// The order of the model's components matters: the tests read EnemyCharacter at index 0,
// EnemyColors at 1, EnemyReactionFace at 2 and RagdollHolder at 3. None has an id or fields yet.
const char* kBareModel = R"({"objects": [
  {"name": "Enemy", "components": [{"type": "EnemyStatic"}, {"type": "EnemyStats"}, {"type": "EnemySlice"}],
   "children": [{"name": "Model", "components": [
     {"type": "EnemyCharacter"}, {"type": "EnemyColors"}, {"type": "EnemyReactionFace"}, {"type": "RagdollHolder"}]}]}
]})";

TEST(EnemyAuthoring, TheCheckNamesWhatAModelLacksAndWritesNothing) {
    SceneFile f(kBareModel);
    auto r = f.Run({"enemy-check"});
    ASSERT_EQ(r.status, AuthorResult::Status::Error);
    EXPECT_NE(r.message.find("'Model' lacks"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("RagdollSetter"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("a character slicer"), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find("EnemyColors"), std::string::npos) << "it has its colours: " << r.message;
    // The comparison is exact, so even a mere reformatting of the file would fail.
    EXPECT_EQ(Slurp(f.path), kBareModel);
}

TEST(EnemyAuthoring, ReferencesAndTagAreFilledInOnceAndAShippedEnemyPassesTheCheck) {
    SceneFile f(kBareModel);
    auto r = f.Run({"enemy-get-references", "enemy-update-references"});
    ASSERT_EQ(r.status, AuthorResult::Status::Written) << r.message;
    auto doc = nlohmann::json::parse(Slurp(f.path));
    const auto& model = doc["objects"][0]["children"][0];
    EXPECT_EQ(model["tag"], "Enemy");
    const auto& fields = model["components"][0]["fields"];
    // The source text has no ids, so the commands must both give the components ids and store
    // those ids in the character's fields.
    EXPECT_EQ(fields["enemyColors"], model["components"][1]["id"]);
    EXPECT_EQ(fields["enemyReactionFace"], model["components"][2]["id"]);
    EXPECT_EQ(fields["ragdollHolder"], model["components"][3]["id"]);
    EXPECT_EQ(f.Run({"enemy-get-references", "enemy-update-references"}).status,
              AuthorResult::Status::Unchanged);

    SceneFile shipped(R"({"objects": [{"name": "Trigger", "components": [{"type": "EnemiesTrigger"}],
      "children": [{"prefab": "prefabs/enemies/Runner.json"}, {"prefab": "prefabs/enemies/Shooter.json"}]}]})");
    auto check = shipped.Run({"enemy-check"});
    EXPECT_NE(check.status, AuthorResult::Status::Error) << check.message;
    // This file has just gone through the other commands without an error, so the error here
    // concerns the command itself.
    EXPECT_EQ(f.Run({"enemy-sharpen"}).status, AuthorResult::Status::Error);
}

} // namespace
