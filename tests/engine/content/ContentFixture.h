/*
 * Gives content tests the types and the fixture they share. Probe and its nested records take
 * values from JSON, Lifecycle reports when it wakes or is destroyed, and ContentFixture ties a
 * test world to a folder on disk. A test writes its files first, then loads through scenes(), and
 * finally looks at the objects or at Events().
 */
#pragma once
// Test components covering every field type, and a fixture whose content folder is a temporary
// directory the test writes real files into.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "support/TestWorld.h"

namespace ContentTest {

using namespace Engine;

enum class Mode { Idle, Spin, Bounce };
// Files give the mode by these names, and an unknown one is refused with the list in this order.
DR_ENUM_NAMES(Mode, {"Idle", Mode::Idle}, {"Spin", Mode::Spin}, {"Bounce", Mode::Bounce})

struct Stats {
    int hp = 3;
    float armor = 0.5f;
    std::vector<std::string> tags;
    void FromJson(JsonReader& r) { r.Field("hp", hp).Field("armor", armor).Field("tags", tags); }
};

struct Tuning {
    float discSpeed = 30;
    int totalLevels = 20;
    Color tint = Color::White();
    std::vector<Stats> waves;
    Ref<GameObject> discPrefab;
    void FromJson(JsonReader& r) {
        r.Field("discSpeed", discSpeed)
            .Field("totalLevels", totalLevels)
            .Field("tint", tint)
            .Field("waves", waves);
        r.Field("discPrefab", discPrefab);
        // Has to follow the reads above, so that it judges the value from the file. With
        // "totalLevels": 0 the load fails at /totalLevels.
        if (totalLevels < 1) r.Fail("totalLevels", "at least one level");
    }
};

class Probe : public Component {
    DR_COMPONENT(Probe)
public:
    bool flag = false;
    int count = 7;
    float speed = 1.5f;
    std::string label = "default";
    Vector2 v2{0};
    Vector3 v3{0};
    Vector4 v4{0};
    Quaternion rot{1, 0, 0, 0};
    Color color = Color::White();
    Mode mode = Mode::Idle;
    std::vector<int> numbers;
    std::vector<Vector3> points;
    Stats stats;
    Ref<GameObject> target;
    // Typed to Probe, so an id that belongs to a plain object is refused.
    Ref<Probe> peer;
    Ref<Transform> pivot;
    std::vector<Ref<GameObject>> targets;
    Ref<GameObject> prefab;
    std::shared_ptr<Tuning> tuning;
    // Lets a test read the private field, which is registered under the name "secret".
    int secret() const { return _secret; }

private:
    int _secret = 0;
};

// Records its hooks (and the scene injector's calls) in Events().
class Lifecycle : public Component {
    DR_COMPONENT(Lifecycle)
public:
    std::string label;
    void Awake() override;
    void OnDestroy() override;
};

// One list for all Lifecycle objects, in the order of the calls, with entries such as
// "awake:kept".
std::vector<std::string>& Events();

class ContentFixture : public ::testing::Test {
protected:
    ContentFixture();
    ~ContentFixture() override;

    void Write(const std::string& path, const std::string& text);
    // build.json listing scenes/<name>.json for each name.
    void WriteBuild(const std::vector<std::string>& names);
    // scenes/<name>.json holding one root object per name, each with a Lifecycle labelled so.
    void WriteScene(const std::string& name, const std::vector<std::string>& objects);

    World& world() { return tw.world(); }
    // Looks the cache up in this test's world, so a cache and its assets belong to one test.
    ContentCache& cache() { return world().GetSubsystem<ContentCache>(); }
    SceneManager& scenes() { return world().GetSubsystem<SceneManager>(); }
    bool Has(const std::string& objectName) const;

    ::Test::TestWorld tw;
    ::Test::TempDir dir;
};

} // namespace ContentTest
