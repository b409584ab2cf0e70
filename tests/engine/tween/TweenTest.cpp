/*
 * Runs single tweens in a test world with a fixed frame time and checks the values they write,
 * their callbacks and the state of their handles. The fixture gives a box whose transform is
 * animated, while other tests drive local variables through getter and setter lambdas. Play
 * advances whole frames, and a tween writes its value during those steps, so checks follow the
 * Play that brings it to a known point. Those lambdas capture locals by reference, so a tween must
 * be finished or killed before the variables it writes go out of scope and the world steps again.
 * Tests that destroy the target or the world then use only handles and locals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Frames of 1/8 s add up exactly, so sample times land on frames.
constexpr float Frame = 0.125f;

// The world comes first because go is created in it, and t is a reference into go. Once a test
// destroys go, t must not be used again.
class TweenTest : public ::testing::Test {
protected:
    ::Test::TestWorld tw{Frame};
    GameObject* go = tw.Create("box");
    Transform& t = go->transform();

    // Rounds to the nearest frame, so sample times should be multiples of 0.125: a call with 0.3
    // would play 2 frames, or 0.25 s.
    void Play(float seconds) { tw.Step(static_cast<int>(std::lround(seconds / Frame))); }
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Rotations are compared by the angle between them, so callers can allow one small tolerance
// instead of matching quaternion components.
float AngleBetween(const Quaternion& a, const Quaternion& b) { return Math::Angle(a, b); }

// ---- every kind reaches its end ----

struct KindCase {
    const char* name;
    // Starts a tween on the given transform. It must last 1 s, as the loop below expects it to be
    // playing at 0.5 s and gone at 1 s.
    std::function<Tween(Transform&)> make;
    // Checks the pose after the full second. Rows that capture by reference read the starting pose
    // from the test.
    std::function<void(Transform&)> expectEnd;
};

TEST_F(TweenTest, EveryKindEndsOnItsEndValue) {
    // Three different coordinates, so a single-axis move that disturbed another axis would show
    // up.
    const Vector3 start(1, 2, 3);
    const Quaternion startRot = Math::Euler(10, 20, 30);
    const KindCase cases[] = {
        {"Move",
         [](Transform& t) {
             return Tween::Move(t, {4, 5, 6}, 1);
         },
         [](Transform& t) {
             ExpectNear(t.position(), {4, 5, 6});
         }},
        {"MoveX", [](Transform& t) { return Tween::MoveX(t, 9, 1); },
         [&](Transform& t) {
             ExpectNear(t.position(), {9, start.y, start.z});
         }},
        {"MoveY", [](Transform& t) { return Tween::MoveY(t, 9, 1); },
         [&](Transform& t) {
             ExpectNear(t.position(), {start.x, 9, start.z});
         }},
        {"MoveZ", [](Transform& t) { return Tween::MoveZ(t, 9, 1); },
         [&](Transform& t) {
             ExpectNear(t.position(), {start.x, start.y, 9});
         }},
        {"LocalMove",
         [](Transform& t) {
             return Tween::LocalMove(t, {4, 5, 6}, 1);
         },
         [](Transform& t) {
             ExpectNear(t.localPosition(), {4, 5, 6});
         }},
        {"LocalMoveY", [](Transform& t) { return Tween::LocalMoveY(t, -1, 1); },
         [&](Transform& t) {
             ExpectNear(t.localPosition(), {start.x, -1, start.z});
         }},
        {"Scale",
         [](Transform& t) {
             return Tween::Scale(t, {2, 3, 4}, 1);
         },
         [](Transform& t) {
             ExpectNear(t.localScale(), {2, 3, 4});
         }},
        {"ScaleUniform", [](Transform& t) { return Tween::Scale(t, 0.5f, 1); },
         [](Transform& t) {
             ExpectNear(t.localScale(), {0.5f, 0.5f, 0.5f});
         }},
        {"ScaleZ", [](Transform& t) { return Tween::ScaleZ(t, 3, 1); },
         [](Transform& t) {
             ExpectNear(t.localScale(), {1, 1, 3});
         }},
        {"RotateQuaternion", [](Transform& t) { return Tween::Rotate(t, Math::Euler(0, 90, 0), 1); },
         [](Transform& t) { EXPECT_LT(AngleBetween(t.rotation(), Math::Euler(0, 90, 0)), 0.05f); }},
        {"RotateEuler", [](Transform& t) { return Tween::Rotate(t, Vector3(45, 0, 0), 1); },
         [](Transform& t) { EXPECT_LT(AngleBetween(t.rotation(), Math::Euler(45, 0, 0)), 0.05f); }},
        {"LocalRotate", [](Transform& t) { return Tween::LocalRotate(t, Math::Euler(0, 0, 60), 1); },
         [](Transform& t) { EXPECT_LT(AngleBetween(t.localRotation(), Math::Euler(0, 0, 60)), 0.05f); }},
        {"PunchPosition",
         [](Transform& t) {
             // The vector of a punch is a swing away from the pose, not an end value, so the
             // position must come back to where it started. The shakes below follow the same rule.
             return Tween::PunchPosition(t, {0, 1, 0}, 1);
         },
         [&](Transform& t) { ExpectNear(t.localPosition(), start); }},
        {"PunchScale",
         [](Transform& t) {
             return Tween::PunchScale(t, {0.5f, 0.5f, 0.5f}, 1, 4, 0.5f);
         },
         [](Transform& t) {
             ExpectNear(t.localScale(), {1, 1, 1});
         }},
        {"PunchRotation",
         [](Transform& t) {
             return Tween::PunchRotation(t, {0, 30, 0}, 1);
         },
         [&](Transform& t) { EXPECT_LT(AngleBetween(t.localRotation(), startRot), 0.05f); }},
        {"ShakePosition", [](Transform& t) { return Tween::ShakePosition(t, 1, 0.5f); },
         [&](Transform& t) { ExpectNear(t.localPosition(), start); }},
        {"ShakeRotation",
         [](Transform& t) {
             return Tween::ShakeRotation(t, 1, {20, 20, 20});
         },
         [&](Transform& t) { EXPECT_LT(AngleBetween(t.localRotation(), startRot), 0.05f); }},
        {"ShakeScale",
         [](Transform& t) {
             return Tween::ShakeScale(t, 1, {0.3f, 0.3f, 0.3f}, 20, 180, false);
         },
         [](Transform& t) {
             ExpectNear(t.localScale(), {1, 1, 1});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one transform, and the row before left it at its own end, so the full
        // pose is put back before the tween is made and reads its start.
        t.SetLocalPosition(start);
        t.SetLocalRotation(startRot);
        t.SetLocalScale({1, 1, 1});
        Tween tween = c.make(t);
        Play(0.5f);
        EXPECT_TRUE(tween.IsPlaying());
        Play(0.5f);
        c.expectEnd(t);
        // The tween has to be gone here, or it could still write to the transform while the next
        // row plays.
        EXPECT_FALSE(tween.IsActive());
    }
}

TEST_F(TweenTest, LocalMovesStayInTheParentsSpace) {
    GameObject* parent = tw.Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    t.SetParent(&parent->transform(), false);
    Tween::LocalMove(t, {1, 0, 0}, 1);
    Tween::Move(parent->transform(), {20, 0, 0}, 1);
    // Both moves run together. The child goes from 0 to 1 in its parent's space while the parent
    // goes from 10 to 20, giving 21 in the world. A tween that wrote world positions would lose
    // the parent's travel.
    Play(1);
    ExpectNear(t.localPosition(), {1, 0, 0});
    ExpectNear(t.position(), {21, 0, 0});
}

TEST_F(TweenTest, ValuesThroughGettersAndSetters) {
    float f = 0;
    Vector2 v2(0);
    Color c = Color::White();
    Color faded = Color(0.2f, 0.4f, 0.6f, 1);
    float fill = 0;
    // No target object is passed, so this tween is tied only to its lambdas; they must stay valid
    // until it ends.
    Tween::To([&] { return f; }, [&](float x) { f = x; }, 10.0f, 1).SetEase(Ease::Linear);
    Tween::To([&] { return v2; }, [&](Vector2 x) { v2 = x; }, Vector2(2, 4), 1).SetEase(Ease::Linear);
    Tween::To([&] { return c; }, [&](Color x) { c = x; }, Color::Red(), 1).SetEase(Ease::Linear);
    Tween::Fade(
        nullptr, [&] { return faded; }, [&](Color x) { faded = x; }, 0, 1)
        .SetEase(Ease::Linear);
    // An overshooting ease never pushes a fill past full.
    float maxFill = 0;
    // OutBack rises to about 1.088 at half time before settling on 1. The largest value is
    // therefore recorded on each update, since the final value alone would look right even if the
    // fill had gone past full.
    Tween::Fill(
        nullptr, [&] { return fill; }, [&](float x) { fill = x; }, 1, 1)
        .SetEase(Ease::OutBack)
        .OnUpdate([&] { maxFill = std::max(maxFill, fill); });
    Play(0.5f);
    EXPECT_NEAR(f, 5, 1e-4f);
    EXPECT_NEAR(v2.y, 2, 1e-4f);
    // White to red takes green from 1 to 0, so it is 0.5 halfway, while red stays at 1 throughout.
    EXPECT_NEAR(c.g, 0.5f, 1e-4f);
    EXPECT_NEAR(c.r, 1, 1e-4f);
    EXPECT_NEAR(faded.a, 0.5f, 1e-4f);
    Play(0.5f);
    EXPECT_FLOAT_EQ(f, 10);
    EXPECT_EQ(c, Color::Red());
    EXPECT_EQ(faded, Color(0.2f, 0.4f, 0.6f, 0)); // only the alpha moved
    EXPECT_FLOAT_EQ(fill, 1);
    EXPECT_LE(maxFill, 1.0f);
}

TEST_F(TweenTest, RotationBeyond360TurnsThroughTheAngles) {
    // A full turn ends on the same orientation it starts from, so blending between the two
    // rotations would show no movement. This mode interpolates the angles instead: 180 degrees at
    // half time, which points forward along negative z.
    Tween::Rotate(t, Vector3(0, 360, 0), 1, RotateMode::FastBeyond360).SetRelative().SetEase(Ease::Linear);
    Play(0.5f);
    ExpectNear(t.forward(), {0, 0, -1}); // half a turn
    Play(0.5f);
    ExpectNear(t.forward(), {0, 0, 1});
}

TEST_F(TweenTest, ShakesStayWithinStrengthAndRepeatWithTheSeed) {
    // Builds a separate world for each seed and records one position per frame over the full
    // second. The samples are copied out, so they outlive the world.
    auto samples = [](uint64_t seed) {
        ::Test::TestWorld w(Frame, seed);
        Transform& tr = w.Create("s")->transform();
        Tween::ShakePosition(tr, 1, Vector3(0.5f, 1, 0), 20, 90).SetEase(Ease::Linear);
        std::vector<Vector3> out;
        for (int i = 0; i < 8; ++i) {
            w.Step();
            out.push_back(tr.localPosition());
        }
        return out;
    };
    auto a = samples(7), b = samples(7), c = samples(8);
    // Exact equality is intended: the same seed must give the same path, not just a similar one.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The bounds below would also hold for an object that never moved, so at least one sample has
    // to be clearly away from the origin. The last one cannot be, because a shake ends where it
    // began.
    bool moved = false;
    for (const auto& p : a) {
        EXPECT_LE(std::fabs(p.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(p.y), 1.0f + 1e-5f);
        EXPECT_FLOAT_EQ(p.z, 0); // no strength, no motion
        moved = moved || glm::length(p) > 0.05f;
    }
    EXPECT_TRUE(moved);
}

TEST_F(TweenTest, RelativeAndFrom) {
    t.SetPosition({1, 0, 0});
    // Relative makes 2 a distance: 1 + 2 = 3.
    Tween::MoveX(t, 2, 1).SetRelative();
    Play(1);
    EXPECT_FLOAT_EQ(t.position().x, 3);

    // From swaps the ends: the given value becomes the start, and the position held at the call,
    // (3, 0, 0), becomes the end.
    Tween from = Tween::Move(t, {5, 5, 5}, 1).From();
    // A From tween shows its start at once, before any frame.
    ExpectNear(t.position(), {5, 5, 5});
    Play(1);
    ExpectNear(t.position(), {3, 0, 0});
    EXPECT_FALSE(from.IsActive());
}

// ---- timing ----

TEST_F(TweenTest, RunsInTheTweenPhaseBetweenUpdateAndLateUpdate) {
    struct Probe : Component {
        DR_COMPONENT(Probe)
    public:
        // Starting at -1 tells "never called" apart from a reading of 0.
        float seenInUpdate = -1, seenInLateUpdate = -1;
        void Update() override { seenInUpdate = transform().position().x; }
        void LateUpdate() override { seenInLateUpdate = transform().position().x; }
    };
    auto* probe = go->AddComponent<Probe>();
    Tween::MoveX(t, 1, 1).SetEase(Ease::Linear);
    tw.Step();
    // In one frame Update still sees the old position, and LateUpdate sees the new one: 1 unit per
    // second for 0.125 s is 0.125.
    EXPECT_FLOAT_EQ(probe->seenInUpdate, 0);
    EXPECT_FLOAT_EQ(probe->seenInLateUpdate, Frame);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartWhenItEnds) {
    bool started = false;
    Tween tween =
        Tween::MoveX(t, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { started = true; });
    Play(0.25f);
    // Something else moves the object during the delay; the tween starts from there.
    t.SetPosition({6, 0, 0});
    Play(0.125f);
    EXPECT_FALSE(started);
    EXPECT_FLOAT_EQ(t.position().x, 6);
    // One second has now passed, half of it delay, so the move is halfway from 6 to 10. Had the
    // start been read when the tween was made, it would be halfway from 0 to 10, at 5.
    Play(0.625f);
    EXPECT_TRUE(started);
    EXPECT_FLOAT_EQ(t.position().x, 8);
    Play(0.5f);
    EXPECT_FLOAT_EQ(t.position().x, 10);
    EXPECT_FALSE(tween.IsActive());
}

struct LoopCase {
    const char* name;
    LoopType type;
    // -1 loops without end.
    int loops;
    // Times must rise within a case, because each sample plays only the gap since the one before
    // it.
    std::vector<std::pair<float, float>> samples; // (seconds since start, value)
    bool activeAfter;
};

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    // Restart at 2.25 s is a quarter into its third pass, so 0.25. Yoyo at 1.25 s is a quarter of
    // the way back, so 0.75. Incremental starts its second pass from 1, so 1.5 s gives 1.5.
    // Endless yoyo at 11.25 s is in its twelfth pass, which runs backwards, so 0.75 again.
    const LoopCase cases[] = {
        {"restart", LoopType::Restart, 3, {{0.5f, 0.5f}, {1.5f, 0.5f}, {2.25f, 0.25f}, {3, 1}}, false},
        {"yoyo", LoopType::Yoyo, 2, {{0.5f, 0.5f}, {1.25f, 0.75f}, {1.75f, 0.25f}, {2, 0}}, false},
        {"incremental", LoopType::Incremental, 2, {{0.5f, 0.5f}, {1.5f, 1.5f}, {2, 2}}, false},
        {"endless yoyo", LoopType::Yoyo, -1, {{0.5f, 0.5f}, {10.5f, 0.5f}, {11.25f, 0.75f}}, true},
        {"endless restart", LoopType::Restart, -1, {{20.25f, 0.25f}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float v = 0;
        Tween tween = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1)
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops, c.type);
        float now = 0;
        for (auto [at, expected] : c.samples) {
            Play(at - now);
            now = at;
            EXPECT_NEAR(v, expected, 1e-4f) << "at " << at;
        }
        EXPECT_EQ(tween.IsActive(), c.activeAfter);
        // The endless cases are still running, and their lambdas refer to v, which ends with this
        // pass of the loop. Without the kill, the next case would step a tween that writes to a
        // dead variable.
        tween.Kill();
    }
}

TEST_F(TweenTest, EndlessLoopsCountLoopsAndCompleteOnTheEndValue) {
    float v = 0;
    int steps = 0;
    bool completed = false;
    Tween tween = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { completed = true; });
    // 5.25 s over 0.5 s loops is ten finished loops and half of the eleventh, which runs forward.
    Play(5.25f);
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(tween.CompletedLoops(), 10);
    EXPECT_TRUE(std::isinf(tween.Duration()));
    // Mid-way through a forward loop; completing lands on the end value, not on the start.
    tween.Complete();
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    Time::SetTimeScale(0.5f);
    float scaled = 0, unscaled = 0;
    Tween::To([&] { return scaled; }, [&](float x) { scaled = x; }, 1.0f, 1).SetEase(Ease::Linear);
    Tween::To([&] { return unscaled; }, [&](float x) { unscaled = x; }, 1.0f, 1)
        .SetEase(Ease::Linear)
        .SetUpdate(true);
    tw.Step(4); // half a second of real time
    // Half a second of real time counts as 0.25 s for the scaled tween and 0.5 s for the other.
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    tw.Step(4);
    EXPECT_FLOAT_EQ(scaled, 0.5f);
    EXPECT_FLOAT_EQ(unscaled, 1);
}

// ---- callbacks and control ----

TEST_F(TweenTest, CallbacksRunInOrder) {
    std::vector<std::string> log;
    float v = 0;
    auto note = [&](const char* what) { return [&log, what] { log.push_back(what); }; };
    Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.25f)
        .SetLoops(2)
        .OnStart(note("start"))
        .OnUpdate(note("update"))
        .OnStepComplete(note("step"))
        .OnComplete(note("complete"))
        .OnKill(note("kill"));
    Play(0.5f);
    // Each loop lasts two frames. On the frame that closes a loop the update comes before the
    // step, and on the last one completion and then kill follow.
    const std::vector<std::string> expected = {"start",  "update", "update",   "step", "update",
                                               "update", "step",   "complete", "kill"};
    EXPECT_EQ(log, expected);
}

TEST_F(TweenTest, KillWithAndWithoutComplete) {
    std::vector<std::string> log;
    Tween kept = Tween::MoveX(t, 10, 1)
                     .SetEase(Ease::Linear)
                     .OnComplete([&] { log.push_back("kept done"); })
                     .OnKill([&] { log.push_back("kept killed"); });
    GameObject* other = tw.Create("other");
    Tween finished = Tween::MoveX(other->transform(), 10, 1)
                         .OnComplete([&] { log.push_back("finished done"); })
                         .OnKill([&] { log.push_back("finished killed"); });
    Play(0.5f);
    kept.Kill();
    // Completing first jumps to the end value and reports completion, then kill. The plain kill
    // above it leaves its object at 5 and reports only the kill.
    finished.Kill(true);
    EXPECT_FLOAT_EQ(t.position().x, 5);
    EXPECT_FLOAT_EQ(other->transform().position().x, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"kept killed", "finished done", "finished killed"}));
    EXPECT_FALSE(kept.IsActive());
    EXPECT_FALSE(finished.IsActive());
    Play(0.5f);
    EXPECT_FLOAT_EQ(t.position().x, 5);
    // A dead handle is inert.
    kept.Kill(true);
    kept.Restart();
    kept.SetEase(Ease::InQuad).SetLoops(3);
    EXPECT_FLOAT_EQ(t.position().x, 5);
}

TEST_F(TweenTest, PauseRewindRestartGotoAndComplete) {
    int starts = 0;
    // Auto-kill is off so the handle stays usable after completion; the Restart near the end
    // relies on that. Eight units in one second makes each quarter second worth 2.
    Tween tween = Tween::MoveX(t, 8, 1).SetEase(Ease::Linear).SetAutoKill(false).OnStart([&] { ++starts; });
    Play(0.25f);
    tween.Pause();
    Play(0.5f);
    EXPECT_FLOAT_EQ(t.position().x, 2);
    EXPECT_FALSE(tween.IsPlaying());
    // Play resumes from the paused point: the half second spent waiting does not count, so another
    // 0.25 s gives 4, not 8.
    tween.Play();
    Play(0.25f);
    EXPECT_FLOAT_EQ(t.position().x, 4);

    tween.Rewind();
    EXPECT_FLOAT_EQ(t.position().x, 0);
    Play(0.25f);
    EXPECT_FLOAT_EQ(t.position().x, 0); // rewound tweens wait paused

    tween.Goto(0.75f);
    EXPECT_FLOAT_EQ(t.position().x, 6);
    tween.Restart();
    Play(0.25f);
    EXPECT_FLOAT_EQ(t.position().x, 2);
    // OnStart belongs to the tween's first start; rewinding and restarting do not run it again.
    EXPECT_EQ(starts, 1);

    tween.Complete();
    EXPECT_FLOAT_EQ(t.position().x, 8);
    EXPECT_TRUE(tween.IsActive()); // auto-kill is off
    EXPECT_TRUE(tween.IsComplete());
    tween.Restart();
    Play(0.5f);
    EXPECT_FLOAT_EQ(t.position().x, 4);
}

TEST_F(TweenTest, CallbacksMayKillOrRestartTheirOwnTween) {
    float v = 0;
    int completes = 0, steps = 0;
    // Declared before it is assigned so that the callback can capture it by reference and reach
    // the finished handle when it runs.
    Tween self;
    self = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.25f)
               .SetLoops(4)
               .OnStepComplete([&] {
                   if (++steps == 2) self.Kill();
               })
               .OnComplete([&] { ++completes; });
    int restarts = 0;
    Tween again;
    again = Tween::MoveX(t, 1, 0.25f).OnComplete([&] {
        // Counts completions, not restarts: the first two start the tween again and the third lets
        // it end. A restart made inside the completion callback must win over the automatic kill
        // that would follow.
        if (++restarts < 3) again.Restart();
    });
    Play(2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(restarts, 3);
    EXPECT_FALSE(again.IsActive());
}

TEST_F(TweenTest, KillAndLookUpByTargetAndId) {
    GameObject* other = tw.Create("other");
    Tween::MoveX(t, 1, 1);
    Tween::Scale(t, 2, 1);
    Tween bob = Tween::MoveY(other->transform(), 1, 1).SetId("bob");
    EXPECT_TRUE(TweenManager::IsTweening(&t));
    EXPECT_TRUE(TweenManager::IsTweening(go)); // a GameObject answers for its transform's tweens
    EXPECT_TRUE(TweenManager::IsTweening("bob"));
    // A paused tween still belongs to its target, but is left out when the second argument asks
    // for playing ones only.
    bob.Pause();
    EXPECT_TRUE(TweenManager::IsTweening(other));
    EXPECT_FALSE(TweenManager::IsTweening(other, true));

    // Returns how many were killed: the move and the scale on this object, not the one on the
    // other.
    EXPECT_EQ(TweenManager::KillAll(go), 2);
    EXPECT_FALSE(TweenManager::IsTweening(go));
    EXPECT_TRUE(bob.IsActive());
    // Completing works on a paused tween as well, which is why y lands on 1.
    EXPECT_EQ(TweenManager::Kill("bob", true), 1);
    EXPECT_FLOAT_EQ(other->transform().position().y, 1);
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

// ---- targets and lifetimes ----

TEST_F(TweenTest, DiesSilentlyWithItsTarget) {
    bool called = false;
    // One flag serves both callbacks, so either of them running would fail the test.
    Tween move = Tween::MoveX(t, 1, 1).OnComplete([&] { called = true; }).OnKill([&] { called = true; });
    float colour = 0;
    struct Painted : Component {
        DR_COMPONENT(Painted)
    };
    auto* painted = go->AddComponent<Painted>();
    // This tween writes a plain variable, but naming the component as its target ties it to that
    // component's life. Destroying the object must stop it before it reaches 1.
    Tween paint = Tween::To(
        painted, [&] { return colour; }, [&](float x) { colour = x; }, 1.0f, 1);
    Play(0.5f);
    tw.world().Destroy(go);
    Play(1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(paint.IsActive());
    EXPECT_FALSE(called);
    EXPECT_LT(colour, 1.0f);
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, TargetDestroyedByAnEarlierTweenInTheSameFrameIsNotTouched) {
    // The first tween's callback frees the object the second one animates, inside one tween phase.
    float v = 0;
    Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1).OnUpdate([&] {
        // The update callback runs again on the second frame, so the pointer is cleared after the
        // first destroy and checked before the next.
        if (go) tw.world().DestroyImmediate(go);
        go = nullptr;
    });
    // Made second, so it comes after the destroying tween; its transform is gone by the time its
    // turn comes in that frame.
    Tween later = Tween::PunchScale(t, {1, 1, 1}, 1);
    Play(0.25f);
    EXPECT_FALSE(later.IsActive());
}

TEST_F(TweenTest, HandlesOutliveTheirWorld) {
    Tween kept;
    {
        ::Test::TestWorld inner(Frame);
        Transform& tr = inner.Create("x")->transform();
        // The handle is declared outside the block, so it is still there when the world and its
        // tweens have gone. Ending a world drops tweens without running kill callbacks.
        kept = Tween::MoveX(tr, 1, 1).OnKill([] { FAIL() << "no callbacks while the world goes"; });
        inner.Step();
        EXPECT_TRUE(kept.IsActive());
    }
    EXPECT_FALSE(kept.IsActive());
    // Calls on the dead handle do nothing, and its duration reads as 0.
    kept.Kill(true);
    kept.Complete();
    EXPECT_EQ(kept.Duration(), 0);
}

// ---- bad numbers ----

TEST_F(TweenTest, BadDurationsAndDelaysPlayAtOnce) {
    // Each value is used as both duration and delay, and each counts as zero. An infinite delay
    // taken literally would never end, and NaN makes every ordered comparison false.
    const float bad[] = {0.0f, -1.0f, std::nanf(""), INFINITY};
    for (float d : bad) {
        SCOPED_TRACE(d);
        float v = 0;
        bool done = false;
        Tween::To([&] { return v; }, [&](float x) { v = x; }, 3.0f, d).SetDelay(d).OnComplete([&] {
            done = true;
        });
        tw.Step();
        EXPECT_FLOAT_EQ(v, 3);
        EXPECT_TRUE(done);
    }
}

} // namespace
