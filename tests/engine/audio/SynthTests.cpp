/*
 * Tests the procedural sound generator by measuring the samples it produces, since nothing here
 * can listen. Most checks build a clip by name or directly and judge its length, loudness, peak
 * and edge samples. The tone check works on the raw sample buffer instead, and the last one covers
 * a name that has no preset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Synth.h"
#include "support/TestWorld.h"

using namespace Engine;

TEST(Synth, PresetsAreShortAudibleAndEndQuietly) {
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"tick", 0.03f, 0.1f}, {"whoosh", 0.25f, 0.6f},  {"pop", 0.08f, 0.2f},
        {"coin", 0.3f, 0.7f},  {"drumroll", 1.2f, 2.5f}, {"blast", 0.6f, 1.2f},
    };
    // A preset added without a row in the table fails here, so none goes unmeasured.
    ASSERT_EQ(Synth::PresetNames().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = Synth::Make(c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GE(clip->length(), c.minSeconds);
        EXPECT_LE(clip->length(), c.maxSeconds);
        EXPECT_GT(clip->Rms(), 0.03f);
        EXPECT_GT(clip->Peak(), 0.5f);
        EXPECT_LE(clip->Peak(), 0.9f); // headroom: no preset clips
        auto data = clip->GetData();
        EXPECT_LT(std::abs(data.front()), 0.05f);
        EXPECT_LT(std::abs(data.back()), 0.01f);         // no click at the end
        EXPECT_EQ(Synth::Make(c.name)->GetData(), data); // the same samples every time
    }
}

TEST(Synth, TheDrumRollSwellsIntoItsAccent) {
    auto clip = Synth::DrumRoll();
    auto data = clip->GetData();
    auto rms = [&](float from, float to) {
        double sum = 0;
        // Seconds become sample indices, end exclusive; the window must lie inside the clip, as
        // nothing clamps it.
        size_t a = size_t(from * clip->frequency()), b = size_t(to * clip->frequency());
        for (size_t i = a; i < b; ++i)
            sum += double(data[i]) * data[i];
        return std::sqrt(sum / double(b - a));
    };
    EXPECT_LT(rms(0.0f, 0.3f), rms(1.0f, 1.4f));
    EXPECT_LT(rms(1.0f, 1.4f), rms(1.5f, 1.6f));
}

TEST(Synth, ToneGlidesBetweenItsPitches) {
    // Zero crossings count cycles: a 200 -> 800 Hz exponential glide over one second averages
    // (800 - 200) / ln 4 = 433 cycles.
    Synth s(1.0f);
    s.AddTone(Wave::Sine, 0, 1.0f, 200, 800, 0.5f, {0.001f, 2.0f, 1.0f});
    int crossings = 0;
    // Zero counts as non-negative, so a run such as -0.1, 0, 0.1 is one crossing, not two.
    for (size_t i = 1; i < s.samples().size(); ++i)
        if ((s.samples()[i - 1] < 0) != (s.samples()[i] < 0)) ++crossings;
    // A cycle crosses zero twice, so about 866 crossings halve to the expected 433.
    EXPECT_NEAR(crossings / 2.0, 433, 5);
}

TEST(Synth, UnknownPresetNamesTheKnownOnes) {
    ::Test::TestWorld tw;
    EXPECT_EQ(Synth::Make("trumpet"), nullptr);
    EXPECT_TRUE(Log::Contains("no preset named 'trumpet'; expected one of tick, whoosh, pop, coin, drumroll",
                              LogLevel::Error));
}
