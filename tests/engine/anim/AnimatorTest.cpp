// The Animator: states by name, transitions by conditions and exit time, triggers consumed once,
// cross-fade weights (also when one fade interrupts another), layers with masks and additive
// blending, clip events, and unknown names reported once.
#include <cmath>

#include "AnimFixture.h"

namespace AnimTest {
namespace {

class AnimatorTest : public AnimFixture {
protected:
    // Each clip holds Bone at an x of its own (1, 2, 4 and 3), so BoneX() tells which one is
    // playing. "once" lasts half a second and does not loop; the others loop every second, which
    // makes their normalized time equal to seconds.
    void SetUp() override {
        HoldClip("a", 1);
        HoldClip("b", 2);
        HoldClip("c", 4);
        HoldClip("once", 3, 0.5f, false);
    }
    // `seconds` of game time in frames of 0.02 s.
    void Run(float seconds) { tw.Step(static_cast<int>(std::lround(seconds / 0.02f))); }
};

// A piece of JSON that tests insert into a controller with fmt. It goes in as an argument, so its
// braces stay single while those of the format string around it are doubled.
constexpr const char* Params =
    R"("parameters": [{"name": "Go", "type": "Trigger"}, {"name": "Ready", "type": "Bool"},
    {"name": "Speed", "type": "Float"}, {"name": "Count", "type": "Int", "default": 2}])";

TEST_F(AnimatorTest, PlaysTheDefaultStateAndStatesByName) {
    // The default state is the second in the list, so playing B shows that the field was read and
    // not just the first state taken.
    auto* a = AddAnimator(fmt::format(R"({{{}, "layers": [{{"defaultState": "B", "states": [
        {{"name": "A", "clip": "anim/a"}}, {{"name": "B", "clip": "anim/b"}}]}}]}})",
                                      Params));
    tw.Step();
    EXPECT_FLOAT_EQ(BoneX(), 2);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("B"));
    EXPECT_EQ(a->GetCurrentStateInfo().nameHash, Animator::StringToHash("B"));
    a->Play("A");
    tw.Step();
    EXPECT_FLOAT_EQ(BoneX(), 1);
    Run(0.5f);
    // One frame after Play and 25 more make 26 frames of 0.02 s, or 0.52 of the one-second clip.
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.52f, 1e-3f);
    a->Play("A"); // already playing: keeps its time
    tw.Step();
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.54f, 1e-3f);
    // An explicit start time moves even a state that is already playing: it jumps to 0.25, and the
    // next frame adds 0.02.
    a->Play("A", 0, 0.25f);
    tw.Step();
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.27f, 1e-3f);
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionThatUsesThem) {
    // A and B hand over to each other on the same trigger: one SetTrigger makes one move.
    auto* a = AddAnimator(fmt::format(
        R"({{{}, "layers": [{{"states": [{{"name": "A", "clip": "anim/a"}}, {{"name": "B", "clip": "anim/b"}}],
        "transitions": [{{"from": "A", "to": "B", "duration": 0, "conditions": [{{"parameter": "Go", "mode": "If"}}]}},
                        {{"from": "B", "to": "A", "duration": 0, "conditions": [{{"parameter": "Go", "mode": "If"}}]}}]}}]}})",
        Params));
    tw.Step();
    a->SetTrigger("Go");
    tw.Step(5);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("B"));
    EXPECT_FLOAT_EQ(BoneX(), 2);
    a->SetTrigger("Go");
    // Withdraws the trigger before any frame has seen it, so B stays. Left set, it would have
    // taken the B to A transition.
    a->ResetTrigger("Go");
    tw.Step(5);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("B"));
    // Setting the trigger again after a reset works as usual, and the move is made in the very
    // next frame.
    a->SetTrigger("Go");
    tw.Step();
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("A"));
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheSourceAndLoopsCheckEveryPass) {
    // A loops (1 s); to B at normalized 0.5 once Ready; "once" (0.5 s) leaves to A at its end.
    auto* a = AddAnimator(fmt::format(
        R"({{{}, "layers": [{{"states": [{{"name": "A", "clip": "anim/a"}}, {{"name": "B", "clip": "anim/b"}},
            {{"name": "Once", "clip": "anim/once"}}],
        "transitions": [{{"from": "A", "to": "B", "duration": 0, "hasExitTime": true, "exitTime": 0.5,
                          "conditions": [{{"parameter": "Ready", "mode": "If"}}]}},
                        {{"from": "Once", "to": "A", "duration": 0, "hasExitTime": true, "exitTime": 1}}]}}]}})",
        Params));
    tw.Step();
    a->SetBool("Ready", true);
    // About 0.3 of the pass has been played, short of 0.5, so Ready alone is not enough. The next
    // 0.3 s carries A over its exit point while Ready holds.
    Run(0.3f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("A")) << "before the exit time";
    Run(0.3f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("B"));

    // Ready only after the exit point of this pass: the move waits for the next pass's.
    a->Play("A", 0, 0);
    // A restarts at 0 and passes 0.5 with Ready off. Ready comes on at 0.7, too late for this
    // pass; at 1.2 A is still playing, and the exit point of the second pass at 1.5 lies within
    // the last 0.4 s.
    a->SetBool("Ready", false);
    Run(0.7f);
    a->SetBool("Ready", true);
    Run(0.5f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("A")) << "0.2 into the second pass";
    Run(0.4f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("B"));

    // This transition has no conditions, so the exit time alone fires it. After 0.4 s the
    // half-second clip is at 0.8, and 0.2 s later it is past its end. Ready is still true, but A
    // has then played for only about 0.1 s and can't move on to B yet.
    a->Play("Once");
    Run(0.4f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Once"));
    Run(0.2f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("A"));
}

