// The shipped character prefabs: each loads, builds its figure and ragdoll, runs its controller on
// its bones, and carries what its kind holds; a prefab naming a bad figure file is refused with
// the file, the pointer and what was expected, and the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/character/Ragdoll.h"
#include "engine/character/SocketAttachment.h"
#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Figure.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

// One row per shipped prefab; the whole test body runs once for each.
struct PrefabCase {
    const char* file;
    // Also fixes the joint count, which must be one less.
    size_t bodies;
    const char* state;      // the controller's default state
    const char* animated;   // a bone path the state moves
    const char* attachment; // a child carried on a socket, or ""
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrefabCase; a failing case is then reported by its file instead of as raw bytes.
void PrintTo(const PrefabCase& c, std::ostream* os) { *os << c.file; }

class CharacterPrefabs : public ::testing::TestWithParam<PrefabCase> {};

TEST_P(CharacterPrefabs, LoadWithFigureRagdollControllerAndProps) {
    const PrefabCase& c = GetParam();
    TestWorld tw;
    ContentError error;
    GameObject* prefab =
        Resources::Load<GameObject>(tw.world(), std::string("prefabs/characters/") + c.file, &error);
    ASSERT_NE(prefab, nullptr) << error.Message();
    // The checks from here on use the instance, not the prefab it was made from.
    GameObject* go = tw.world().Instantiate(*prefab);
    auto* figure = go->GetComponent<Figure>();
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->body(), nullptr);
    EXPECT_GT(figure->body()->sharedMesh()->triangleCount(), 300u);
    auto* ragdoll = go->GetComponent<Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->Bodies().size(), c.bodies);
    // Every body except the topmost hangs from another by one joint: 11 bodies need 10 joints, and
    // a hand's 2 bodies need 1.
    EXPECT_EQ(go->GetComponentsInChildren<CharacterJoint>().size(), c.bodies - 1);
    auto* animator = go->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->controller, nullptr);
    EXPECT_TRUE(animator->HasState(0, c.state));
    Transform* bone = go->transform().Find(c.animated);
    ASSERT_NE(bone, nullptr) << c.animated;
    // Copied by value before the world steps; a reference would follow the bone and the difference
    // below would be zero.
    Quaternion rest = bone->localRotation();
    tw.StepSeconds(0.4f);
    // The length of the four-component difference is about half the turn in radians, so 1e-3 asks
    // for roughly 0.002 rad, a tenth of a degree: enough to tell a driven bone from rounding
    // noise.
    EXPECT_GT(glm::length(glm::vec4(bone->localRotation().x - rest.x, bone->localRotation().y - rest.y,
                                    bone->localRotation().z - rest.z, bone->localRotation().w - rest.w)),
              1e-3f)
        << "the controller does not move " << c.animated;
    if (*c.attachment) {
        Transform* prop = nullptr;
        // Searches the whole hierarchy by component, because an attached prop sits under a bone
        // and not directly under the root.
        for (auto* a : go->GetComponentsInChildren<SocketAttachment>())
            if (a->gameObject().name() == c.attachment) prop = &a->transform();
        ASSERT_NE(prop, nullptr);
        EXPECT_TRUE(prop->gameObject().GetComponent<SocketAttachment>()->attached());
        EXPECT_NE(prop->parent(), &go->transform()); // it rides on its bone
    }
}

// The hands carry two bodies and their bone paths start at the shoulder, so they have no hips or
// spine to watch.
INSTANTIATE_TEST_SUITE_P(
    Shipped, CharacterPrefabs,
    ::testing::Values(PrefabCase{"runner.json", 11, "Walk", "Hips/Spine/Chest", ""},
                      PrefabCase{"taunter.json", 11, "Taunt1", "Hips/Spine/Chest", ""},
                      PrefabCase{"hoverer.json", 11, "Idle", "Hips/Spine/Chest", ""},
                      PrefabCase{"shielded.json", 11, "Idle", "Hips/Spine/Chest", "Shield"},
                      PrefabCase{"shooter.json", 11, "Aim", "Hips/Spine", "Weapon"},
                      PrefabCase{"hostage.json", 11, "Idle", "Hips/Spine", ""},
                      PrefabCase{"hand_male.json", 2, "Idle", "Shoulder.R/UpperArm.R", ""},
                      PrefabCase{"hand_female.json", 2, "Idle", "Shoulder.R/UpperArm.R", ""}));

TEST(CharacterPrefabFiles, APrefabWithABadFigureIsRefusedAndNothingIsBuilt) {
    TestWorld tw;
    TempDir dir;
    std::filesystem::create_directories(dir.File("figures"));
    std::filesystem::create_directories(dir.File("prefabs"));
    // Must come before the load: both the prefab's path and the figure path inside it are relative
    // to this root.
    tw.world().GetSubsystem<ContentCache>().SetRoot(dir.path());
    // An upper arm on the right and a hand on the left share no listed parent, so the skeleton has
    // two tops. The temporary stream closes at the end of the statement, so the file is complete
    // on disk before it is read.
    std::ofstream(dir.File("figures/bad.json")) << R"({"name": "Bad", "bones": ["UpperArm.R", "Hand.L"]})";
    std::ofstream(dir.File("prefabs/bad.json"))
        << R"({"id": 1, "name": "Bad", "components": [{"type": "Figure", "fields": {"figure": "figures/bad.json"}}]})";
    ContentError error;
    EXPECT_EQ(Resources::Load<GameObject>(tw.world(), "prefabs/bad.json", &error), nullptr);
    std::string m = error.Message();
    // The load asks for the prefab, yet the message has to name the figure file nested in it,
    // where the mistake is.
    for (const char* part : {"figures/bad.json", "/bones", "one top bone"})
        EXPECT_NE(m.find(part), std::string::npos) << m;
    tw.Step(); // and the world goes on
}

} // namespace Test
