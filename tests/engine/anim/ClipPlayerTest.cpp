// The clip player: fades between clips on a layer, restarts that fade the old copy out, end
// callbacks (with speed, and a callback that plays the next clip), per-layer masks and Stop.
#include "AnimFixture.h"

namespace AnimTest {
namespace {

class ClipPlayerTest : public AnimFixture {
protected:
    void SetUp() override {
        HoldClip("a", 1);
        HoldClip("b", 2);
        HoldClip("both", 10, 1, true, true);
        // 0.5 s, Bone's x going 0 -> 5.
        Write("anim/ramp.json", R"({"length": 0.5, "tracks": [{"path": "Bone", "position": {"keys": [
            {"t": 0, "v": [0, 0, 0]}, {"t": 0.5, "v": [5, 0, 0]}]}}]})");
        player = root->AddComponent<ClipPlayer>();
    }
    ClipPlayer* player = nullptr;
};

TEST_F(ClipPlayerTest, PlayFadesTheLayersOtherClipsOut) {
    ClipState* a = player->Play(Clip("a"));
    tw.Step();
    EXPECT_FLOAT_EQ(BoneX(), 1);
    ClipState* b = player->Play(Clip("b"), 0.4f);
    EXPECT_EQ(player->CurrentState(), b);
    for (int frame = 1; frame <= 10; ++frame) {
        tw.Step();
        float w = frame * 0.02f / 0.4f;
        EXPECT_NEAR(BoneX(), 1 + w, 1e-4f) << frame;
        EXPECT_NEAR(b->weight(), w, 1e-4f);
        EXPECT_NEAR(a->weight(), 1 - w, 1e-4f);
    }
    tw.StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(BoneX(), 2);
    EXPECT_FALSE(a->isActive());
    // Played again at once: the same state, weight 1 straight away.
    EXPECT_EQ(player->Play(Clip("b")), b);
    EXPECT_FLOAT_EQ(b->weight(), 1);
}

TEST_F(ClipPlayerTest, FromStartFadesTheRunningCopyOutWhileANewOneStarts) {
    ClipState* first = player->Play(Clip("ramp"));
    tw.StepSeconds(0.2f - 1e-4f); // x = 2
    ClipState* again = player->Play(Clip("ramp"), 0.2f, 0, FadeMode::FromStart);
    ASSERT_NE(again, first);
    EXPECT_EQ(again->time(), 0);
    tw.Step(5); // 0.1 s: the old copy at 0.3 s (x = 3) weighs 0.5, the new one at 0.1 s (x = 1) 0.5
    EXPECT_NEAR(BoneX(), 2, 1e-3f);
    // Continue keeps the time of the copy playing.
    ClipState* same = player->Play(Clip("ramp"), 0.2f);
    EXPECT_EQ(same, again);
    EXPECT_NEAR(same->time(), 0.1, 1e-4);
}

TEST_F(ClipPlayerTest, EndCallbackFiresOnceAtTheEndAndMayPlayTheNextClip) {
    int ends = 0;
    ClipState* ramp = player->Play(Clip("ramp"));
    ramp->speed = 2; // 0.25 s
    ramp->onEnd = [&] {
        ++ends;
        player->Play(Clip("a"), 0); // back to idle, as a throwing hand does
    };
    tw.StepSeconds(0.24f - 1e-4f);
    EXPECT_EQ(ends, 0);
    EXPECT_NEAR(BoneX(), 4.8f, 1e-3f);
    tw.Step();
    EXPECT_EQ(ends, 1);
    tw.Step();
    EXPECT_FLOAT_EQ(BoneX(), 1);
    tw.StepSeconds(1);
    EXPECT_EQ(ends, 1);

    // A looping clip ends at every wrap.
    int wraps = 0;
    player->Play(Clip("b"), 0, 0, FadeMode::FromStart)->onEnd = [&] { ++wraps; };
    tw.StepSeconds(2.5f);
    EXPECT_EQ(wraps, 2);
    // Playing replaces the callback of the state played.
    player->Play(Clip("b"));
    tw.StepSeconds(1);
    EXPECT_EQ(wraps, 2);
}

TEST_F(ClipPlayerTest, LayerMasksKeepEachLayerOnItsBonesAndStopLeavesThePose) {
    player->Play(Clip("a"));
    player->SetLayerMask(1, {"Other"});
    player->Play(Clip("both"), 0, 1);
    tw.Step();
    EXPECT_FLOAT_EQ(BoneX(), 1);
    EXPECT_FLOAT_EQ(OtherX(), 10);
    player->SetLayerWeight(1, 0.5f);
    tw.Step();
    EXPECT_FLOAT_EQ(OtherX(), 5);
    player->Stop(1);
    other->transform().SetLocalPosition({-3, 0, 0});
    player->Stop();
    bone->transform().SetLocalPosition({-4, 0, 0});
    tw.Step(2);
    EXPECT_FLOAT_EQ(OtherX(), -3);
    EXPECT_FLOAT_EQ(BoneX(), -4);
    EXPECT_EQ(player->CurrentState(1), nullptr);
}

TEST_F(ClipPlayerTest, TransitionsCarryFadeSpeedAndStartTime) {
    ClipTransition t;
    t.clip = Clip("ramp");
    t.fadeDuration = 0;
    t.speed = 0.5f;
    t.normalizedStartTime = 0.5f;
    ClipState* s = player->Play(t);
    tw.Step(5); // 0.25 + 0.05 s of clip time
    EXPECT_NEAR(BoneX(), 3, 1e-3f);
    EXPECT_NEAR(s->normalizedTime(), 0.6f, 1e-4f);
    Log::ClearEntries();
    EXPECT_EQ(player->Play(nullptr), nullptr);
    EXPECT_TRUE(Log::Contains("no clip to play", LogLevel::Error));
}

} // namespace
} // namespace AnimTest
