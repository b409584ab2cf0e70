/*
 * Builds WAV files byte by byte and checks that good ones decode to the right samples and bad ones
 * are refused with a telling message. A WavLayout describes a file and Wav turns it into bytes, so
 * a case names just the fields in which it departs from a valid mono 16-bit file. Those bytes go
 * straight to ParseWav, which reports through a string, or through Write to a temporary folder and
 * LoadWav, which reports to the log. The remaining tests save and reload clips made from samples,
 * and try the limits of the factory functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// WAV numbers are stored low byte first: 0xFFFE goes in as FE FF.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Same order over four bytes: 8000 is 0x1F40 and goes in as 40 1F 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// Byte by byte: GCC 12 reports a false overflow for a range insert into an empty vector here.
void Tag(std::vector<uint8_t>& b, const char* t) {
    // A chunk name is exactly four characters, which is why "fmt " is passed with its trailing
    // space.
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(t[i]));
}

// The cases use designated initializers, which must follow the order of declaration, so moving a
// field here breaks them. The defaults together make a valid file of two silent frames.
struct WavLayout {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    int blockAlign = -1; // -1: the right one
    bool extensible = false;
    bool withFmt = true;
    bool withData = true;
    // Changes only the size written in the chunk header. The 16 bytes of fields still follow, so
    // the header and the content disagree.
    int fmtSizeOverride = -1;
    std::vector<uint8_t> payload = {0, 0, 0, 0};
    // Likewise changes the stated size alone, so a file can promise more data than it holds.
    int dataSizeOverride = -1;
};

std::vector<uint8_t> Wav(const WavLayout& s) {
    std::vector<uint8_t> b;
    Tag(b, "RIFF");
    // A placeholder for the RIFF size, which is known only once all chunks are written.
    Put32(b, 0);
    Tag(b, "WAVE");
    if (s.withFmt) {
        Tag(b, "fmt ");
        Put32(b, s.fmtSizeOverride >= 0 ? uint32_t(s.fmtSizeOverride) : s.extensible ? 40 : 16);
        // Bytes per frame: stereo at 16 bits gives 2 * 16 / 8 = 4. The division rounds down, so 12
        // bits would give 1, and that case sets its own value.
        uint16_t align = s.blockAlign >= 0 ? uint16_t(s.blockAlign) : uint16_t(s.channels * s.bits / 8);
        // 0xFFFE says that the real encoding stands in the extension, so the plain tag is written
        // further down instead.
        Put16(b, s.extensible ? 0xFFFE : s.tag);
        Put16(b, s.channels);
        Put32(b, s.rate);
        Put32(b, s.rate * align);
        Put16(b, align);
        Put16(b, s.bits);
        if (s.extensible) {
            // The extension's length: 2 bytes of valid bits, 4 of channel mask and 16 of
            // sub-format. With the 16 plain bytes and this 2-byte field that makes the 40 stated
            // above.
            Put16(b, 22);
            Put16(b, s.bits);
            Put32(b, 0);
            Put16(b, s.tag); // sub-format GUID: the plain tag, then the fixed tail
            const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
            b.insert(b.end(), tail, tail + 14);
        }
    }
    Tag(b, "LIST"); // an unrelated chunk the reader must step over
    // Chunks are padded to an even length and the padding is not counted: the size says 3 while 4
    // bytes follow. A reader that forgets the padding looks for the next chunk one byte too early.
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
    if (s.withData) {
        Tag(b, "data");
        Put32(b, s.dataSizeOverride >= 0 ? uint32_t(s.dataSizeOverride) : uint32_t(s.payload.size()));
        b.insert(b.end(), s.payload.begin(), s.payload.end());
    }
    // The size leaves out the "RIFF" tag and the size field itself, hence 8 less than the whole. A
    // default file of 60 bytes states 52.
    uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

std::string Write(const ::Test::TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir.File(name);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a test opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

} // namespace

TEST(AudioClip, SavedWavLoadsBackSampleForSample) {
    ::Test::TestWorld tw;
    ::Test::TempDir dir;
    std::vector<int16_t> pcm;
    // The multiplication runs past 65536 and wraps, so the samples cover both signs and start at
    // the lowest value, -32768.
    for (int i = 0; i < 2000; ++i)
        pcm.push_back(int16_t((i * 37) % 65536 - 32768));
    std::vector<float> flt;
    for (int i = 0; i < 4800; ++i)
        flt.push_back(float(i % 200) / 100.0f - 1.0f);
    const std::shared_ptr<AudioClip> clips[] = {AudioClip::FromInt16("stereo16", 2, 22050, pcm),
                                                AudioClip::FromFloat("monofloat", 1, 48000, flt)};
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip->name());
        std::string path = dir.File(clip->name() + ".wav");
        ASSERT_TRUE(clip->SaveWav(path));
        auto back = AudioClip::LoadWav(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->channels(), clip->channels());
        EXPECT_EQ(back->frequency(), clip->frequency());
        EXPECT_EQ(back->format(), clip->format());
        EXPECT_EQ(back->samples(), clip->samples());
        EXPECT_EQ(back->GetData(), clip->GetData());
        // A loaded clip is named after its path, not after the clip that was saved.
        EXPECT_EQ(back->name(), path);
    }
    // Samples are counted per channel: 2000 values in stereo are 1000. The float clip lasts 4800 /
    // 48000 = 0.1 s.
    EXPECT_EQ(clips[0]->samples(), 1000u);
    EXPECT_FLOAT_EQ(clips[1]->length(), 0.1f);
}

TEST(AudioClip, ReadsEveryPlainEncoding) {
    struct Case {
        const char* name;
        WavLayout layout;
        float firstSample;
    };
    // Each payload is one frame, low byte first. 8-bit samples are unsigned around 128, so 0xC0
    // gives (192 - 128) / 128 = 0.5; at 16 bits 0xC000 is -16384, which gives -0.5. The last case
    // promises 400 bytes but holds 3: the whole frame is kept and the odd byte dropped.
    const Case cases[] = {
        {"pcm8", {.bits = 8, .payload = {0xC0}}, 0.5f},
        {"pcm16", {.bits = 16, .payload = {0x00, 0xC0}}, -0.5f},
        {"pcm24", {.bits = 24, .payload = {0x00, 0x00, 0x40}}, 0.5f},
        {"pcm32", {.bits = 32, .payload = {0, 0, 0, 0x40}}, 0.5f},
        {"float32", {.tag = 3, .bits = 32, .payload = {0, 0, 0x80, 0x3E}}, 0.25f},
        {"float64", {.tag = 3, .bits = 64, .payload = {0, 0, 0, 0, 0, 0, 0xE0, 0xBF}}, -0.5f},
        {"extensible16", {.bits = 16, .extensible = true, .payload = {0x00, 0x40}}, 0.5f},
        {"stereo16", {.channels = 2, .payload = {0x00, 0x40, 0x00, 0xC0}}, 0.5f},
        {"cutShort", {.payload = {0x00, 0x40, 0x00}, .dataSizeOverride = 400}, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto clip = AudioClip::ParseWav(Wav(c.layout), c.name, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->samples(), 1u);
        EXPECT_EQ(clip->channels(), c.layout.channels);
        EXPECT_NEAR(clip->GetData()[0], c.firstSample, 1e-6);
    }
}

TEST(AudioClip, BadWavIsRefusedWithTheFileAndWhatWasExpected) {
    ::Test::TestWorld tw;
    ::Test::TempDir dir;
    auto text = [](const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    // Each case isolates one fault. "adpcm" also gets a block align of 4 / 8 = 0, yet the encoding
    // must be what is named; "twelveBits" sets its align so that the bit depth stands out; the
    // three channels get six bytes, one whole frame.
    const Case cases[] = {
        {"empty", {}, "expected a RIFF header"},
        {"text", text("this is not a sound at all"), "expected a RIFF header"},
        {"noFmt", Wav({.withFmt = false}), "no 'fmt ' chunk"},
        {"noData", Wav({.withData = false}), "no 'data' chunk"},
        {"adpcm", Wav({.tag = 2, .bits = 4}), "expected PCM (1) or IEEE float (3)"},
        {"threeChannels", Wav({.channels = 3, .payload = {0, 0, 0, 0, 0, 0}}),
         "expected 1 (mono) or 2 (stereo)"},
        {"twelveBits", Wav({.bits = 12, .blockAlign = 2}), "expected 8, 16, 24 or 32 for PCM"},
        {"zeroRate", Wav({.rate = 0}), "sample rate 0 Hz"},
        {"badAlign", Wav({.blockAlign = 3}), "block align 3"},
        {"shortFmt", Wav({.fmtSizeOverride = 8}), "expected at least 16"},
        {"emptyData", Wav({.payload = {}}), "holds no samples"},
        {"cutInHeader",
         [] {
             auto b = Wav({});
             // The RIFF header and the chunk header take 20 bytes, so 10 of the 16 format bytes
             // remain.
             b.resize(30);
             return b;
         }(),
         "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a match below can only come from this file's own error.
        Log::ClearEntries();
        std::string path = Write(dir, std::string(c.name) + ".wav", c.bytes);
        EXPECT_EQ(AudioClip::LoadWav(path), nullptr);
        EXPECT_TRUE(Log::Contains(path, LogLevel::Error));
        EXPECT_TRUE(Log::Contains(c.expected, LogLevel::Error)) << Log::Entries().back().text;
    }
    Log::ClearEntries();
    EXPECT_EQ(AudioClip::LoadWav(dir.File("missing.wav")), nullptr);
    EXPECT_TRUE(Log::Contains("missing.wav': the file cannot be opened", LogLevel::Error));
}

TEST(AudioClip, RefusesLayoutsNoDeviceCanPlay) {
    ::Test::TestWorld tw;
    // Twelve values are two whole frames of six channels, so the channel count is the only thing
    // wrong. The next clip has an allowed count but half a frame too many.
    EXPECT_EQ(AudioClip::FromFloat("six", 6, 44100, std::vector<float>(12)), nullptr);
    EXPECT_TRUE(Log::Contains("Audio clip 'six': 6 channels", LogLevel::Error));
    EXPECT_EQ(AudioClip::FromInt16("odd", 2, 44100, std::vector<int16_t>(3)), nullptr);
    EXPECT_TRUE(Log::Contains("do not make whole 2-channel frames", LogLevel::Error));
    auto loud = AudioClip::FromFloat("loud", 1, 8000, {3.0f, std::nanf(""), -2.0f});
    ASSERT_NE(loud, nullptr);
    // Samples beyond full scale are clamped to 1 and -1, and NaN becomes silence, so the clip is
    // accepted rather than refused.
    EXPECT_EQ(loud->GetData(), (std::vector<float>{1.0f, 0.0f, -1.0f}));
}