TEST_F(AnimatorTest, NumericConditionsAndAnyStateWithoutRestartingItself) {
    // The transition to C needs both of its conditions at once, and "Any State" lets it start from
    // A or B alike.
    auto* a = AddAnimator(fmt::format(
        R"({{{}, "layers": [{{"states": [{{"name": "A", "clip": "anim/a"}}, {{"name": "B", "clip": "anim/b"}},
            {{"name": "C", "clip": "anim/c"}}],
        "transitions": [{{"from": "Any State", "to": "C", "duration": 0, "conditions": [{{"parameter": "Speed", "mode": "Greater", "threshold": 5}},
                                                                                      {{"parameter": "Count", "mode": "NotEqual", "threshold": 2}}]}},
                        {{"from": "A", "to": "B", "duration": 0, "conditions": [{{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}}]}}]}}]}})",
        Params));
    // Set before the first frame, so A is left for B in that same frame: 1 is above 0.5 but not
    // above 5.
    a->SetFloat("Speed", 1);
    tw.Step();
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("B"));
    a->SetFloat("Speed", 6);
    tw.Step();
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("B")) << "Count is still its default 2";
    // 3 differs from the threshold 2, and Speed is still 6, so now both conditions hold.
    a->SetInteger("Count", 3);
    tw.Step();
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("C"));
    // The conditions for C hold in all of these 25 frames. If C could enter itself, its time would
    // fall back each frame and never get near 0.45.
    Run(0.5f);
    EXPECT_GT(a->GetCurrentStateInfo().normalizedTime, 0.45f)
        << "C is not restarted while its condition holds";
    EXPECT_EQ(a->GetInteger("Count"), 3);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 6);
}

TEST_F(AnimatorTest, CrossFadeWeightsRiseWithTimeAndAnInterruptionFadesFromThePoseShown) {
    auto* a = AddAnimator(
        R"({"layers": [{"states": [{"name": "A", "clip": "anim/a"}, {"name": "B", "clip": "anim/b"},
        {"name": "C", "clip": "anim/c"}]}]})");
    tw.Step();
    a->CrossFade("B", 0.5f);
    // The fade counts as a transition from the call on, before any frame has run.
    EXPECT_TRUE(a->IsInTransition());
    for (int frame = 1; frame <= 10; ++frame) {
        tw.Step();
        // The weight is the elapsed time over the fade's length. At frame 10 it is 0.2 / 0.5 =
        // 0.4, so Bone is at 1 + 0.4 * (2 - 1) = 1.4.
        float w = frame * 0.02f / 0.5f;
        EXPECT_NEAR(BoneX(), 1 + w, 1e-4f) << frame;
        EXPECT_NEAR(a->GetAnimatorTransitionInfo().normalizedTime, w, 1e-4f);
    }
    // While a fade runs, the state being left is the current one and the target is the next one;
    // they change roles when it ends.
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("A"));
    EXPECT_TRUE(a->GetNextStateInfo().IsName("B"));
    // 1.4 shown; C (x = 4) from there over 0.5 s.
    a->CrossFade("C", 0.5f);
    Run(0.24f);
    // 0.24 s of 0.5 is a weight of 0.48, so Bone is at 1.4 + 2.6 * 0.48 = 2.648. A fade that
    // started from A's own pose would give 2.44 and one from B's 2.96, so the value tells the
    // three apart.
    EXPECT_NEAR(BoneX(), 1.4f + (4 - 1.4f) * 0.48f, 1e-3f);
    // The two runs add up to 0.54 s, just past the end of the fade.
    Run(0.3f);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("C"));
    EXPECT_FLOAT_EQ(BoneX(), 4);
}

