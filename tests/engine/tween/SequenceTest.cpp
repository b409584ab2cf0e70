/*
 * Plays tween sequences frame by frame in a test world and checks where the box stands and which
 * callbacks have run at chosen moments. A test typically builds a timeline from moves, scales and
 * callbacks, then advances the clock with Play, which turns seconds into whole world steps.
 * Callbacks push a note into a shared log, so one comparison shows both what ran and in what
 * order. Time adds up over the Play calls of a test, so a check depends on all the calls before
 * it.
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

// An eighth is exact in binary, so summed frames land on 0.25 or 1.5 without drift and exact
// checks hold.
constexpr float Frame = 0.125f;

class SequenceTest : public ::testing::Test {
protected:
    ::Test::TestWorld tw{Frame};
    // Members are initialised in the order declared: go needs tw, and t needs go.
    GameObject* go = tw.Create("box");
    Transform& t = go->transform();
    std::vector<std::string> log;

    void Play(float seconds) { tw.Step(static_cast<int>(std::lround(seconds / Frame))); }
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    // Linear, so a value at a sample time is plain proportion: halfway through a move from 0 to 1
    // it is 0.5.
    Tween X(float end, float duration) { return Tween::MoveX(t, end, duration).SetEase(Ease::Linear); }
    float x() const { return t.position().x; }
};

TEST_F(SequenceTest, AppendJoinAndCallbacksInTimeOrder) {
    Sequence s = Sequence::Create();
    s.Append(X(1, 0.5f))
        .AppendCallback(Note("moved"))
        .Join(Tween::ScaleX(t, 2, 0.5f).SetEase(Ease::Linear)) // starts with the callback, at 0.5
        .Append(X(3, 0.5f))                                    // chains on from x = 1
        .InsertCallback(0.25f, Note("quarter"))
        .AppendCallback(Note("end"))
        .OnComplete(Note("complete"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);

    Play(0.25f);
    EXPECT_FLOAT_EQ(x(), 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"quarter"}));
    // Now at 0.75 s: the first move is over, the second waits until 1 s, and the scale is halfway
    // from 1 to 2.
    Play(0.5f);
    EXPECT_FLOAT_EQ(x(), 1);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.5f);
    Play(0.5f);
    EXPECT_FLOAT_EQ(x(), 2);
    EXPECT_FLOAT_EQ(t.localScale().x, 2);
    Play(0.25f);
    EXPECT_FLOAT_EQ(x(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"quarter", "moved", "end", "complete"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, InsertPrependIntervalsAndDelays) {
    Sequence s = Sequence::Create();
    s.Append(X(1, 0.5f))
        .AppendInterval(0.5f)
        .Append(X(2, 0.5f).SetDelay(0.25f)) // its delay is its place: starts at 1.25
        .Insert(0, Tween::MoveY(t, 4, 1).SetEase(Ease::Linear))
        .Prepend(Tween::MoveZ(t, 2, 0.5f).SetEase(Ease::Linear)) // everything else moves 0.5 later
        .PrependCallback(Note("first"));
    // 0.5 move, 0.5 interval, 0.25 delay and 0.5 move make 1.75; the prepended 0.5 brings it to
    // 2.25.
    EXPECT_FLOAT_EQ(s.Duration(), 2.25f);
    tw.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    Play(0.375f);
    EXPECT_FLOAT_EQ(t.position().z, 2);
    EXPECT_FLOAT_EQ(x(), 0);
    // At 1 s the y move, pushed to start at 0.5, is halfway to 4, while the first x move has just
    // ended.
    Play(0.5f);
    EXPECT_FLOAT_EQ(x(), 1);
    EXPECT_FLOAT_EQ(t.position().y, 2);
    Play(0.75f); // 1.75: the interval and the delay are behind us
    EXPECT_FLOAT_EQ(x(), 1);
    Play(0.5f);
    EXPECT_FLOAT_EQ(x(), 2);
    EXPECT_FLOAT_EQ(t.position().y, 4);
}

TEST_F(SequenceTest, RestartLoopsReplayFromTheStartWithTheirCallbacks) {
    Sequence s = Sequence::Create();
    s.AppendCallback(Note("begin")).Append(X(1, 0.5f)).Append(X(2, 0.5f)).AppendCallback(Note("end"));
    s.SetLoops(2).OnStepComplete(Note("loop"));
    Play(1.25f);
    EXPECT_FLOAT_EQ(x(), 0.5f); // back at the first move, from x = 0 again
    Play(0.75f);
    EXPECT_FLOAT_EQ(x(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end", "loop", "begin", "end", "loop"}));
}

TEST_F(SequenceTest, YoyoSequencesPlayBackThroughTheirCallbacks) {
    Sequence s = Sequence::Create();
    s.Append(X(1, 0.5f)).AppendCallback(Note("middle")).Append(X(2, 0.5f)).SetLoops(2, LoopType::Yoyo);
    // The first loop ends here at x = 2. A quarter second into the way back the timeline stands at
    // 0.75, halfway through the second move, hence 1.5. "middle" is crossed once in each
    // direction.
    Play(1);
    EXPECT_FLOAT_EQ(x(), 2);
    Play(0.25f);
    EXPECT_FLOAT_EQ(x(), 1.5f);
    Play(0.75f);
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"middle", "middle"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, EndlessYoyoOfANestedSequence) {
    Sequence inner = Sequence::Create();
    inner.Append(X(1, 0.25f)).Append(Tween::MoveY(t, 1, 0.25f).SetEase(Ease::Linear));
    Sequence outer = Sequence::Create();
    outer.Append(inner).AppendCallback(Note("inner done")).SetLoops(-1, LoopType::Yoyo);
    Play(0.5f);
    EXPECT_FLOAT_EQ(x(), 1);
    EXPECT_FLOAT_EQ(t.position().y, 1);
    Play(0.25f); // coming back: the y move undoes first
    EXPECT_FLOAT_EQ(x(), 1);
    EXPECT_FLOAT_EQ(t.position().y, 0);
    Play(0.25f + 2 * 0.5f); // four loops in all: back at the start
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_TRUE(outer.IsPlaying());
    // The callback at the turning point runs on the way out only.
    EXPECT_EQ(log.size(), 2u);
    // The inner sequence has no life of its own once nested, so killing the outer one ends it too.
    outer.Kill();
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, AnEasedSequenceRunsItsTimelineThroughTheCurve) {
    Sequence s = Sequence::Create();
    s.Append(X(1, 0.5f)).Append(X(2, 0.5f)).AppendCallback(Note("end")).SetEase(Ease::InQuad);
    // InQuad maps half the time to 0.5 * 0.5 = 0.25 of the timeline, which is halfway through the
    // first move.
    Play(0.5f); // a quarter of the timeline
    EXPECT_FLOAT_EQ(x(), 0.5f);
    Play(0.5f);
    EXPECT_FLOAT_EQ(x(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
}

TEST_F(SequenceTest, KillWithCompleteRunsTheRest) {
    Tween last = X(3, 0.5f).OnComplete(Note("last done"));
    Sequence s = Sequence::Create();
    s.Append(X(1, 0.5f))
        .AppendCallback(Note("half"))
        .Append(last)
        .OnComplete(Note("complete"))
        .OnKill(Note("kill"));
    Play(0.25f);
    // Completing runs what is still ahead in timeline order: the callback at 0.5, the nested
    // tween's own completion, then the sequence's completion and kill.
    s.Kill(true);
    EXPECT_FLOAT_EQ(x(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"half", "last done", "complete", "kill"}));
    EXPECT_FALSE(last.IsActive());

    log.clear();
    Sequence quiet = Sequence::Create();
    quiet.Append(X(5, 0.5f)).AppendCallback(Note("never")).OnKill(Note("kill"));
    Play(0.25f);
    quiet.Kill();
    Play(1);
    // The move began at 3, so stopping halfway to 5 leaves 4; a plain kill neither jumps to the
    // end nor runs the callbacks ahead.
    EXPECT_FLOAT_EQ(x(), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
}

TEST_F(SequenceTest, NestedTweensAreControlledThroughTheirSequence) {
    Tween child = X(1, 1);
    Sequence s = Sequence::Create();
    s.Append(child);
    // Control calls on a nested tween are refused with a warning, so the move still reaches 1 on
    // time.
    child.Kill();
    child.Pause();
    Play(1);
    EXPECT_FLOAT_EQ(x(), 1);
    EXPECT_TRUE(Log::Contains("inside a sequence", LogLevel::Warning));
}

TEST_F(SequenceTest, ATargetDyingMidSequenceLeavesTheRestRunning) {
    GameObject* doomed = tw.Create("doomed");
    Sequence s = Sequence::Create();
    s.Append(Tween::MoveX(doomed->transform(), 5, 0.5f))
        .Join(X(1, 0.5f))
        .Append(X(2, 0.5f))
        .AppendCallback(Note("end"));
    Play(0.25f);
    tw.world().Destroy(doomed);
    Play(0.75f);
    EXPECT_FLOAT_EQ(x(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));

    // A sequence with a target of its own goes with it, callbacks and all.
    Sequence owned = Sequence::Create();
    owned.Append(X(3, 0.5f)).AppendCallback(Note("owned end")).SetTarget(go);
    Play(0.25f);
    // t refers into go, so the checks from here on use only the sequence handle and the log.
    tw.world().Destroy(go);
    Play(1);
    EXPECT_FALSE(owned.IsActive());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SequenceTest, DelayedCallRunsOnceOnItsClock) {
    Time::SetTimeScale(0.5f);
    Tween::DelayedCall(0.5f, Note("scaled"));
    Tween::DelayedCall(0.5f, Note("real"), true);
    // At half speed 0.5 s of frames is only 0.25 s of scaled time, so just the unscaled call is
    // due; the scaled one comes after 1 s.
    Play(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));
    Play(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "scaled"}));
    Play(1);
    EXPECT_EQ(log.size(), 2u);
}

} // namespace
