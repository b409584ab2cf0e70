#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using Engine::Ease;
using Engine::EvaluateEase;

namespace {

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < Engine::EaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(Engine::EaseName(e)));
        EXPECT_FLOAT_EQ(EvaluateEase(e, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(EvaluateEase(e, 1.0f), 1.0f);
        // Out-of-range input is held at the ends rather than extrapolated.
        EXPECT_FLOAT_EQ(EvaluateEase(e, -0.5f), 0.0f);
        EXPECT_FLOAT_EQ(EvaluateEase(e, 1.5f), 1.0f);
    }
}

struct Midpoint {
    Ease ease;
    float t;
    float expected;
};

TEST(Ease, KnownPointsOfTheCurves) {
    const Midpoint cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InBack, 0.5f, -0.0876975f}, // dips below the start before leaving
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutElastic, 0.075f, 1.0f}, // the first zero crossing of the default period
        {Ease::Flash, 1.0f / 3.0f, 1.0f}, // three flashes: up, down, up
        {Ease::Flash, 2.0f / 3.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Engine::EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(Ease, ParametersShapeBackElasticAndFlash) {
    // No overshoot turns Back into the cubic it is built on.
    EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.3f, 0.0f), EvaluateEase(Ease::OutCubic, 0.3f), 1e-6f);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f, 3.0f), EvaluateEase(Ease::OutBack, 0.8f));
    // A longer period swings more slowly: the first crossing of 1 moves later.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.15f, 1.0f, 0.6f), 1.0f, 1e-5f);
    // An even flash count ends back on the start.
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::Flash, 1.0f, 2.0f), 0.0f);
}

TEST(Ease, ParsesAuthoredNames) {
    for (int i = 0; i < Engine::EaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(Engine::ParseEase(Engine::EaseName(e)), e);
    }
    const std::pair<const char*, std::optional<Ease>> cases[] = {
        {"linear", Ease::Linear},         {"out_back", Ease::OutBack}, {"IN-OUT-ELASTIC", Ease::InOutElastic},
        {"In Out Sine", Ease::InOutSine}, {"", std::nullopt},          {"Wobble", std::nullopt},
        {"InOut", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Engine::ParseEase(text), expected) << text;
}

} // namespace
