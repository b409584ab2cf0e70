// The feedback player: steps in time order on real time, freezes that give the time scale back,
// punches that settle, flashes that clear, spawned effects, and sequences read from scene fields.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/audio/Synth.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentCache.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/rig/VirtualCamera.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Keeps each request together with the real time at which it arrived, so tests can check order and
// timing separately.
struct Recorder : IHapticSink {
    std::vector<std::pair<HapticRequest, double>> calls;
    void Request(HapticRequest r) override { calls.emplace_back(r, World::Current().time().realtime); }
    // Drops the times, leaving only the order to compare.
    std::vector<HapticRequest> Kinds() const {
        std::vector<HapticRequest> k;
        for (auto& c : calls)
            k.push_back(c.first);
        return k;
    }
};

FeedbackStep Step(FeedbackStepKind kind, float delay, float duration = 0.2f) {
    FeedbackStep s;
    s.kind = kind;
    s.delay = delay;
    s.duration = duration;
    return s;
}
FeedbackStep Haptic(HapticRequest r, float delay) {
    // Duration 0, so the step adds no more than its delay to the length of a sequence.
    FeedbackStep s = Step(FeedbackStepKind::Haptic, delay, 0);
    s.haptic = r;
    return s;
}

TEST(FeedbackPlayer, RunsItsStepsInTimeOrderWithPausesHoldingLaterStepsBack) {
    TestWorld tw(0.02f);
    Recorder sink;
    auto* player = tw.CreateWith<FeedbackPlayer>("feedback");
    player->SetHapticSink(&sink);
    auto* body = tw.Create("body");
    FeedbackStep punch = Step(FeedbackStepKind::PositionPunch, 0.1f, 0.2f);
    punch.target = &body->transform();
    punch.amount = {0, 1, 0};
    // Deliberately not in time order. A pause delays only the steps listed after it: Heavy is due
    // at 0.3, the punch at 0.1 and Medium at 0, while the pause of 0.2 moves Success to 0.2 + 0.05
    // = 0.25 and Light to 0.2. Played by time, the haptics come as Medium, Light, Success, Heavy.
    player->steps = {Haptic(HapticRequest::HeavyImpact, 0.3f), punch,
                     Haptic(HapticRequest::MediumImpact, 0),   Step(FeedbackStepKind::Pause, 0.0f, 0.2f),
                     Haptic(HapticRequest::Success, 0.05f),    Haptic(HapticRequest::LightImpact, 0)};
    // The latest end counts, not the sum: the punch ends at 0.1 + 0.2 and Heavy is due at 0.3,
    // both later than Success at 0.25.
    EXPECT_FLOAT_EQ(player->TotalDuration(), 0.3f);

    player->Play();
    EXPECT_EQ(sink.Kinds(), std::vector<HapticRequest>{HapticRequest::MediumImpact})
        << "due at once: inside Play";
    // Negative until the body first leaves height 0; after that the time is kept, so later swings
    // of the punch do not overwrite it.
    double moved = -1;
    tw.StepUntil([&] {
        if (moved < 0 && body->transform().position().y != 0) moved = tw.world().time().realtime;
        return !player->isPlaying();
    });
    EXPECT_EQ(sink.Kinds(),
              (std::vector<HapticRequest>{HapticRequest::MediumImpact, HapticRequest::LightImpact,
                                          HapticRequest::Success, HapticRequest::HeavyImpact}));
    ASSERT_EQ(sink.calls.size(), 4u);
    // Steps can run only on a frame, so each may be up to one frame of 0.02 s late; the tolerance
    // is just above that.
    EXPECT_NEAR(sink.calls[1].second, 0.2, 0.021);  // after the pause
    EXPECT_NEAR(sink.calls[2].second, 0.25, 0.021); // pause + its own delay
    EXPECT_NEAR(sink.calls[3].second, 0.3, 0.021);  // its own delay, before the pause
    EXPECT_NEAR(moved, 0.1, 0.021);
    // Another 0.3 s, in which the punch must be at rest and no haptic may fire a second time.
    tw.Step(15);
    EXPECT_EQ(body->transform().position(), Vector3(0)) << "a punch settles where it began";
    EXPECT_EQ(sink.calls.size(), 4u);

    // Steps cut down while the sequence plays: the ones gone are skipped, not read past the end.
    player->Play();
    // Leaves index 0, the Heavy step due at 0.3. Medium has already fired inside Play, so the
    // count goes from 4 to 5 and then to 6, while the other steps no longer exist when their time
    // comes.
    player->steps.resize(1);
    tw.StepSeconds(0.5f);
    EXPECT_EQ(sink.calls.size(), 6u) << "the first Medium at once, then the Heavy still there";
}

