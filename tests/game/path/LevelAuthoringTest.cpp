/*
 * Writes small level files to a temporary directory, runs authoring commands on them and reads the
 * result back as JSON or raw text. LevelFile owns the file and passes a command list to
 * RunLevelAuthoring, whose status and message tell whether the file was written, left as it was or
 * refused. After a refused run the file is compared with its earlier text, since such a run must
 * not touch it. TestTile gives the blocks a mesh of known depth, so sample counts can be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/content/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "game/path/LevelAuthoring.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Korvel::PathCreator;

namespace AuthoringTest {

// A floor tile of an authored length, made in Awake the way scene meshes are: onto the renderer
// the file already holds (once written back), else a new one.
class TestTile : public Component {
    DR_COMPONENT(TestTile)
public:
    float length = 20;
    void Awake() override {
        auto* r = gameObject().GetComponent<MeshRenderer>();
        if (!r) r = gameObject().AddComponent<MeshRenderer>();
        r->SetMesh(MeshBuilder::Box({4, 0.2f, length}));
        r->SetSharedMaterial(Material::Create());
    }
};
REGISTER_COMPONENT(TestTile) { fields.Add("length", &TestTile::length); }

} // namespace AuthoringTest

namespace {

// The first tile covers z 0 to 20. Block 2 starts at 25 and its tile, centred 12 further on with
// length 24, covers 25 to 49, which leaves a gap of 5 for a connector to bridge.
const char* kLevel = R"({"objects": [
  {"name": "Path", "components": [{"type": "Path", "fields": {"resolution": 10, "transitionHeight": 3}}],
   "children": [
    {"name": "Block 1", "components": [{"type": "Block"}, {"type": "LevelBlock"}],
     "children": [{"name": "Tile", "transform": {"position": [0, 0, 10]},
                   "components": [{"type": "TestTile", "fields": {"length": 20}}]}]},
    {"name": "Block 2", "transform": {"position": [0, 1, 25]},
     "components": [{"type": "Block"}, {"type": "LevelBlock"}],
     "children": [{"name": "Tile", "transform": {"position": [0, 0, 12]},
                   "components": [{"type": "TestTile", "fields": {"length": 24}}]}]}
   ]}
]})";

// Stream buffer iterators keep whitespace, so comparisons are of the exact text. A file that can't
// be opened gives an empty string.
std::string Slurp(const std::string& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct LevelFile {
    TempDir dir;
    std::string path = dir.File("level.json");
    // The temporary stream closes at the end of the statement, so the whole text is in the file
    // before a run reads it.
    explicit LevelFile(const char* text) { std::ofstream(path) << text; }
    AuthorResult Run(std::vector<std::string> commands) {
        AuthorOptions o;
        o.file = path;
        o.commands = std::move(commands);
        return RunLevelAuthoring(o);
    }
};

// The order matters: default-setup makes the start and end nodes, generate-connectors fills the
// gap between blocks, and create-path samples the resulting node list.
const std::vector<std::string> kAll{"default-setup", "generate-connectors", "create-path"};

TEST(LevelAuthoring, CommandsFillTheLevelAndASecondRunChangesNothing) {
    LevelFile f(kLevel);
    // The streamed message is evaluated only on failure, so a passing test runs the commands once
    // here.
    ASSERT_EQ(f.Run(kAll).status, AuthorResult::Status::Written) << f.Run(kAll).message;
    std::string first = Slurp(f.path);
    auto doc = nlohmann::json::parse(first);
    auto path = doc["objects"][0];
    auto pathFields = path["components"][0]["fields"];
    // Two blocks of start and end nodes, one connector: (5 - 1) steps of 10, the curve counting two.
    EXPECT_EQ(pathFields["_positions"].size(), 40u);
    EXPECT_EQ(pathFields["_nodes"].size(), 5u);
    EXPECT_EQ(pathFields["_createdNodes"].size(), 1u);
    auto block1 = path["children"][0];
    std::vector<std::string> names;
    for (auto& c : block1["children"])
        names.push_back(c["name"]);
    // Generated children follow the authored tile in command order, and the connector belongs to
    // the block before the gap.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Tile", "NodeStart", "NodeEnd", "Trigger", "Node [Procedural]"}));
    EXPECT_EQ(block1["children"][0]["tag"], "Floor");
    EXPECT_EQ(block1["children"][0]["layer"], 10);

    // Setup replaces its earlier nodes rather than adding to them, so a repeat ends in the same
    // text and is reported as Unchanged instead of Written.
    EXPECT_EQ(f.Run(kAll).status, AuthorResult::Status::Unchanged);
    EXPECT_EQ(Slurp(f.path), first);
}

TEST(LevelAuthoring, ErrorsNameTheFileAndTheObjectAndLeaveTheFileAlone) {
    struct Case {
        const char* text;
        std::vector<std::string> commands;
        const char* message;
    };
    // The cases fail for different reasons: unreadable JSON, a block without a tile, an unknown
    // command and an unknown component type. The message is matched as a fragment.
    const Case cases[] = {
        {"{ not json", kAll, "not valid JSON"},
        {R"({"objects": [{"name": "B", "components": [{"type": "Block"}, {"type": "LevelBlock"}]}]})",
         {"default-setup"},
         "block 'B': Tile not found!"},
        {kLevel, {"paint-it-red"}, "unknown command 'paint-it-red'"},
        {R"({"objects": [{"components": [{"type": "NoSuchThing"}]}]})", kAll, "NoSuchThing"},
    };
    for (const Case& c : cases) {
        LevelFile f(c.text);
        auto r = f.Run(c.commands);
        EXPECT_EQ(r.status, AuthorResult::Status::Error) << c.message;
        EXPECT_NE(r.message.find(f.path), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        EXPECT_EQ(Slurp(f.path), c.text);
    }
}

// A level file as the designer keeps it: its mode, a link into a shared folder, a file locked
// against edits, and a write that fails with the system's own reason.
TEST(LevelAuthoring, WritesKeepTheModeFollowLinksRefuseReadOnlyFilesAndGiveTheReason) {
    namespace fs = std::filesystem;
    {
        LevelFile f(kLevel);
        fs::permissions(f.path, fs::perms(0640));
        ASSERT_EQ(f.Run(kAll).status, AuthorResult::Status::Written);
        EXPECT_EQ(fs::status(f.path).permissions(), fs::perms(0640));
    }
    {
        LevelFile f(kLevel);
        std::string link = f.dir.File("link.json");
        fs::create_symlink(f.path, link);
        AuthorOptions o;
        o.file = link;
        o.commands = kAll;
        ASSERT_EQ(RunLevelAuthoring(o).status, AuthorResult::Status::Written);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the link stays a link";
        EXPECT_NE(Slurp(f.path), kLevel) << "its target was written";
        // The new text goes through a temporary beside the target, and none may be left behind
        // after success.
        EXPECT_FALSE(fs::exists(f.path + ".tmp"));
    }
    {
        LevelFile f(kLevel);
        // Replacing a file through a rename needs write permission on its directory, not on the
        // file itself, so mode 0444 alone would not stop that. The refusal has to be a check of
        // its own.
        fs::permissions(f.path, fs::perms(0444));
        auto r = f.Run(kAll);
        EXPECT_EQ(r.status, AuthorResult::Status::Error);
        EXPECT_NE(r.message.find("is read-only"), std::string::npos) << r.message;
        EXPECT_EQ(Slurp(f.path), kLevel);
        EXPECT_EQ(fs::status(f.path).permissions(), fs::perms(0444));
    }
    {
        LevelFile f(kLevel);
        // A directory can't be opened for writing even by a privileged user, so this failure
        // doesn't depend on who runs the test.
        fs::create_directory(f.path + ".tmp"); // the temporary's place is taken
        auto r = f.Run(kAll);
        EXPECT_EQ(r.status, AuthorResult::Status::Error);
        EXPECT_NE(r.message.find("cannot write the file: cannot create " + f.path + ".tmp: Is a directory"),
                  std::string::npos)
            << r.message;
        EXPECT_EQ(Slurp(f.path), kLevel);
    }
}

// A level the game would refuse is not written: too many trigger nodes for the identifiers, or a
// path whose stored samples disagree with its resolution.
TEST(LevelAuthoring, ALevelTheGameWouldRefuseIsNotWritten) {
    nlohmann::json blocks = nlohmann::json::array();
    // default-setup gives each block one trigger node and one encounter, so 51 blocks ask for one
    // more than the 50 identifiers, 0 to 49. Blocks start 30 apart with tiles 20 long, leaving
    // gaps of 10.
    for (int i = 0; i < 51; ++i)
        blocks.push_back({{"name", "Block " + std::to_string(i + 1)},
                          {"transform", {{"position", {0, 0, 30 * i}}}},
                          {"components", {{{"type", "Block"}}, {{"type", "LevelBlock"}}}},
                          {"children",
                           {{{"name", "Tile"},
                             {"transform", {{"position", {0, 0, 10}}}},
                             {"components", {{{"type", "TestTile"}, {"fields", {{"length", 20}}}}}}}}}});
    nlohmann::json big = {
        {"objects", {{{"name", "Path"}, {"components", {{{"type", "Path"}}}}, {"children", blocks}}}}};
    std::string bigText = big.dump(2);
    LevelFile f(bigText.c_str());
    auto r = f.Run(kAll);
    EXPECT_EQ(r.status, AuthorResult::Status::Error);
    EXPECT_NE(r.message.find("not written: the level has 51 trigger nodes and 51 encounter triggers"),
              std::string::npos)
        << r.message;
    EXPECT_EQ(Slurp(f.path), bigText);

    // Laid out once, then its resolution edited to 0: a run that does not regenerate the samples
    // is refused with the game's own words, one that does puts the file right.
    LevelFile g(kLevel);
    ASSERT_EQ(g.Run(kAll).status, AuthorResult::Status::Written);
    auto doc = nlohmann::json::parse(Slurp(g.path));
    doc["objects"][0]["components"][0]["fields"]["resolution"] = 0;
    std::ofstream(g.path) << doc.dump(2);
    std::string edited = Slurp(g.path);
    // generate-connectors leaves the samples alone, so the resolution of 0 would stand beside the
    // 40 old ones, and the check on the result rejects it.
    r = g.Run({"generate-connectors"});
    EXPECT_EQ(r.status, AuthorResult::Status::Error);
    EXPECT_NE(r.message.find("the game would refuse the result: level.json: /objects/0/components/0/fields/"
                             "resolution: expected a resolution of at least 1"),
              std::string::npos)
        << r.message;
    EXPECT_EQ(Slurp(g.path), edited);
    // doc still holds the 40 samples of the first layout. create-path replaces them with (5 - 1)
    // node steps of 5 samples, 20 in total.
    doc["objects"][0]["components"][0]["fields"]["resolution"] = 5;
    std::ofstream(g.path) << doc.dump(2);
    ASSERT_EQ(g.Run({"create-path"}).status, AuthorResult::Status::Written) << g.Run({"create-path"}).message;
    EXPECT_EQ(
        nlohmann::json::parse(Slurp(g.path))["objects"][0]["components"][0]["fields"]["_positions"].size(),
        20u);
}

} // namespace

namespace {
// A character with two ragdoll parts and its setter, as a scene file keeps it.
const char* kRagdoll = R"({"objects": [
  {"name": "Enemy", "components": [{"type": "RagdollSetter", "fields": {"drag": 2, "isKinematic": true}}],
   "children": [
    {"id": 2, "name": "Hips", "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "id": 3, "fields": {"mass": 10}}],
     "children": [
      {"name": "Leg", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "CapsuleCollider", "fields": {"isTrigger": true}},
                      {"type": "Rigidbody", "fields": {"mass": 4}},
                      {"type": "CharacterJoint", "fields": {"connectedBody": 3}}]}]}]}
]})";

// Searches depth first and returns the fields of the first matching component. A component without
// fields gives an empty object, while null means it was not found, so callers can tell the two
// apart.
nlohmann::json FieldsOf(const nlohmann::json& doc, const std::string& object, const std::string& type) {
    std::function<nlohmann::json(const nlohmann::json&)> find =
        [&](const nlohmann::json& o) -> nlohmann::json {
        // A name match without the wanted component doesn't end the search; the children are still
        // tried.
        if (o.value("name", "") == object)
            for (auto& c : o.value("components", nlohmann::json::array()))
                if (c["type"] == type) return c.value("fields", nlohmann::json::object());
        for (auto& child : o.value("children", nlohmann::json::array()))
            if (auto f = find(child); !f.is_null()) return f;
        return nullptr;
    };
    for (auto& o : doc["objects"])
        if (auto f = find(o); !f.is_null()) return f;
    return nullptr;
}
} // namespace

TEST(LevelAuthoring, RagdollSetterCommandsRunOnEverySetterAndAreWritten) {
    LevelFile f(kRagdoll);
    auto r = f.Run({"ragdoll-change-masses:2", "ragdoll-update-all"});
    ASSERT_EQ(r.status, AuthorResult::Status::Written) << r.message;
    auto doc = nlohmann::json::parse(Slurp(f.path));
    // The factor after the colon multiplies the stored masses: 10 becomes 20 and 4 becomes 8.
    EXPECT_FLOAT_EQ(FieldsOf(doc, "Hips", "Rigidbody")["mass"].get<float>(), 20);
    EXPECT_FLOAT_EQ(FieldsOf(doc, "Leg", "Rigidbody")["mass"].get<float>(), 8);
    // Drag and isKinematic come from the setter's own fields; the leg's body was stored with
    // neither.
    EXPECT_FLOAT_EQ(FieldsOf(doc, "Leg", "Rigidbody")["drag"].get<float>(), 2);
    EXPECT_TRUE(FieldsOf(doc, "Leg", "Rigidbody")["isKinematic"].get<bool>());
    // The leg's collider was stored as a trigger, and the update clears that. The default covers a
    // file that leaves out a false value, but value() throws on null, so the collider itself must
    // still exist.
    EXPECT_FALSE(FieldsOf(doc, "Leg", "CapsuleCollider").value("isTrigger", false));

    ASSERT_EQ(f.Run({"ragdoll-delete-all"}).status, AuthorResult::Status::Written);
    doc = nlohmann::json::parse(Slurp(f.path));
    for (const char* type : {"Rigidbody", "CharacterJoint", "CapsuleCollider", "BoxCollider"})
        EXPECT_TRUE(FieldsOf(doc, "Leg", type).is_null() && FieldsOf(doc, "Hips", type).is_null()) << type;

    for (const char* bad : {"ragdoll-change-masses", "ragdoll-change-masses:-1", "ragdoll-explode"}) {
        LevelFile g(kRagdoll);
        auto e = g.Run({bad});
        EXPECT_EQ(e.status, AuthorResult::Status::Error) << bad;
        EXPECT_NE(e.message.find(g.path), std::string::npos) << e.message;
        EXPECT_EQ(Slurp(g.path), kRagdoll);
    }
    // The setter commands need a setter to act on, and this level has none.
    LevelFile none(kLevel);
    EXPECT_NE(none.Run({"ragdoll-update-all"}).message.find("no RagdollSetter"), std::string::npos);
}
