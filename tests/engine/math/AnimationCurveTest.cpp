// Curves evaluate as cubic Hermite splines between keys, with clamp, loop and ping-pong outside.
#include <gtest/gtest.h>

#include "engine/content/JsonRead.h"
#include "engine/math/AnimationCurve.h"

namespace {

using namespace Engine;

// Keys (0, 0, out 0) and (1, 1, in 2), then (3, 0, in 0): values by the Hermite basis by hand.
// Between 0 and 1 at s: h01(s) + h11(s) * 2 with h01 = -2s^3 + 3s^2 and h11 = s^3 - s^2.
float FirstSpan(float s) { return (-2 * s * s * s + 3 * s * s) + (s * s * s - s * s) * 2; }

AnimationCurve Sample() { return AnimationCurve({{0, 0, 0, 0}, {1, 1, 2, -1}, {3, 0, 0, 0}}); }

TEST(AnimationCurve, EvaluatesTheHermiteSplineOfItsKeys) {
    AnimationCurve c = Sample();
    const std::pair<float, float> cases[] = {
        {0, 0},
        {0.25f, FirstSpan(0.25f)},
        {0.5f, 0.25f}, // 0.5 - 0.125 * 2
        {1, 1},
        // Second span, dt = 2, from (1, 1, out -1) to (3, 0, in 0) at s = 0.5:
        // h00 * 1 + h10 * 2 * -1 + h01 * 0 = 0.5 - 0.125 * 2.
        {2, 0.25f},
        {3, 0},
    };
    for (auto [t, v] : cases)
        EXPECT_NEAR(c.Evaluate(t), v, 1e-6f) << "t = " << t;
}

TEST(AnimationCurve, WrapsOutsideItsKeysByMode) {
    AnimationCurve c = Sample();
    struct Case {
        WrapMode mode;
        float t;
        float v;
    };
    const Case cases[] = {
        {WrapMode::Clamp, -5, 0},
        {WrapMode::Clamp, 10, 0},
        {WrapMode::Loop, 3.25f, FirstSpan(0.25f)},
        {WrapMode::Loop, -2.75f, FirstSpan(0.25f)},
        {WrapMode::PingPong, 5.75f, FirstSpan(0.25f)}, // back from 3 by 2.75: at 0.25
        {WrapMode::PingPong, 6.5f, 0.25f},             // second pass forwards again, at 0.5
        {WrapMode::PingPong, -0.5f, 0.25f},            // mirrored before the start
    };
    for (auto& k : cases) {
        c.preWrapMode = c.postWrapMode = k.mode;
        EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-5f) << "mode " << int(k.mode) << " t = " << k.t;
    }
}

TEST(AnimationCurve, ReadsFromJsonLikeTheSameKeysWrittenInCode) {
    Json j = Json::parse(
        R"({"keys": [[0, 0], {"time": 1, "value": 1, "inTangent": 2, "outTangent": -1}, [3, 0, 0, 0]],
                              "postWrapMode": "Loop"})");
    ReadContext ctx("curves/x.json");
    AnimationCurve c;
    ASSERT_TRUE(ReadValue(j, c, ctx)) << ctx.error().Message();
    AnimationCurve expected = Sample();
    for (float t : {0.f, 0.3f, 1.f, 1.7f, 2.9f})
        EXPECT_FLOAT_EQ(c.Evaluate(t), expected.Evaluate(t));
    EXPECT_EQ(c.postWrapMode, WrapMode::Loop);
    EXPECT_EQ(c.preWrapMode, WrapMode::Clamp);
}

TEST(AnimationCurve, EmptyAndSingleKeyCurvesReadConstant) {
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_EQ(AnimationCurve({{2, 5, 1, 1}}).Evaluate(-7), 5);
}

} // namespace
