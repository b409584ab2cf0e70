// The level objects' prefabs load, with every reference inside them resolved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/rope/Rope.h"
#include "game/objects/DiscMultiplier.h"
#include "game/objects/ExplosiveObject.h"
#include "game/objects/Keys.h"
#include "game/objects/Portal.h"
#include "game/objects/Ropes.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Vantor;

namespace {

// Loads prefabs through Resources and checks what comes out. The shipped ones are listed from the
// source folder, so a new prefab is covered without touching the test, and their inner references
// are compared with the components found under the same root. The refusal test writes its own
// prefab to a temporary folder and points the content cache there.
const std::filesystem::path kPrefabs = std::filesystem::path(DISCRAIL_SOURCE_DIR) / "content/prefabs/objects";

// Records a failure but still returns null, so callers that go on to use the prefab must assert on
// the result first.
GameObject* LoadPrefab(World& world, const std::string& path) {
    ContentError error;
    GameObject* root = Resources::Load<GameObject>(world, path, &error);
    EXPECT_NE(root, nullptr) << path << ": " << error.Message();
    return root;
}

TEST(ObjectPrefabs, EveryPrefabLoads) {
    TestWorld tw;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kPrefabs)) {
        // Resource paths carry no extension, so the stem is used: Barrel.json is loaded as
        // prefabs/objects/Barrel.
        LoadPrefab(tw.world(), "prefabs/objects/" + entry.path().stem().string());
        ++count;
    }
    // Without a lower bound, an empty folder would pass with nothing loaded.
    EXPECT_GE(count, 10);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST(ObjectPrefabs, InternalReferencesPointIntoTheirOwnPrefab) {
    TestWorld tw;
    GameObject* portals = LoadPrefab(tw.world(), "prefabs/objects/PortalPair");
    ASSERT_NE(portals, nullptr);
    auto pair = portals->GetComponentsInChildren<Portal>(true);
    ASSERT_EQ(pair.size(), 2u);
    // Each portal must name the other one; a reference to itself or to a portal of another copy
    // would fail here.
    EXPECT_EQ(pair[0]->otherPortal.get(), pair[1]);
    EXPECT_EQ(pair[1]->otherPortal.get(), pair[0]);

    GameObject* rope = LoadPrefab(tw.world(), "prefabs/objects/RopeWeight");
    ASSERT_NE(rope, nullptr);
    auto* connector = rope->GetComponentInChildren<RopeConnector>(true);
    ASSERT_NE(connector, nullptr);
    // Comparing with the component under the same root shows that the reference stays inside this
    // prefab, which a mere null check would not.
    EXPECT_EQ(connector->ropeConnectedObject.get(), rope->GetComponentInChildren<RopeConnectedObject>(true));
    EXPECT_NE(rope->GetComponentInChildren<RopeCollision>(true)->solver.get(), nullptr);

    GameObject* barrel = LoadPrefab(tw.world(), "prefabs/objects/Barrel");
    ASSERT_NE(barrel, nullptr);
    auto* explosive = barrel->GetComponent<ExplosiveObject>();
    ASSERT_NE(explosive->explodingObject.get(), nullptr);
    EXPECT_EQ(explosive->explodingObject->brokenPieces.size(), 9u);

    GameObject* gate = LoadPrefab(tw.world(), "prefabs/objects/GateTrigger");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->tag(), "Collectible");
    EXPECT_NE(gate->GetComponent<DiscMultiplier>()->multiplyText.get(), nullptr);
}

TEST(ObjectPrefabs, AGateOutsideTwoToFiveDiscsIsRefusedAtItsField) {
    TestWorld tw;
    TempDir dir;
    // An output stream creates the file but not its folder.
    std::filesystem::create_directories(dir.path() + "/prefabs");
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before the load reads it.
    std::ofstream(dir.File("prefabs/Gate.json"))
        << R"({"name": "Gate", "components": [{"type": "DiscMultiplier", "fields": {"multiplier": 9}}]})";
    tw.world().GetSubsystem<ContentCache>().SetRoot(dir.path());
    ContentError error;
    EXPECT_EQ(Resources::Load<GameObject>(tw.world(), "prefabs/Gate", &error), nullptr);
    // The message has to lead to the faulty field by its path: component 0, field multiplier. The
    // value 9 lies above the allowed range, which the message must also state.
    EXPECT_NE(error.Message().find("/components/0/fields/multiplier"), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find("2 to 5"), std::string::npos) << error.Message();
}

} // namespace
