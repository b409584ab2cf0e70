// Clip files: sampling by each interpolation, the short way round for rotations, loop wrapping,
// events once per pass in both directions and across long frames, and refused files.
#include <cmath>

#include "AnimFixture.h"

namespace AnimTest {
namespace {

// Each test feeds JSON text to Parse and samples the returned clip directly, so no player, rig or
// world step takes part in the results.
class ClipTest : public AnimFixture {
protected:
    std::shared_ptr<const AnimationClip> Parse(const std::string& text, ContentError* error = nullptr) {
        // The counter is static, so each call writes and loads a new path and cannot meet the clip
        // of an earlier text. The tests below also rely on the "parsed" prefix, in the default
        // clip name and in the reported file.
        static int n = 0;
        std::string name = "parsed" + std::to_string(++n);
        Write("anim/" + name + ".json", text);
        ContentError e;
        auto c = Anim::LoadClip(tw.world(), "anim/" + name, &e);
        // The caller's error is optional, but the loader's report is always collected. A null clip
        // is the sign of failure, which callers check before they use the result.
        if (error) *error = e;
        return c;
    }
    // For a turn about Y alone, y is sin(a/2) and w is cos(a/2), so twice atan2(y, w) gives the
    // angle: 90 degrees has y = w = 0.7071, atan2 gives 45, doubled 90. With a turn about another
    // axis the result would not be the yaw. A quaternion and its negative are the same turn but
    // read 360 degrees apart here.
    float YawAt(const AnimationClip& c, float t) {
        Quaternion q = c.tracks[0].rotation.Evaluate(t);
        return glm::degrees(2.0f * std::atan2(q.y, q.w));
    }
};

TEST_F(ClipTest, PositionCurvesInterpolateByTheirKind) {
    struct Case {
        const char* curve;
        float at;
        float expected;
    } cases[] = {
        {R"("interpolation": "Step", "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": [10,0,0]}, {"t": 2, "v": [0,0,0]}])",
         0.9f, 0},
        {R"("interpolation": "Step", "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": [10,0,0]}, {"t": 2, "v": [0,0,0]}])",
         1.0f, 10},
        {R"("interpolation": "Linear", "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": [10,0,0]}, {"t": 2, "v": [0,0,0]}])",
         0.25f, 2.5f},
        {R"("interpolation": "Linear", "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": [10,0,0]}, {"t": 2, "v": [0,0,0]}])",
         1.5f, 5},
        // Smooth tangents: flat at the ends of a clip that does not loop, and flat at a peak.
        {R"("interpolation": "Cubic", "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": [10,0,0]}, {"t": 2, "v": [0,0,0]}])",
         0.25f, 1.5625f},
        // Authored tangents that make the segment a straight line.
        {R"("interpolation": "Cubic", "keys": [{"t": 0, "v": [0,0,0], "out": [10,0,0]}, {"t": 1, "v": [10,0,0], "in": [10,0,0]}])",
         0.25f, 2.5f},
        // Before the first and after the last key the end values hold.
        {R"("keys": [{"t": 0.5, "v": [3,0,0]}, {"t": 1, "v": [4,0,0]}])", 0.1f, 3},
        {R"("keys": [{"t": 0.5, "v": [3,0,0]}, {"t": 1, "v": [4,0,0]}])", 2.0f, 4},
    };
    // Step holds a key's value until the next key's own time, so 0.9 still reads 0 while 1.0
    // already reads 10. The default cubic has zero slope at both ends of its first segment: at
    // 0.25 the weight is 3 * 0.0625 - 2 * 0.015625 = 0.15625, which makes 1.5625 of 10.
    for (const auto& c : cases) {
        // Doubled braces come out as single ones and the inner pair takes the curve, giving
        // "position": {curve}. The length of 2 covers the latest key used in the table.
        auto clip = Parse(
            fmt::format(R"({{"length": 2, "tracks": [{{"path": "Bone", "position": {{{}}}}}]}})", c.curve));
        ASSERT_TRUE(clip) << c.curve;
        // The curve is asked directly, without LocalTime, so neither looping nor clamping to the
        // clip's length plays a part.
        EXPECT_NEAR(clip->tracks[0].position.Evaluate(c.at).x, c.expected, 1e-4f)
            << c.curve << " at " << c.at;
    }
}

TEST_F(ClipTest, RotationsTurnTheShortWayAndFollowAngularVelocityTangents) {
    // From 10 to 350 degrees the short way is 20 degrees down through 0, so a quarter of the way
    // is 10 - 5 = 5. Half way is exact by symmetry, hence its tighter tolerance.
    auto linear = Parse(R"({"length": 1, "tracks": [{"path": "Bone", "rotation": {"keys": [
        {"t": 0, "v": [0, 10, 0]}, {"t": 1, "v": [0, 350, 0]}]}}]})");
    ASSERT_TRUE(linear);
    EXPECT_NEAR(YawAt(*linear, 0.5f), 0.0f, 1e-3f); // through 0, not through 180
    EXPECT_NEAR(YawAt(*linear, 0.25f), 5.0f, 0.2f);

    // Rotation tangents are turning speeds in degrees per second. A speed of 90 at both keys
    // matches 90 degrees in one second, so the turn neither speeds up nor slows down.
    auto cubic =
        Parse(R"({"length": 1, "tracks": [{"path": "Bone", "rotation": {"interpolation": "Cubic", "keys": [
        {"t": 0, "v": [0, 0, 0], "out": [0, 90, 0]}, {"t": 1, "v": [0, 90, 0], "in": [0, 90, 0]}]}}]})");
    ASSERT_TRUE(cubic);
    for (float t : {0.25f, 0.5f, 0.75f})
        EXPECT_NEAR(YawAt(*cubic, t), 90.0f * t, 1.0f) << t; // a steady turn
    auto flat =
        Parse(R"({"length": 1, "tracks": [{"path": "Bone", "rotation": {"interpolation": "Cubic", "keys": [
        {"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 90, 0]}]}}]})");
    // A steady turn would be at 22.5 degrees here. The bound of 17.5 shows that keys without
    // tangents start from rest, as in the position case.
    EXPECT_LT(YawAt(*flat, 0.25f), 90.0f * 0.25f - 5); // eases in
}

