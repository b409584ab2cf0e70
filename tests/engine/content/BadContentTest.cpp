/*
 * Asks for scenes that must not load and checks both the error and that the running game is left
 * alone. Each row of a table gives the files to write and part of the expected message; one
 * parameterised test writes them, loads a good scene, and then requests the bad one both at once
 * and asynchronously. The log and the event list are cleared between the good load and the bad
 * request, so whatever they hold afterwards comes from the refusal. Two further tests cover
 * requests outside the build list and a faulty build list.
 */
#include "ContentFixture.h"

namespace ContentTest {
namespace {

// Each bad file is refused with one message naming the file, the JSON pointer and what was
// expected, and the game stays in the scene it was in.
struct BadCase {
    // Also the source of the test's name, which keeps only letters and digits, so rows must differ
    // in those.
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; // written besides the good scene
    std::string message;                                    // substring of the logged error
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

// Wraps the inside of a component array, without its brackets, in a scene of one object. The first
// component is therefore at /objects/0/components/0, and the object has id 1, so a reference to 99
// finds nothing.
std::string Object(const std::string& components) {
    return R"({"objects": [{"id": 1, "name": "x", "components": [)" + components + "]}]}";
}

// Builds a chain of objects, each the only child of the one before. Deep(1) gives a root with one
// child; the table uses 200 to go past the limit of 128.
std::string Deep(int levels) {
    std::string s = R"({"name": "n")";
    for (int i = 0; i < levels; ++i)
        s += R"(, "children": [{"name": "n")";
    // Each pass closes one child and its array. The root object stays open until the return line,
    // which closes it together with the scene.
    for (int i = 0; i < levels; ++i)
        s += "}]";
    return R"({"objects": [)" + s + "}]}";
}

// Must stay above the table: objects at namespace scope are initialised in order of definition
// within a file, and the rows copy this string.
const std::string kBad = "scenes/Bad.json";

// A row that does not write scenes/Bad.json, such as the first, tests its absence. Messages are
// matched as substrings, so those with a long list of names stop after the first few. Pointers
// count from 0: in points [[1, 2, 3], [1, "x", 3]] the fault is at /points/1/1. A fault inside a
// prefab or settings file is reported in that file, followed by the place that referred to it. The
// settings row depends on the check of totalLevels in Tuning::FromJson.
const BadCase kCases[] = {
    {"missing file", {}, "scenes/Bad.json: (document): expected an existing content file"},
    {"malformed JSON",
     {{kBad, R"({"objects": [)"}},
     "scenes/Bad.json: (document): expected valid JSON (parse error at line 1"},
    {"not a scene", {{kBad, "[1, 2]"}}, "scenes/Bad.json: (document): expected a scene: an object"},
    {"unknown component",
     {{kBad, Object(R"({"type": "Nope"})")}},
     "scenes/Bad.json: /objects/0/components/0/type: expected a registered component type (Node?), got "
     "unknown "
     "type \"Nope\""},
    {"unknown field",
     {{kBad, Object(R"({"type": "Probe", "fields": {"sped": 1}})")}},
     "scenes/Bad.json: /objects/0/components/0/fields/sped: expected a field of Probe (one of flag, count"},
    {"wrong type",
     {{kBad, Object(R"({"type": "Probe", "fields": {"count": "many"}})")}},
     "scenes/Bad.json: /objects/0/components/0/fields/count: expected an integer from -2147483648 to "
     "2147483647, got "
     "\"many\""},
    {"wrong type deep in a list",
     {{kBad, Object(R"({"type": "Probe", "fields": {"points": [[1, 2, 3], [1, "x", 3]]}})")}},
     "scenes/Bad.json: /objects/0/components/0/fields/points/1/1: expected a number, got \"x\""},
    {"unknown record field",
     {{kBad, Object(R"({"type": "Probe", "fields": {"stats": {"hpp": 1}}})")}},
     "scenes/Bad.json: /objects/0/components/0/fields/stats/hpp: expected a field of Stats (one of hp, "
     "armor, tags), "
     "got unknown field \"hpp\""},
    {"enum by an unknown name",
     {{kBad, Object(R"({"type": "Probe", "fields": {"mode": "Fly"}})")}},
     "fields/mode: expected one of Idle, Spin, Bounce (Mode), got \"Fly\""},
    {"dangling reference",
     {{kBad, Object(R"({"type": "Probe", "fields": {"target": 99}})")}},
     "scenes/Bad.json: /objects/0/components/0/fields/target: expected the id of an object or component in "
     "this file, "
     "got 99 (nothing has that id)"},
    {"reference of the wrong kind",
     {{kBad,
       R"({"objects": [{"id": 1, "name": "x"}, {"components": [{"type": "Probe", "fields": {"peer": 1}}]}]})"}},
     "scenes/Bad.json: /objects/1/components/0/fields/peer: expected a reference to a Probe, got 1 (the "
     "object \"x\")"},
    {"layer out of range",
     {{kBad, R"({"objects": [{"name": "x", "layer": 40}]})"}},
     "scenes/Bad.json: /objects/0/layer: expected a layer from 0 to 31, got 40"},
    {"unknown object key",
     {{kBad, R"({"objects": [{"nmae": "x"}]})"}},
     "scenes/Bad.json: /objects/0/nmae: expected a key of an object (one of id, name, tag"},
    {"duplicate id",
     {{kBad, R"({"objects": [{"id": 1}, {"name": "y", "children": [{"id": 1}]}]})"}},
     "scenes/Bad.json: /objects/1/children/0/id: expected an id unique in this file, got 1 a second time"},
    {"nested too deep", {{kBad, Deep(200)}}, "expected at most 128 levels of children"},
    {"missing prefab",
     {{kBad, R"({"objects": [{"prefab": "prefabs/None"}]})"}},
     "scenes/Bad.json: /objects/0/prefab: expected an existing content file"},
    {"bad field inside a prefab",
     {{kBad, R"({"objects": [{"prefab": "prefabs/P"}]})"},
      {"prefabs/P.json", R"({"components": [{"type": "Probe", "fields": {"count": 1.5}}]})"}},
     "prefabs/P.json: /components/0/fields/count: expected an integer from -2147483648 to 2147483647, got "
     "1.5 "
     "(referenced from scenes/Bad.json: /objects/0/prefab)"},
    {"prefab cycle",
     {{kBad, R"({"objects": [{"prefab": "prefabs/A"}]})"},
      {"prefabs/A.json", R"({"children": [{"prefab": "prefabs/B"}]})"},
      {"prefabs/B.json", R"({"children": [{"prefab": "prefabs/A"}]})"}},
     "prefabs/A.json: (document): expected a prefab that does not contain itself (prefabs/A.json -> "
     "prefabs/B.json -> "
     "prefabs/A.json)"},
    {"path leaving the content folder",
     {{kBad, R"({"objects": [{"prefab": "../outside.json"}]})"}},
     "expected a relative path inside the content folder"},
    {"override of something the prefab lacks",
     {{kBad, R"({"objects": [{"prefab": "prefabs/P", "overrides": [{"target": 77, "fields": {}}]}]})"},
      {"prefabs/P.json", R"({"id": 1, "components": [{"type": "Probe", "id": 2}]})"}},
     "scenes/Bad.json: /objects/0/overrides/0/target: expected an id inside the prefab prefabs/P (one of 1, "
     "2), got 77"},
    {"override field of the wrong type",
     {{kBad,
       R"({"objects": [{"prefab": "prefabs/P", "overrides": [{"target": 2, "fields": {"flag": 1}}]}]})"},
      {"prefabs/P.json", R"({"id": 1, "components": [{"type": "Probe", "id": 2}]})"}},
     "scenes/Bad.json: /objects/0/overrides/0/fields/flag: expected true or false, got 1"},
    {"bad settings asset",
     {{kBad, Object(R"({"type": "Probe", "fields": {"tuning": "settings/T"}})")},
      {"settings/T.json", R"({"totalLevels": 0})"}},
     "settings/T.json: /totalLevels: expected at least one level (referenced from scenes/Bad.json: "
     "/objects/0/components/0/fields/tuning)"},
};

class BadContent : public ContentFixture, public ::testing::WithParamInterface<BadCase> {
protected:
    // The order of the list matters: Bad gets build index 1, which the test uses for its direct
    // load. Bad.json itself is left for the row to write, and "kept" is the object that must
    // survive the refusal.
    BadContent() {
        WriteBuild({"Good", "Bad"});
        WriteScene("Good", {"kept"});
    }
};

TEST_P(BadContent, IsRefusedWithItsMessageAndTheGameStaysWhereItWas) {
    const BadCase& c = GetParam();
    for (auto& [path, text] : c.files)
        Write(path, text);
    // Both ways of loading must refuse alike, so the same files are tried twice within one world.
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "at once");
        // Loaded anew on each pass, so the pointer compared further down belongs to the scene that
        // is active now.
        Scene* good = scenes().LoadScene("Good");
        ASSERT_NE(good, nullptr);
        // Loading the good scene wakes its object and, on the second pass, may end the previous
        // one. Clearing has to come after it, or those events and older log entries would be
        // counted against the refusal.
        Log::ClearEntries();
        Events().clear();
        size_t scenesBefore = world().Scenes().size();