TEST_F(AnimatorTest, LayersBlendByWeightMaskAndAdditiveOffsets) {
    // This clip moves both Bone and Other to 10, so Bone would show it if the mask let layer 1
    // through.
    HoldClip("both", 10, 1, true, true);
    // Additive: Bone moves +0.5 from its first frame, and Tip's rest pose is kept under a relative curve.
    Write("anim/add.json",
          R"({"length": 1, "loop": true, "tracks": [{"path": "Bone", "position": {"interpolation": "Step",
        "keys": [{"t": 0, "v": [5, 0, 0]}, {"t": 0.01, "v": [5.5, 0, 0]}]}}]})");
    auto* a = AddAnimator(R"({"layers": [
        {"states": [{"name": "A", "clip": "anim/a"}]},
        {"name": "Arm", "mask": ["Other"], "states": [{"name": "Both", "clip": "anim/both"}]},
        {"name": "Breath", "blending": "Additive", "weight": 0.5, "states": [{"name": "Add", "clip": "anim/add"}]}]})");
    // Three frames go past the key at 0.01 s. The Step curve then holds 5.5, which is 0.5 from its
    // first frame, and the layer's weight of 0.5 halves that to 0.25. The absolute value 5 never
    // reaches Bone.
    tw.Step(3);
    EXPECT_FLOAT_EQ(OtherX(), 10) << "the masked layer moves its own bones";
    EXPECT_FLOAT_EQ(BoneX(), 1 + 0.25f)
        << "base, plus half of the additive offset; the mask keeps layer 1 off Bone";
    EXPECT_EQ(a->GetLayerIndex("Arm"), 1);
    // A quarter of the way from the rest value 0 to the layer's 10 gives 2.5.
    a->SetLayerWeight(1, 0.25f);
    tw.Step();
    EXPECT_NEAR(OtherX(), 2.5f, 1e-4f) << "Other's rest x is 0";
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.25f);
}

TEST_F(AnimatorTest, AdditiveRotationsTurnOnTopOfTheBasePoseByTheirMotionSinceTheFirstFrame) {
    // Base: Bone turned 30 degrees about Y. Additive: from a 10 degree tilt about Z at its first
    // frame to 50 degrees, so it adds 40 degrees about Z after the base (half of it at weight 0.5).
    Write(
        "anim/turn.json",
        R"({"length": 1, "loop": true, "tracks": [{"path": "Bone", "rotation": {"keys": [{"t": 0, "v": [0, 30, 0]}]}}]})");
    Write("anim/tilt.json",
          R"({"length": 1, "loop": true, "tracks": [{"path": "Bone", "rotation": {"interpolation": "Step",
        "keys": [{"t": 0, "v": [0, 0, 10]}, {"t": 0.01, "v": [0, 0, 50]}]}}]})");
    auto* a = AddAnimator(R"({"layers": [{"states": [{"name": "T", "clip": "anim/turn"}]},
        {"blending": "Additive", "states": [{"name": "Tilt", "clip": "anim/tilt"}]}]})");
    tw.Step(3);
    // A quaternion and its negative are the same rotation, hence the absolute value. The limit
    // allows a difference of about half a degree.
    auto near = [&](const Quaternion& expected) {
        return std::fabs(glm::dot(bone->transform().localRotation(), expected)) > 1 - 1e-5f;
    };
    // The additive turn stands on the right of the product, so it is made about Bone's own Z axis
    // after the base turn. The other order would give a different rotation.
    EXPECT_TRUE(near(Math::Euler(0, 30, 0) * Math::Euler(0, 0, 40)));
    // Half the weight gives half the angle, 20 degrees, while the base turn of 30 stays whole.
    a->SetLayerWeight(1, 0.5f);
    tw.Step();
    EXPECT_TRUE(near(Math::Euler(0, 30, 0) * Math::Euler(0, 0, 20)));
}