TEST_F(ClipTest, LoopingWrapsAndOnceClampsPlayTime) {
    auto clip = Parse(
        R"({"length": 2, "loop": true, "tracks": [{"path": "Bone", "position": {"keys": [{"t": 0, "v": [0,0,0]}]}}]})");
    ASSERT_TRUE(clip);
    // With a length of 2, 2.5 wraps to 0.5 and -0.5 wraps up to 1.5 instead of staying negative.
    // The last call passes false and clamps 7 to 2 although the file says loop: the argument
    // decides, not the clip's own flag.
    EXPECT_FLOAT_EQ(clip->LocalTime(2.5, true), 0.5f);
    EXPECT_FLOAT_EQ(clip->LocalTime(-0.5, true), 1.5f);
    EXPECT_FLOAT_EQ(clip->LocalTime(7.0, false), 2.0f);
    EXPECT_EQ(clip->name.rfind("parsed", 0), 0u) << clip->name; // a clip without a name takes its file's
}

TEST_F(ClipTest, EventsFireOncePerPassAcrossWrapsLongFramesAndReverse) {
    // The events stand out of time order in the file on purpose, while the expected strings follow
    // the direction of play.
    auto clip = Parse(
        R"({"length": 1, "loop": true, "tracks": [{"path": "Bone", "position": {"keys": [{"t": 0, "v": [0,0,0]}]}}],
        "events": [{"time": 0.5, "name": "mid"}, {"time": 0, "name": "start"}, {"time": 1, "name": "end"}]})");
    ASSERT_TRUE(clip);
    struct Case {
        double from, to;
        bool loop, includeFrom;
        const char* expected;
    } cases[] = {
        {0, 0.25, true, true, "start"}, // a clip that has just started fires its first frame
        {0, 0.25, true, false, ""},
        {0.25, 0.75, true, false, "mid"},
        {0.75, 1.25, true, false,
         "end start"}, // the wrap passes the end of one pass and the start of the next
        {0.25, 3.25, true, false, "mid end start mid end start mid end start"},
        {0.75, 0.25, true, false, "mid"}, // played backwards
        {1.25, 0.75, true, false, "start end"},
        {0.75, 5.0, false, false, "end"}, // once: the end fires one time
        {5.0, 6.0, false, false, ""},
    };
    // Times are unwrapped play time, so from 0.25 to 3.25 crosses three ends and each event fires
    // three times. Backwards from 1.25 to 0.75, time 1 is crossed from above, so the start of the
    // later pass comes before the end of the earlier one. With includeFrom an event exactly at the
    // starting time counts too.
    for (const auto& c : cases) {
        std::string fired;
        clip->ForEachEventPassed(c.from, c.to, c.loop, c.includeFrom, [&](const AnimationEvent& e) {
            fired += (fired.empty() ? "" : " ") + e.name;
        });
        EXPECT_EQ(fired, c.expected) << c.from << " -> " << c.to << (c.loop ? " looping" : " once");
    }
}

