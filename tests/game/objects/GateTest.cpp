// The fan-out of a multiplier gate.
#include <gtest/gtest.h>

#include "game/objects/DiscMultiplier.h"

using namespace Engine;
using Vantor::DiscMultiplier;

namespace {

// Checks the directions that FanOut gives for a disc entering a gate: a multiplier of n yields n -
// 1 unit vectors, since the incoming disc counts as one.
TEST(Gate, FansTheCopiesOutAlternatingSidesAboutTheVertical) {
    struct Case {
        int multiplier;
        float angle;
        std::vector<float> degrees;
    } cases[] = {{2, 30, {30}}, {3, 30, {30, -30}}, {5, 30, {30, -30, 60, -60}}, {4, 15, {15, -15, 30}}};
    const Vector3 in = Math::Normalized(Vector3(0.3f, 0, 1));
    for (const Case& c : cases) {
        auto out = DiscMultiplier::FanOut(in, c.multiplier, c.angle);
        ASSERT_EQ(out.size(), c.degrees.size()) << "multiplier " << c.multiplier;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(Math::SignedAngle(in, out[i], Math::Up), c.degrees[i], 1e-3f)
                << "multiplier " << c.multiplier << ", copy " << i;
            EXPECT_NEAR(Math::Magnitude(out[i]), 1.0f, 1e-5f);
        }
    }
}

} // namespace