TEST_F(AnimatorTest, RelativeCurvesOffsetTheRestPose) {
    Write("anim/rel.json", R"({"length": 1, "tracks": [{"path": "Bone/Tip", "position": {"relative": true,
        "keys": [{"t": 0, "v": [0.5, 0, 0]}]}, "rotation": {"relative": true, "keys": [{"t": 0, "v": [0, 90, 0]}]}}]})");
    // Set before the Animator is added, so that the tilted pose is the rest pose the curves start
    // from.
    tip->transform().SetLocalRotation(Math::Euler(0, 0, 30));
    AddAnimator(R"({"layers": [{"states": [{"name": "R", "clip": "anim/rel"}]}]})");
    tw.Step(3);
    // The rest position (0, 1, 0) plus the curve's (0.5, 0, 0). An absolute curve would have put y
    // at 0.
    EXPECT_NEAR(glm::distance(tip->transform().localPosition(), Vector3(0.5f, 1, 0)), 0, 1e-5f);
    // Rest rotation first, then the curve's, so the 90 degrees turn about the tilted Y axis of
    // Tip.
    Quaternion expected = Math::Euler(0, 0, 30) * Math::Euler(0, 90, 0);
    EXPECT_NEAR(std::fabs(glm::dot(tip->transform().localRotation(), expected)), 1, 1e-5f);
}

TEST_F(AnimatorTest, ClipEventsReachListenersOncePerPass) {
    // The clip lasts half a second, so the event comes round every 0.5 s, first at 0.1.
    HoldClip("steps", 1, 0.5f, true, false, R"([{"time": 0.1, "name": "Step", "int": 7}])");
    auto* a = AddAnimator(R"({"layers": [{"states": [{"name": "Walk", "clip": "anim/steps"}]}]})");
    int steps = 0;
    a->onEvent.Add([&](const AnimationEvent& e) {
        EXPECT_EQ(e.intParameter, 7);
        ++steps;
    });
    // Two full passes and 0.2 s of a third. The end lies well away from the events on either side,
    // at 1.1 and 1.6, so rounding of the frame times can't change the count.
    Run(1.2f);
    EXPECT_EQ(steps, 3); // at 0.1, 0.6 and 1.1
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndChangeNothing) {
    auto* a = AddAnimator(
        fmt::format(R"({{{}, "layers": [{{"states": [{{"name": "A", "clip": "anim/a"}}]}}]}})", Params));
    tw.Step();
    // Drops the entries logged so far, because the test counts all the errors in the log further
    // down.
    Log::ClearEntries();
    // Repeated on purpose: three rounds of four wrong calls make twelve, and the log may hold just
    // one error for each distinct mistake.
    for (int i = 0; i < 3; ++i) {
        a->Play("Taunt4");
        a->CrossFade("Taunt4", 0.2f);
        a->SetBool("Winner", true);
        a->SetBool("Go", true); // a trigger, not a bool
        tw.Step();
    }
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("A"));
    EXPECT_FLOAT_EQ(BoneX(), 1);
    size_t errors = 0;
    for (const auto& e : Log::Entries())
        if (e.level == LogLevel::Error) ++errors;
    // One for the state, which Play and CrossFade share, one for the missing parameter and one for
    // the parameter of the wrong type.
    EXPECT_EQ(errors, 3u);
    EXPECT_TRUE(Log::Contains("no state \"Taunt4\" in anim/controller.json", LogLevel::Error));
    EXPECT_TRUE(Log::Contains("no parameter \"Winner\"", LogLevel::Error));
    EXPECT_TRUE(Log::Contains("\"Go\" is a Trigger parameter, not a Bool", LogLevel::Error));
    // The message also names the object, so that an author can tell which of several Animators
    // asked for the name.
    EXPECT_TRUE(Log::Contains("Animator on \"Root\"", LogLevel::Error));
}

TEST_F(AnimatorTest, DisabledOrDestroyedTheBonesStayWhereTheyAre) {
    auto* a = AddAnimator(
        R"({"layers": [{"states": [{"name": "A", "clip": "anim/a"}, {"name": "B", "clip": "anim/b"}]}]})");
    tw.Step();
    // A disabled Animator writes no bones, so the value set by hand below survives three frames.
    // It still accepts Play, and B shows in the first frame after it is enabled again.
    a->SetEnabled(false);
    a->Play("B");
    bone->transform().SetLocalPosition({7, 0, 0}); // a ragdoll moves it now
    tw.Step(3);
    EXPECT_FLOAT_EQ(BoneX(), 7);
    a->SetEnabled(true);
    tw.Step();
    EXPECT_FLOAT_EQ(BoneX(), 2) << "the state played while disabled carries on";
    Destroy(a);
    // One frame for the removal to go through before the bone is placed by hand.
    tw.Step();
    bone->transform().SetLocalPosition({7, 0, 0});
    tw.Step(2);
    EXPECT_FLOAT_EQ(BoneX(), 7);
    // The animation system must not keep an entry for the destroyed Animator, as it would go on
    // updating an object that is gone.
    EXPECT_EQ(tw.world().GetSubsystem<AnimationSystem>().driverCount(), 0u);
}

