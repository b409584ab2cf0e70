// The shipped clips and controllers: every file loads, every track names a bone of its rig, the
// enemy controllers hold the states the game plays, and the motions keep their promises (a run
// swings arms against legs, the throw releases at the hand's throw delay, the camera's flags lead
// to their moves and stay there, the shield arm flinches and recovers on its own layer).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/ContentCache.h"
#include "engine/core/Transform.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;

// Parents must stand before their children: MakeRig looks up each parent among the bones it has
// already made.
const std::vector<std::string> Skeleton = {"Hips",
                                           "Hips/Spine",
                                           "Hips/Spine/Chest",
                                           "Hips/Spine/Chest/Neck",
                                           "Hips/Spine/Chest/Neck/Head",
                                           "Hips/Spine/Chest/Shoulder.L",
                                           "Hips/Spine/Chest/Shoulder.L/UpperArm.L",
                                           "Hips/Spine/Chest/Shoulder.L/UpperArm.L/LowerArm.L",
                                           "Hips/Spine/Chest/Shoulder.L/UpperArm.L/LowerArm.L/Hand.L",
                                           "Hips/Spine/Chest/Shoulder.R",
                                           "Hips/Spine/Chest/Shoulder.R/UpperArm.R",
                                           "Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R",
                                           "Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R",
                                           "Hips/UpperLeg.L",
                                           "Hips/UpperLeg.L/LowerLeg.L",
                                           "Hips/UpperLeg.L/LowerLeg.L/Foot.L",
                                           "Hips/UpperLeg.R",
                                           "Hips/UpperLeg.R/LowerLeg.R",
                                           "Hips/UpperLeg.R/LowerLeg.R/Foot.R"};
// The hand has no body above it, so its paths start at the shoulder. A body clip's path to the
// same arm is longer and would not be found in this rig.
const std::vector<std::string> HandRig = {"Shoulder.R", "Shoulder.R/UpperArm.R",
                                          "Shoulder.R/UpperArm.R/LowerArm.R",
                                          "Shoulder.R/UpperArm.R/LowerArm.R/Hand.R"};

// Loads the game's real content files, so a test here can fail through an edited clip or
// controller as well as through a change in code.
class ShippedAnimTest : public ::testing::Test {
protected:
    // A rig of bare transforms at the given paths, limbs hanging from their joints.
    GameObject* MakeRig(const std::vector<std::string>& paths) {
        // Bones are created without rotation, so before a clip is applied each limb points
        // straight down.
        GameObject* root = tw.Create("Figure");
        for (const auto& p : paths) {
            // The last slash splits parent from name: "Hips/Spine/Chest" becomes "Chest" under
            // "Hips/Spine". A path without a slash hangs directly on the root and is its own name.
            auto slash = p.rfind('/');
            Transform* parent =
                slash == std::string::npos ? &root->transform() : root->transform().Find(p.substr(0, slash));
            GameObject* bone = tw.Create(p.substr(slash == std::string::npos ? 0 : slash + 1), parent);
            bone->transform().SetLocalPosition({0, p == "Hips" ? 1.0f : -0.3f, 0});
        }
        return root;
    }
    // Which way a hanging limb points: its -Y axis in the figure's space.
    Vector3 Pointing(GameObject* root, const std::string& path) {
        // Undoing the root's rotation makes the result independent of where the figure faces. An
        // unturned limb gives (0, -1, 0), and a swing shows up as the sign and size of z. The path
        // must name a bone of the rig.
        return glm::inverse(root->transform().rotation()) *
               (root->transform().Find(path)->rotation() * Math::Down);
    }
    // ASSERT_TRUE returns without a value and so cannot be used here. A failed load is recorded
    // with its message and null is returned, which callers check before they read the layers.
    std::shared_ptr<const AnimatorController> Controller(const std::string& name) {
        ContentError e;
        auto c = Anim::LoadController(tw.world(), "anim/controllers/" + name, &e);
        EXPECT_TRUE(c) << e.Message();
        return c;
    }

    ::Test::TestWorld tw{0.02f};
};