TEST_F(ClipTest, BadClipsAreRefusedWithFilePointerAndExpectation) {
    // A valid track to complete the cases whose fault lies elsewhere, so that the loader has just
    // one thing to complain about.
    const char* track = R"("tracks": [{"path": "Bone", "position": {"keys": [{"t": 0, "v": [0,0,0]}]}}])";
    struct Case {
        std::string text;
        const char* pointer;
        const char* expected;
    } cases[] = {
        {std::string("{") + track + "}", "/length", "the clip's length"},
        {std::string(R"({"length": 0, )") + track + "}", "/length", "above 0"},
        {R"({"length": 1, "tracks": [{"path": "Bone", "position": {"keys": [{"t": 0.5, "v": [0,0,0]}, {"t": 0.5, "v": [1,0,0]}]}}]})",
         "/tracks/0/position/keys/1/t", "after the previous key"},
        {R"({"length": 1, "tracks": [{"path": "Bone", "rotation": {"keys": [{"t": 2, "v": [0,0,0]}]}}]})",
         "/tracks/0/rotation/keys/0/t", "from 0 to the clip's length"},
        {R"({"length": 1, "tracks": [{"path": "Bone", "scale": {"keys": [{"t": 0, "v": [1,1,1], "in": [0,0,0]}]}}]})",
         "/tracks/0/scale/keys/0/in", "not Cubic"},
        {R"({"length": 1, "tracks": [{"path": "Bone", "position": {"interpolation": "Smooth", "keys": [{"t": 0, "v": [0,0,0]}]}}]})",
         "/tracks/0/position/interpolation", "one of Step, Linear, Cubic"},
        {R"({"length": 1, "tracks": [{"path": "Bone", "position": {"keys": []}}]})",
         "/tracks/0/position/keys", "at least one key"},
        {R"({"length": 1, "tracks": [{"path": "Bone", "position": {"keys": [{"t": 0, "v": [0,0]}]}}]})",
         "/tracks/0/position/keys/0/v", ""},
        {std::string(
             R"({"length": 1, "tracks": [{"path": "Bone", "position": {"keys": [{"t": 0, "v": [0,0,0]}]}},
            {"path": "Bone", "rotation": {"keys": [{"t": 0, "v": [0,0,0]}]}}]})"),
         "/tracks/1/path", "one track per bone"},
        {R"({"length": 1, "tracks": [{"path": "Bone"}]})", "/tracks/0/path",
         "a position, rotation or scale curve"},
        {R"({"length": 1, "tracks": [{"path": "Bone//Tip", "scale": {"keys": [{"t": 0, "v": [1,1,1]}]}}]})",
         "/tracks/0/path", "joined by '/'"},
        {std::string(R"({"length": 1, "events": [{"time": 3, "name": "x"}], )") + track + "}",
         "/events/0/time", "from 0 to the clip's length"},
        {std::string(R"({"length": 1, "lenght": 2, )") + track + "}", "/lenght", "unknown field"},
    };
    for (const auto& c : cases) {
        ContentError error;
        EXPECT_FALSE(Parse(c.text, &error)) << c.text;
        // The file is compared by prefix because the counter changes its number. The pointer must
        // match exactly, while the expectation needs only to contain the given words, so messages
        // may be reworded around them.
        EXPECT_EQ(error.file.rfind("anim/parsed", 0), 0u) << error.Message();
        EXPECT_EQ(error.pointer, c.pointer) << error.Message();
        EXPECT_NE(error.expected.find(c.expected), std::string::npos) << error.Message();
    }
    // A file that is not there sets the missing flag, which lets a caller tell it from a file with
    // bad content. A path that climbs with '..' is refused with an expectation of its own.
    ContentError missing;
    EXPECT_FALSE(Anim::LoadClip(tw.world(), "anim/none", &missing));
    EXPECT_TRUE(missing.missing);
    EXPECT_FALSE(Anim::LoadClip(tw.world(), "../anim/parsed1", &missing));
    EXPECT_NE(missing.expected.find("no '..'"), std::string::npos) << missing.Message();
}

} // namespace
} // namespace AnimTest