        if (async) {
            auto op = scenes().LoadSceneAsync("Bad");
            // An asynchronous load only advances as the world steps. The limit makes a load that
            // never finishes fail here instead of hanging.
            ASSERT_TRUE(tw.StepUntil([&] { return op->isDone(); }, 100));
            EXPECT_TRUE(op->failed());
            EXPECT_EQ(op->scene(), nullptr);
        } else {
            // Requests by index, while the branch above requests by name, so both lookups are used
            // for each row.
            EXPECT_EQ(scenes().LoadScene(1), nullptr);
        }
        EXPECT_TRUE(Log::Contains(c.message, LogLevel::Error))
            << "logged: " << (Log::Entries().empty() ? std::string("nothing") : Log::Entries().back().text);
        // The search above would also succeed with several errors in the log; this makes sure that
        // the refusal is reported once.
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u) << "one message per refusal";
        EXPECT_NE(scenes().lastError().Message().find(c.message), std::string::npos);
        // Compares addresses, so a reloaded copy of the good scene would not pass.
        EXPECT_EQ(&scenes().GetActiveScene(), good);
        EXPECT_TRUE(Has("kept"));
        EXPECT_TRUE(Events().empty()) << "nothing woke and nothing was destroyed";
        EXPECT_LE(world().Scenes().size(), scenesBefore + 1)
            << "the refused scene is gone (a template scene may stay)";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadContent, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(ContentFixture, RequestsForScenesOutsideTheBuildListAreRefused) {
    WriteBuild({"Only"});
    WriteScene("Only", {"o"});
    // A scene has to be running first, so that the loop can show that its object "o" is still
    // there after each refusal.
    ASSERT_NE(scenes().LoadScene(0), nullptr);
    struct Case {
        int index;
        // When this is null the request goes by index; otherwise the index is ignored.
        const char* name;
        const char* message;
    };
    // The list has one scene, so 0 is the only valid index and the message gives the range as 0 to
    // 0. The cases cover both sides of it and an unknown name.
    const Case cases[] = {
        {7, nullptr, "build.json: /scenes: expected a build index from 0 to 0, got 7"},
        {-1, nullptr, "build.json: /scenes: expected a build index from 0 to 0, got -1"},
        {0, "Nowhere",
         "build.json: /scenes: expected the name of a scene in the build list (one of Only), got "
         "\"Nowhere\""},
    };
    for (const auto& c : cases) {
        // Without this, a message from an earlier case could satisfy the check of the next one.
        Log::ClearEntries();
        EXPECT_EQ(c.name ? scenes().LoadScene(c.name) : scenes().LoadScene(c.index), nullptr);
        EXPECT_TRUE(Log::Contains(c.message, LogLevel::Error)) << c.message;
        EXPECT_TRUE(Has("o"));
    }
}

TEST_F(ContentFixture, ABadBuildListIsRefusedWithItsPointer) {
    // The second entry is a number, so the fault is at /scenes/1. The request below is for entry
    // 0, which shows that one bad entry makes the whole list unusable.
    Write("build.json", R"({"scenes": ["scenes/A.json", 3]})");
    EXPECT_EQ(scenes().LoadScene(0), nullptr);
    EXPECT_TRUE(
        Log::Contains("build.json: /scenes/1: expected the path of a scene file, got 3", LogLevel::Error));
}

} // namespace
} // namespace ContentTest
