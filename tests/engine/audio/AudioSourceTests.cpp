/*
 * Checks when a source counts as playing and how many voices the device holds, by stepping a world
 * at 50 steps a second and asking the source at chosen times. The parameterized tests run once on
 * the silent device and once on an OpenAL output with the null backend, and both must keep the
 * same timing. The device opens on first need and takes the default options of that moment, so
 * these must be set before a source is enabled. Most expectations rest on one shared clip of half
 * a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Outside CTest too, the real-device runs use OpenAL Soft's null backend, never the speakers.
const bool kNullBackend = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

// The length is what the tests rely on: 0.5 s at 8000 Hz makes 4000 samples. The waveform itself
// is never checked.
std::shared_ptr<AudioClip> Tone(float seconds, int rate = 8000) {
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(float(i) * 0.3f);
    return AudioClip::FromFloat("tone", 1, rate, std::move(s));
}

enum class Output { Silent, NullDevice };

class AudioSourceTest : public ::testing::TestWithParam<Output> {
protected:
    void SetUp() override {
        // The assertion stops the test if the environment could not be set. A driver choice
        // already in the environment is kept, because setenv is told not to overwrite.
        ASSERT_TRUE(kNullBackend);
        AudioDeviceOptions options;
        options.enabled = GetParam() == Output::NullDevice;
        // The world already exists at this point, but its device does not, so the options still
        // take effect.
        AudioDevice::SetDefaultOptions(options);
    }
    // The default options are shared by the whole process and would otherwise carry over into the
    // next test.
    void TearDown() override { AudioDevice::SetDefaultOptions({}); }

    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip) {
        auto* s = tw.Create("speaker")->AddComponent<AudioSource>();
        // Turned off before the clip is set, so the source stays quiet until the test plays it.
        s->playOnAwake = false;
        s->clip = std::move(clip);
        return s;
    }
    // Asking creates the device if there is none yet, so a test for its absence must use
    // FindSubsystem instead.
    AudioDevice& device() { return tw.world().GetSubsystem<AudioDevice>(); }
    // Steps until `seconds` of real (unscaled) time have passed since the world began.
    void StepTo(double seconds) {
        // The small margin keeps rounding in the summed steps from costing an extra step when the
        // target falls on a step.
        while (tw.world().time().unscaledTime < seconds - 1e-6)
            tw.Step();
    }

    ::Test::TestWorld tw{1.0f / 50.0f};
};

// One way of playing with its settings and the answers expected over time. The table fills the
// fields by position, so their order matters. A negative stopAt means Stop is not called.
struct PlaybackCase {
    const char* name;
    std::function<void(AudioSource&)> start;
    float pitch = 1;
    bool loop = false;
    float timeScale = 1;
    float stopAt = -1;
    std::vector<std::pair<double, bool>> expected; // (seconds since start, isPlaying)
};

// Built on first use and then shared by all tests, so a test must not change it.
const std::shared_ptr<AudioClip>& HalfSecond() {
    static auto clip = Tone(0.5f);
    return clip;
}

// The checks stand just before and just after the expected end: half a second lasts 0.25 s at
// pitch 2 and 1 s at pitch 0.5. In slow motion at 0.25 the end must still come at 0.5 s of real
// time; on the scaled clock barely 0.14 s would have passed by the last check.
const PlaybackCase kPlaybackCases[] = {
    {"Play", [](AudioSource& s) { s.Play(); }, 1, false, 1, -1, {{0, true}, {0.45, true}, {0.55, false}}},
    {"PlayAtDoublePitch", [](AudioSource& s) { s.Play(); }, 2, false, 1, -1, {{0.2, true}, {0.3, false}}},
    {"PlayAtHalfPitch", [](AudioSource& s) { s.Play(); }, 0.5f, false, 1, -1, {{0.9, true}, {1.1, false}}},
    {"SlowMotionDoesNotStretch",
     [](AudioSource& s) { s.Play(); },
     1,
     false,
     0.25f,
     -1,
     {{0.45, true}, {0.55, false}}},
    {"LoopKeepsPlayingUntilStopped",
     [](AudioSource& s) { s.Play(); },
     1,
     true,
     1,
     2.4f,
     {{1.2, true}, {2.3, true}, {2.45, false}}},
    {"StopEndsPlay", [](AudioSource& s) { s.Play(); }, 1, false, 1, 0.2f, {{0.1, true}, {0.25, false}}},
    {"PlayOneShot",
     [](AudioSource& s) { s.PlayOneShot(HalfSecond()); },
     1,
     false,
     1,
     -1,
     {{0.0, true}, {0.45, true}, {0.55, false}}},
    {"StopEndsOneShots",
     [](AudioSource& s) { s.PlayOneShot(HalfSecond()); },
     1,
     false,
     1,
     0.2f,
     {{0.1, true}, {0.25, false}}},
    {"OneShotsIgnoreLoop",
     [](AudioSource& s) { s.PlayOneShot(HalfSecond()); },
     1,
     true,
     1,
     -1,
     {{0.45, true}, {0.55, false}}},
};

} // namespace

TEST_P(AudioSourceTest, IsPlayingFollowsTheClockForEveryWayOfPlaying) {
    for (const auto& c : kPlaybackCases) {
        SCOPED_TRACE(c.name);
        auto* source = MakeSource(HalfSecond());
        source->pitch = c.pitch;
        source->loop = c.loop;
        // Set anew for each case, so the slow-motion case does not leak into the next one.
        tw.world().time().timeScale = c.timeScale;
        tw.Step();
        const double t0 = tw.world().time().unscaledTime;
        c.start(*source);
        bool stopped = false;
        for (auto [at, playing] : c.expected) {
            // Stop is slipped in before the first check that lies after it. For the loop, the
            // checks at 1.2 and 2.3 pass first, then time runs to 2.4, the source stops, and the
            // check at 2.45 must find it silent.
            if (c.stopAt >= 0 && !stopped && at > c.stopAt) {
                StepTo(t0 + c.stopAt);
                source->Stop();
                stopped = true;
            }
            StepTo(t0 + at);
            EXPECT_EQ(source->isPlaying(), playing) << "at " << at << " s";
        }
        // The step lets the destruction go through before the next case starts. The count after
        // the loop shows that no case left a voice behind.
        Destroy(source->gameObject());
        tw.Step();
    }
    EXPECT_EQ(device().voiceCount(), 0u);
}

TEST_P(AudioSourceTest, OnlyARealDeviceGivesVoicesAnOutput) {
    auto* source = MakeSource(HalfSecond());
    source->Play();
    EXPECT_EQ(device().IsSilent(), GetParam() == Output::Silent);
    EXPECT_EQ(device().outputVoiceCount(), GetParam() == Output::Silent ? 0u : 1u);
    tw.StepSeconds(0.6f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(device().outputVoiceCount(), 0u); // ended voices give their source back
}

TEST_P(AudioSourceTest, OneShotsOverlapTheMainVoiceWithoutInterruptingIt) {
    auto* source = MakeSource(HalfSecond());
    source->Play();
    tw.StepSeconds(0.3f);
    source->PlayOneShot(Tone(0.1f));
    tw.StepSeconds(0.1f);
    // The time is that of the main voice: 0.3 + 0.1. Had the one-shot restarted it, about 0.1
    // would be read.
    EXPECT_NEAR(source->time(), 0.4f, 0.03f);
    // The main voice is over while a long one-shot still sounds: the source is still playing.
    source->clip = Tone(0.05f);
    source->Play();
    source->PlayOneShot(HalfSecond());
    tw.StepSeconds(0.3f);
    EXPECT_TRUE(source->isPlaying());
    // The time no longer follows anything once the main voice has ended, even though a one-shot
    // keeps isPlaying true.
    EXPECT_FLOAT_EQ(source->time(), 0);
}

TEST_P(AudioSourceTest, PlayAgainRestartsFromTheBeginning) {
    auto* source = MakeSource(HalfSecond());
    source->Play();
    tw.StepSeconds(0.3f);
    // Without a restart the clip would be over after 0.3 + 0.4 = 0.7 s. Still playing, at 0.4,
    // shows that the second Play began again at 0.
    source->Play();
    tw.StepSeconds(0.4f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4f, 0.03f);
}

TEST_P(AudioSourceTest, PausingTheListenerHoldsEverySound) {
    auto* source = MakeSource(HalfSecond());
    source->Play();
    tw.StepSeconds(0.2f);
    AudioListener::SetPause(true);
    // Four times the clip's length, so a voice that ran on during the pause would have ended. A
    // held source still counts as playing.
    tw.StepSeconds(2);
    EXPECT_TRUE(source->isPlaying());
    AudioListener::SetPause(false);
    // Only unpaused time counts: 0.2 + 0.25 = 0.45 is short of the end, and the next 0.1 passes
    // it.
    tw.StepSeconds(0.25f);
    EXPECT_TRUE(source->isPlaying());
    tw.StepSeconds(0.1f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioSourceTest, EnablePlaysOnAwakeAndDisableOrDestroySilences) {
    auto* go = tw.Create("speaker");
    // Inactive while it is set up, so that the clip and the loop flag are in place when activation
    // triggers playOnAwake.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->clip = HalfSecond();
    source->loop = true;
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying());

    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play(); // refused with a warning: a disabled source stays quiet
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Log::Contains("cannot play while disabled", LogLevel::Warning));

    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying());
    auto* clone = Instantiate(*go);
    auto* cloned = clone->GetComponent<AudioSource>();
    EXPECT_TRUE(cloned->isPlaying()); // its own voice, started by playOnAwake
    // Both sources loop, so neither voice ends by itself. The one voice left at the end must be
    // the clone's, and the original's must have gone with its object.
    Destroy(*go);
    tw.Step();
    EXPECT_TRUE(cloned->isPlaying());
    EXPECT_EQ(device().voiceCount(), 1u);
}

TEST_P(AudioSourceTest, TheOutputOpensWhenTheFirstSourceIsEnabledNotAtItsFirstSound) {
    // Opening the output costs milliseconds: at a disc's first bounce that is a dropped frame.
    auto* go = tw.Create("speaker");
    // Keeps the component from being enabled when it is added, so the absence of a device can be
    // checked first.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = HalfSecond();
    EXPECT_EQ(tw.world().FindSubsystem<AudioDevice>(), nullptr); // a disabled source opens nothing
    go->SetActive(true);
    auto* opened = tw.world().FindSubsystem<AudioDevice>();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->IsSilent(), GetParam() == Output::Silent);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(opened->voiceCount(), 0u);
    source->Play();
    // Comparing addresses shows that playing did not replace the device.
    EXPECT_EQ(&device(), opened); // the first sound uses the device opened at enable
    EXPECT_TRUE(source->isPlaying());
}

TEST_P(AudioSourceTest, PlayWithoutAClipOrWithBadSettingsIsHarmless) {
    auto* source = MakeSource(nullptr);
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    source->clip = HalfSecond();
    source->pitch = std::nanf("");
    source->volume = -3;
    source->Play();
    // With the NaN taken as pitch 1 the clip ends at 0.5 s, between the two checks at 0.45 and
    // 0.55. The negative volume must not affect the timing.
    tw.StepSeconds(0.45f);
    EXPECT_TRUE(source->isPlaying()); // a NaN pitch plays at normal speed
    tw.StepSeconds(0.1f);
    EXPECT_FALSE(source->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioSourceTest, ::testing::Values(Output::Silent, Output::NullDevice),
                         [](const auto& info) {
                             // Gives the runs readable names in place of the parameter's index.
                             return info.param == Output::Silent ? "Silent" : "NullDevice";
                         });

TEST(AudioDevice, FallsBackToSilenceWhenTheOutputCannotOpen) {
    ::Test::TestWorld tw;
    // Output is asked for, but on a device that does not exist. The defaults can be restored right
    // after the next line, because the device has been created with these options by then.
    AudioDevice::SetDefaultOptions({true, "no such sound card"});
    auto& device = tw.world().GetSubsystem<AudioDevice>();
    AudioDevice::SetDefaultOptions({});
    EXPECT_TRUE(device.IsSilent());
    EXPECT_EQ(device.deviceName(), "silent");
    EXPECT_TRUE(Log::Contains("no output device named 'no such sound card'", LogLevel::Warning));

    // The fallback still keeps time: a clip of 0.2 s plays and is over by 0.25 s, so game code
    // that waits for a sound to end does not hang.
    auto* source = tw.Create("speaker")->AddComponent<AudioSource>();
    source->clip = Tone(0.2f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    tw.StepSeconds(0.25f);
    EXPECT_FALSE(source->isPlaying());
}