TEST_F(ShippedAnimTest, EveryFileLoadsAndEveryTrackNamesABoneOfItsRig) {
    std::filesystem::path root = ContentCache::DefaultRoot() / "anim";
    int clips = 0, controllers = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        // The path is relative to the content root with forward slashes on every platform, and it
        // keeps its extension. The other tests name files without one, so both forms go through
        // the loaders.
        std::string rel =
            std::filesystem::relative(entry.path(), ContentCache::DefaultRoot()).generic_string();
        // The name of the folder directly above the file decides what it is: a controller, or a
        // clip for one of the rigs.
        std::string folder = entry.path().parent_path().filename().string();
        ContentError e;
        if (folder == "controllers") {
            EXPECT_TRUE(Anim::LoadController(tw.world(), rel, &e)) << e.Message();
            ++controllers;
            continue;
        }
        auto clip = Anim::LoadClip(tw.world(), rel, &e);
        ASSERT_TRUE(clip) << e.Message();
        ++clips;
        // A folder not listed below leaves the set empty, and each track in it then fails. A new
        // clip folder needs its rig's paths added here.
        std::set<std::string> allowed;
        if (folder == "characters") allowed.insert(Skeleton.begin(), Skeleton.end());
        if (folder == "hand") allowed.insert(HandRig.begin(), HandRig.end());
        if (folder == "camera") allowed.insert("");
        for (const auto& t : clip->tracks)
            EXPECT_TRUE(allowed.count(t.path))
                << rel << ": no bone \"" << t.path << "\" in the " << folder << " rig";
    }
    // The clip count is a lower bound, so clips can be added freely but not lost below it. The
    // controller count is exact and must change with the files. Both also catch a walk that finds
    // nothing.
    EXPECT_GE(clips, 19);
    EXPECT_EQ(controllers, 8);
}

TEST_F(ShippedAnimTest, EnemyControllersHoldTheStatesTheGamePlays) {
    const std::vector<std::string> driverStates = {"Idle", "Taunt1", "Taunt2", "Taunt3",
                                                   "Walk", "Aim",    "Attack"};
    for (const char* name : {"runner", "taunter", "hoverer", "shielded", "shooter"}) {
        // A missing state has a negative index. The search covers layer 0 alone, so a state moved
        // to another layer counts as lacking.
        auto c = Controller(name);
        ASSERT_TRUE(c);
        for (const auto& s : driverStates)
            EXPECT_GE(c->layers[0].FindState(s), 0) << name << " lacks " << s;
    }
    auto hostage = Controller("hostage");
    ASSERT_TRUE(hostage);
    EXPECT_GE(hostage->layers[0].FindState("Happy"), 0);
}

TEST_F(ShippedAnimTest, TheRunSwingsEachArmAgainstItsLeg) {
    GameObject* fig = MakeRig(Skeleton);
    auto* player = fig->AddComponent<ClipPlayer>();
    // The player is disabled so that the pose changes only through the explicit Evaluate calls
    // below.
    player->SetEnabled(false);
    ClipState* s = player->Play(Anim::LoadClip(tw.world(), "anim/characters/run", nullptr));
    ASSERT_TRUE(s);
    const std::string armL = "Hips/Spine/Chest/Shoulder.L/UpperArm.L", legL = "Hips/UpperLeg.L";
    const std::string armR = "Hips/Spine/Chest/Shoulder.R/UpperArm.R", legR = "Hips/UpperLeg.R";
    for (float phase : {0.0f, 0.5f}) {
        s->SetNormalizedTime(phase);
        // Evaluating with no time passed writes the pose of exactly the phase just set.
        player->Evaluate(0);
        float sign = phase == 0 ? 1.0f : -1.0f; // the left leg leads at the start, the right one half way
        // The sign turns the same four checks round for the second half: at 0.5, "sign * z above
        // 0.3" means z below -0.3. On a vector of length 1, 0.3 is a swing of at least about 17
        // degrees, so an almost straight limb fails.
        EXPECT_GT(sign * Pointing(fig, legL).z, 0.3f) << phase;
        EXPECT_LT(sign * Pointing(fig, legR).z, -0.3f) << phase;
        EXPECT_LT(sign * Pointing(fig, armL).z, -0.3f) << phase;
        EXPECT_GT(sign * Pointing(fig, armR).z, 0.3f) << phase;
    }
}