TEST_F(AnimatorTest, BadControllersAreRefusedWithFilePointerAndExpectation) {
    // `pointer` must equal the reported JSON pointer exactly, while `expected` need only occur in
    // the message. Each text holds one mistake, so there is no doubt which is reported. For that
    // reason some transitions carry hasExitTime: one with neither a condition nor an exit time is
    // refused for that alone. States without a clip are accepted.
    struct Case {
        std::string text;
        const char* pointer;
        const char* expected;
    } cases[] = {
        {R"({"layers": []})", "/layers", "at least one layer"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "anim/a"}], "transitions": [{"from": "A", "to": "Z", "hasExitTime": true}]}]})",
         "/layers/0/transitions/0/to", "the name of a state of this layer, got \"Z\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "Any", "to": "A", "hasExitTime": true}]}]})",
         "/layers/0/transitions/0/from", "\"Any State\" or the name of a state"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "/layers/0/transitions/0/conditions", "at least one condition"},
        {R"({"parameters": [{"name": "Hit", "type": "Trigger"}], "layers": [{"states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Hit", "mode": "IfNot"}]}]}]})",
         "/layers/0/transitions/0/conditions/0/mode", "mode If for a Trigger"},
        {R"({"parameters": [{"name": "S", "type": "Float"}], "layers": [{"states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "S", "mode": "Greater"}]}]}]})",
         "/layers/0/transitions/0/conditions/0/threshold", "the threshold"},
        {R"({"layers": [{"states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Nope", "mode": "If"}]}]}]})",
         "/layers/0/transitions/0/conditions/0/parameter", "got \"Nope\""},
        {R"({"parameters": [{"name": "W", "type": "Bool", "default": 3}], "layers": [{"states": [{"name": "A"}]}]})",
         "/parameters/0/default", "true or false"},
        {R"({"parameters": [{"name": "W", "type": "Flag"}], "layers": [{"states": [{"name": "A"}]}]})",
         "/parameters/0/type", "one of Bool, Trigger, Int, Float"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "/layers/0/states/1/name",
         "used once"},
        {R"({"layers": [{"states": [{"name": "Any State"}]}]})", "/layers/0/states/0/name", "reserved"},
        {R"({"layers": [{"defaultState": "B", "states": [{"name": "A"}]}]})", "/layers/0/defaultState",
         "got \"B\""},
        {R"({"layers": [{"weight": 2, "states": [{"name": "A"}]}]})", "/layers/0/weight", "from 0 to 1"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "/etc/passwd"}]}]})", "/layers/0/states/0/clip",
         "relative path inside the content folder"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new file for each case, so nothing loaded for an earlier one can answer for it. The
        // load takes the path without its extension, and the error gives the file with it.
        std::string path = "anim/bad" + std::to_string(++n);
        Write(path + ".json", c.text);
        ContentError error;
        EXPECT_FALSE(Anim::LoadController(tw.world(), path, &error)) << c.text;
        EXPECT_EQ(error.pointer, c.pointer) << error.Message();
        EXPECT_NE(error.expected.find(c.expected), std::string::npos) << error.Message();
        EXPECT_EQ(error.file, path + ".json");
    }
    // A bad clip named by a controller is reported in the clip's own file, saying who asked.
    Write("anim/broken.json", R"({"length": -1, "tracks": []})");
    // This controller is well formed; its load fails because the clip it names has a negative
    // length.
    Write("anim/uses.json", R"({"layers": [{"states": [{"name": "A", "clip": "anim/broken"}]}]})");
    ContentError error;
    EXPECT_FALSE(Anim::LoadController(tw.world(), "anim/uses", &error));
    EXPECT_EQ(error.file, "anim/broken.json");
    EXPECT_EQ(error.pointer, "/length");
    // The position is that of the mistake in the clip, and the text adds the place in the
    // controller that led there, so both files can be found from one error.
    EXPECT_NE(error.expected.find("referenced from anim/uses.json: /layers/0/states/0/clip"),
              std::string::npos)
        << error.Message();
}

} // namespace
} // namespace AnimTest