TEST(FeedbackPlayer, AFreezeHoldsTheTimeScaleOnRealTimeAndAlwaysGivesItBack) {
    TestWorld tw(0.02f);
    Recorder sink;
    // Not 1, so that restoring the scale found before the freeze can be told from resetting it to
    // the default.
    Time::SetTimeScale(0.5f);
    auto make = [&](float duration) {
        auto* p = tw.CreateWith<FeedbackPlayer>("freezer");
        p->SetHapticSink(&sink);
        FeedbackStep freeze = Step(FeedbackStepKind::TimeFreeze, 0, duration);
        freeze.timeScale = 0;
        // The haptic is due 0.1 s into a freeze at scale 0, where game time stands still; it can
        // arrive only if the sequence counts real time.
        p->steps = {freeze, Haptic(HapticRequest::HeavyImpact, 0.1f)};
        return p;
    };
    auto* a = make(0.2f);
    auto* b = make(0.4f);
    a->Play();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    tw.Step(3);
    // Starts 0.06 s after the first, when the scale is already 0. That 0 must not be taken for the
    // value to give back: the first freeze ends at about 0.2 s, this one at about 0.46 s, and only
    // then may 0.5 return.
    b->Play(); // overlapping freezes
    tw.StepUntil([&] { return sink.calls.size() == 2; }, 20);
    EXPECT_EQ(sink.calls.size(), 2u) << "the sequence runs on real time while the game is frozen";
    tw.StepUntil([&] { return !a->isPlaying(); }, 20);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the longer freeze still holds";
    tw.StepUntil([&] { return !b->isPlaying(); }, 40);
    EXPECT_EQ(Time::timeScale(), 0.5f);

    // Stopped, disabled or destroyed in the middle: the scale comes back at once.
    a->Play();
    a->Stop();
    EXPECT_EQ(Time::timeScale(), 0.5f);
    a->Play();
    a->gameObject().SetActive(false);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    b->Play();
    tw.world().Destroy(&b->gameObject());
    // Destroy is deferred, unlike Stop and SetActive above, so a frame has to pass before the
    // scale is checked.
    tw.Step();
    EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST(FeedbackPlayer, ReplaysAndStopsSettleEveryStepAndSpawnedEffectsCleanUp) {
    TestWorld tw(0.02f);
    auto* player = tw.CreateWith<FeedbackPlayer>("coin");
    auto* flashImage = tw.Create("flash")->AddComponent<UI::Image>();
    // Fully transparent is the resting state the flash has to return to.
    flashImage->color = Color(1, 1, 1, 0);
    auto* templates = tw.Create("templates"); // inactive, as prefab templates are kept
    templates->SetActive(false);
    auto* effect = tw.Create("sparks template", &templates->transform());
    auto* ps = effect->AddComponent<ParticleSystem>();
    // Not looping, with a stop action of Destroy, so a spawned copy removes itself: 0.1 s of
    // duration plus 0.2 s of particle lifetime, well within the 0.6 s stepped at the end.
    ps->looping = false;
    ps->duration = 0.1f;
    ps->rateOverTime = 0;
    ps->bursts.push_back({0, 4});
    ps->startLifetime = 0.2f;
    ps->stopAction = ParticleStopAction::Destroy;

    FeedbackStep punch = Step(FeedbackStepKind::ScalePunch, 0, 0.3f);
    punch.amount = {0.5f, 0.5f, 0.5f};
    FeedbackStep flash = Step(FeedbackStepKind::Flash, 0, 0.3f);
    flash.image = flashImage;
    flash.color = Color(1, 0, 0, 0.8f);
    FeedbackStep spawn = Step(FeedbackStepKind::Particles, 0, 0);
    spawn.prefab = effect;
    FeedbackStep sound = Step(FeedbackStepKind::Sound, 0, 0);
    sound.sound = Synth::Pop();
    player->steps = {punch, flash, spawn, sound};
    player->transform().SetPosition({3, 0, 0});

    // Counted before the first Play; the same number must come back once the spawned copies are
    // gone.
    size_t before = tw.scene().objectCount();
    // Each round lasts 4 frames, 0.08 s of a 0.3 s punch, so every replay interrupts the one
    // before. If a replay took the scale in mid-punch as its resting value, the error would grow
    // with each tap.
    for (int i = 0; i < 4; ++i) { // taps faster than the punch lasts
        player->Play();
        EXPECT_EQ(flashImage->color, Color(1, 0, 0, 0.8f));
        tw.Step(4);
        EXPECT_NE(player->transform().localScale(), Vector3(1));
    }
    EXPECT_GT(tw.scene().objectCount(), before) << "effects spawned";
    // Comes 0.08 s into the last punch. Scale and flash are checked with no frame in between, so
    // Stop itself has to put them back.
    player->Stop();
    EXPECT_EQ(player->transform().localScale(), Vector3(1)) << "no drift from overlapping punches";
    EXPECT_FLOAT_EQ(flashImage->color.a, 0.0f);
    ASSERT_NE(player->GetComponent<AudioSource>(), nullptr) << "a sound step brings its own source";
    tw.Step(30);
    EXPECT_EQ(tw.scene().objectCount(), before) << "spawned effects destroyed themselves";
    EXPECT_TRUE(effect->GetComponent<ParticleSystem>()) << "the template stays";
}

// The rig writes the camera after every LateUpdate, so a shake must ride on its pose, not on the
// camera's transform (which the rig would overwrite), and must leave the pose exact afterwards.
TEST(FeedbackPlayer, ACameraShakeRidesOnTheCameraRigAndSettlesOnItsPose) {
    TestWorld tw(0.02f);
    auto* cam = tw.Create("camera");
    // Set before the first Step, so the rig already has a camera to place when that frame runs.
    tw.world().GetSubsystem<Rig::CameraBrain>().SetCamera(&cam->transform());
    auto* vcam = tw.CreateWith<Rig::VirtualCamera>("vcam");
    vcam->transform().SetPosition({0, 5, -10});
    auto* player = tw.CreateWith<FeedbackPlayer>("feedback");
    FeedbackStep shake = Step(FeedbackStepKind::CameraShake, 0, 0.3f);
    shake.amount = {1, 1, 0};
    player->steps = {shake};
    // One frame without a shake lets the rig move the camera to the virtual camera's position,
    // which then serves as the reference pose.
    tw.Step();
    const Vector3 pose = cam->transform().position();
    ASSERT_EQ(pose, Vector3(0, 5, -10));

    player->Play();
    // A shake may pass close to the pose on any single frame, so the largest distance over its 15
    // frames, 0.3 s in all, is what gets checked.
    float furthest = 0;
    for (int i = 0; i < 15; ++i) {
        tw.Step();
        furthest = std::max(furthest, Math::Distance(cam->transform().position(), pose));
    }
    EXPECT_GT(furthest, 0.2f) << "the camera shook";
    // Strengths of 1 on two axes give at most the square root of 2, about 1.41.
    EXPECT_LT(furthest, 1.5f) << "within its strength";
    tw.Step(5);
    EXPECT_LT(Math::Distance(cam->transform().position(), pose), 1e-4f);
    EXPECT_EQ(vcam->transform().position(), Vector3(0, 5, -10)) << "the rig's own state never moved";
    // Taken after the shake has settled. A copy may add one object only; an offset kept as a child
    // of the player would be cloned along with it and raise the count further.
    size_t objects = tw.scene().objectCount();
    GameObject* copy = tw.world().Instantiate(player->gameObject());
    EXPECT_EQ(tw.scene().objectCount(), objects + 1) << "the shake offset is not part of the player's object";
    tw.world().Destroy(&player->gameObject());
    tw.world().Destroy(copy);
    tw.Step();
    // The copy brought the count to objects + 1. Destroying player and copy takes away two, which
    // leaves objects - 1; the third object to go is the shake's offset, which stood in the scene
    // by itself.
    EXPECT_EQ(tw.scene().objectCount(), objects - 2) << "the offset goes with its player";
}

TEST(FeedbackPlayer, SequencesComeFromSceneFieldsAndBadStepsAreRefusedWithTheirPointer) {
    TestWorld tw;
    const ComponentType* type = ComponentRegistry::Find("FeedbackPlayer");
    ASSERT_NE(type, nullptr);
    auto* root = tw.Create("root");
    auto* body = tw.Create("body", &root->transform());
    // The number 5 in the fields below is looked up here, so "target": 5 becomes the body's
    // transform.
    IdTable ids{{"5", body}};
    auto* player = root->AddComponent<FeedbackPlayer>();
    ContentCache& cache = tw.world().GetSubsystem<ContentCache>();
    ReadContext ctx("scenes/x.json", &cache, &ids);
    Json fields = Json::parse(R"({"ignoreTimeScale": false, "steps": [
        {"kind": "RotationPunch", "delay": 0.1, "duration": 0.5, "target": 5, "amount": [0, 30, 0], "vibrato": 4},
        {"kind": "Pause", "duration": 0.25},
        {"kind": "Haptic", "haptic": "HeavyImpact"},
        {"kind": "Sound", "sound": {"synth": "coin"}, "volume": 0.5},
        {"kind": "Sound", "sound": {"synth": "coin"}, "delay": 0.1}]})");
    ASSERT_TRUE(type->ReadFields(*player, fields, ctx)) << ctx.error().Message();
    ASSERT_EQ(player->steps.size(), 5u);
    EXPECT_FALSE(player->ignoreTimeScale);
    EXPECT_EQ(player->steps[0].kind, FeedbackStepKind::RotationPunch);
    EXPECT_EQ(player->steps[0].target.get(), &body->transform());
    EXPECT_EQ(player->steps[0].vibrato, 4);
    EXPECT_EQ(player->steps[2].haptic, HapticRequest::HeavyImpact);
    EXPECT_FLOAT_EQ(player->steps[3].volume, 0.5f);
    ASSERT_NE(player->steps[3].sound, nullptr);
    EXPECT_EQ(player->steps[3].sound, player->steps[4].sound) << "one clip, shared";
    // The rotation punch ends last, at 0.1 + 0.5 = 0.6. The pause moves the steps after it to
    // 0.25, and the final sound to 0.35.
    EXPECT_FLOAT_EQ(player->TotalDuration(), 0.6f);

    // A clone's steps point into the clone.
    root->SetActive(false);
    GameObject* clone = tw.world().Instantiate(*root);
    EXPECT_EQ(clone->GetComponent<FeedbackPlayer>()->steps[0].target.get(),
              &clone->transform().GetChild(0)->gameObject().transform());

    struct Bad {
        const char* json;
        // The start of the place the error must point to; expected is a fragment of its message.
        const char* pointer;
        const char* expected;
    };
    // One kind of mistake each: an unknown step kind, a negative delay, an unknown synth name, a
    // missing sound, an unknown haptic, an object without the needed component, and an unknown
    // field. Id 5 does exist in the table, but the body has no Image, so the reference has to be
    // refused by type.
    for (const Bad& b :
         {Bad{R"([{"kind": "Wobble"}])", "/steps/0/kind", "one of CameraShake"},
          Bad{R"([{"kind": "Pause"}, {"kind": "Haptic", "delay": -1}])", "/steps/1/delay",
              "0 seconds or more"},
          Bad{R"([{"kind": "Sound", "sound": {"synth": "boom"}}])", "/steps/0/sound/synth", "one of tick"},
          Bad{R"([{"kind": "Sound"}])", "/steps/0/sound", "a sound for a Sound step"},
          Bad{R"([{"kind": "Haptic", "haptic": "Buzz"}])", "/steps/0/haptic", "HeavyImpact"},
          Bad{R"([{"kind": "Flash", "image": 5}])", "/steps/0/image", "Image"},
          Bad{R"([{"kind": "Pause", "length": 1}])", "/steps/0", "length"}}) {
        SCOPED_TRACE(b.json);
        // A new player for each case, so nothing read by an earlier one carries over.
        FeedbackPlayer fresh;
        ReadContext bad("scenes/x.json", &cache, &ids);
        Json f{{"steps", Json::parse(b.json)}};
        EXPECT_FALSE(type->ReadFields(fresh, f, bad));
        // Searching backwards from position 0 matches only at the start, which makes this a prefix
        // test: "/steps/0" also accepts a pointer that goes deeper into the step.
        EXPECT_EQ(bad.error().pointer.rfind(b.pointer, 0), 0u) << bad.error().Message();
        EXPECT_NE(bad.error().Message().find(b.expected), std::string::npos) << bad.error().Message();
    }
}

} // namespace