TEST_F(ShippedAnimTest, TheThrowReleasesAtTheHandsThrowDelayAndEnds) {
    GameObject* hand = MakeRig(HandRig);
    auto* player = hand->AddComponent<ClipPlayer>();
    // The throw is played over the running idle clip, so its timing is checked while it takes over
    // from another clip.
    player->Play(Anim::LoadClip(tw.world(), "anim/hand/hand_idle", nullptr));
    ClipState* t = player->Play(Anim::LoadClip(tw.world(), "anim/hand/hand_throw", nullptr));
    ASSERT_TRUE(t);
    t->speed = 2; // the hand's throw speed
    // If a callback never runs, its time stays at -1 and the difference lands far below the
    // expected value.
    float releasedAt = -1, endedAt = -1;
    player->onEvent.Add([&](const AnimationEvent& e) {
        if (e.name == "Release") releasedAt = Time::time();
    });
    t->onEnd = [&] { endedAt = Time::time(); };
    float start = Time::time();
    tw.StepSeconds(1);
    // Callbacks run within a step of 0.02 s, so each time may be one step off, plus rounding. At
    // speed 2 the release at 0.2 s lies 0.4 s into the clip, and the end at 0.4 s means 0.8 s of
    // clip.
    EXPECT_NEAR(releasedAt - start, 0.2f, 0.021f); // the hand's default throw delay
    EXPECT_NEAR(endedAt - start, 0.4f, 0.021f);
}

TEST_F(ShippedAnimTest, CameraFlagsLeadToTheirMovesAndStayThere) {
    struct Case {
        std::vector<const char*> flags;
        const char* state;
    } cases[] = {
        {{"Win"}, "Win"}, {{"CrossedWin"}, "CrossedWin"}, {{"Hit"}, "Hit"}, {{"Hit", "Lose"}, "Lose"}};
    for (const auto& c : cases) {
        GameObject* cam = tw.Create("Camera");
        auto* a = cam->AddComponent<Animator>();
        a->SetController(Controller("camera"));
        a->Play("Normal");
        tw.Step();
        // Flags are raised in order, 0.1 s apart, and stay true. For "Hit" followed by "Lose" the
        // controller has had time to react to the first flag before the second must take it on to
        // Lose.
        for (const char* f : c.flags) {
            a->SetBool(f, true);
            tw.Step(5);
        }
        tw.StepSeconds(3);
        EXPECT_TRUE(a->GetCurrentStateInfo().IsName(c.state)) << c.state;
        EXPECT_FALSE(a->IsInTransition());
        // Normalized time above 1 means more than one full length has passed since the state was
        // entered. A transition that kept firing on the raised flag would set it back.
        EXPECT_GT(a->GetCurrentStateInfo().normalizedTime, 1.0f) << "entered once, never restarted";
        Destroy(cam);
    }
}

TEST_F(ShippedAnimTest, TheShieldArmFlinchesOnItsLayerAndReturnsToItsHold) {
    GameObject* fig = MakeRig(Skeleton);
    auto* a = fig->AddComponent<Animator>();
    a->SetController(Controller("shielded"));
    const std::string shieldArm = "Hips/Spine/Chest/Shoulder.L/UpperArm.L";
    tw.StepSeconds(0.5f);
    // Both arms are recorded after half a second in the hold. The later checks compare against
    // these directions, so no absolute pose is fixed here.
    Vector3 hold = Pointing(fig, shieldArm);
    Vector3 rightArm = Pointing(fig, "Hips/Spine/Chest/Shoulder.R/UpperArm.R");
    a->SetTrigger("Hit");
    // Six steps are 0.12 s, early enough to catch the flinch before the arm returns.
    tw.Step(6);
    EXPECT_TRUE(a->GetCurrentStateInfo(1).IsName("Hit"));
    EXPECT_GT(Math::Angle(hold, Pointing(fig, shieldArm)), 15.0f) << "knocked back";
    // The right arm may drift a few degrees because the base layer keeps playing, but it must not
    // follow the 15 degrees or more of the shield arm.
    EXPECT_LT(Math::Angle(rightArm, Pointing(fig, "Hips/Spine/Chest/Shoulder.R/UpperArm.R")), 5.0f)
        << "the mask keeps the flinch off the rest of the body";
    // After a further second layer 1 must have found its own way back to Hold, while layer 0 is in
    // Idle and the arm is within 3 degrees of where it began.
    tw.StepSeconds(1);
    EXPECT_TRUE(a->GetCurrentStateInfo(1).IsName("Hold"));
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
    EXPECT_LT(Math::Angle(hold, Pointing(fig, shieldArm)), 3.0f);
}

} // namespace
