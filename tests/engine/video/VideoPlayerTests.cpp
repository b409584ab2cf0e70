/*
 * Plays video files through VideoPlayer on a test world's stepped clock and checks which pictures,
 * start, end and error reports come out, and when. Tests create a player with MakePlayer, attach
 * their callbacks, then call Play and step the world, either directly or through PlayThrough,
 * which samples the shown picture after each step. Inputs are the splash clip, files cut or
 * altered from it, and files that are not video at all. One test opens VideoDecoder directly and
 * watches which libraries the process has mapped. Whether pictures are decoded is a static setting
 * of VideoDecoder, so the test that changes it must put it back.
 */
#include <gtest/gtest.h>

#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioClip.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// The two literals are joined at compile time, so the macro has to expand to a string literal.
const std::string kSplash = DISCRAIL_SOURCE_DIR "/content/video/splash.mp4";

// A file that cannot be opened gives an empty vector, not an error.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// The temporary stream closes at the end of the statement, so the file is complete before the
// caller opens it. An empty vector still creates a file, of zero length.
void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Only sets the path. The file is first opened by Prepare or Play, which leaves the caller time to
// attach callbacks.
VideoPlayer* MakePlayer(::Test::TestWorld& tw, const std::string& path) {
    auto* player = tw.Create("screen")->AddComponent<VideoPlayer>();
    player->path = path;
    return player;
}

// Plays `player` to its end (or `maxSeconds`), recording what a watcher of the screen would see.
struct PlayRecord {
    int versions = 0; // distinct pictures shown
    bool indicesInOrder = true;
    int64_t lastIndex = -1;
    int ends = 0;
    double endTime = -1; // game seconds from Play to endReached
};
PlayRecord PlayThrough(::Test::TestWorld& tw, VideoPlayer& player, double maxSeconds = 10) {
    PlayRecord run;
    tw.Step();
    // Read after the step and with no step before Play, so endTime counts from the moment of Play.
    double t0 = tw.world().time().time;
    player.endReached += [&](VideoPlayer& v) {
        ++run.ends;
        run.endTime = tw.world().time().time - t0;
        EXPECT_FALSE(v.isPlaying());
    };
    // Version 0 means no picture has been shown yet, so the first picture counts as new.
    uint64_t seen = 0;
    auto look = [&] {
        if (player.CurrentFrame().version == seen) return;
        seen = player.CurrentFrame().version;
        ++run.versions;
        // An index that repeats under a new version counts as out of order too, not only one that
        // goes back.
        if (player.frame() <= run.lastIndex) run.indicesInOrder = false;
        run.lastIndex = player.frame();
    };
    player.Play();
    // Play shows the first picture without a step, so it is recorded before the loop starts.
    look();
    // The time limit keeps a player that never ends from hanging the test; it then shows as ends
    // == 0 and endTime == -1.
    while (player.isPlaying() && tw.world().time().time - t0 < maxSeconds) {
        tw.Step();
        look();
    }
    return run;
}

} // namespace

TEST(VideoPlayer, PreparesTheSplashClip) {
    ::Test::TestWorld tw;
    auto* player = MakePlayer(tw, kSplash);
    ASSERT_TRUE(player->Prepare()) << player->error();
    EXPECT_TRUE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isStarted());
    EXPECT_EQ(player->width(), 540);
    EXPECT_EQ(player->height(), 960);
    // 75 pictures at 30 a second make the 2.5 seconds checked below.
    EXPECT_EQ(player->frameCount(), 75);
    EXPECT_DOUBLE_EQ(player->frameRate(), 30);
    EXPECT_NEAR(player->length(), 2.5, 0.01);
    // Preparing opens the clip but shows nothing: the version is still 0.
    EXPECT_EQ(player->CurrentFrame().version, 0u);
}

TEST(VideoPlayer, ShowsTheFirstPictureAtPlayAndStartsOnce) {
    ::Test::TestWorld tw;
    auto* player = MakePlayer(tw, kSplash);
    int starts = 0;
    player->started += [&](VideoPlayer& v) {
        ++starts;
        EXPECT_TRUE(v.isPlaying());
    };
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->isStarted());
    const VideoFrame& f = player->CurrentFrame();
    // Checked before any step, so the first picture has to come from Play itself.
    EXPECT_EQ(f.index, 0);
    EXPECT_EQ(f.width, 540);
    EXPECT_EQ(f.height, 960);
    EXPECT_EQ(f.rgba.size(), 540u * 960u * 4u);
    tw.StepSeconds(1);
    EXPECT_EQ(starts, 1);
}

TEST(VideoPlayer, PlaysOnGameTimeAndEndsOnceAtItsLength) {
    struct Case {
        const char* name;
        float frameStep;
        bool everyPicture;
    };
    // At 45 frames a second each of the 30 pictures a second gets shown; at 10 the player skips
    // to the picture that is due.
    const Case cases[] = {{"fastFrames", 1.0f / 45.0f, true}, {"slowFrames", 1.0f / 10.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::Test::TestWorld tw(c.frameStep);
        auto* player = MakePlayer(tw, kSplash);
        PlayRecord run = PlayThrough(tw, *player);
        EXPECT_EQ(run.ends, 1);
        // The end can only be noticed on a step, so it may come up to one step late: 0.1 s at ten
        // frames a second.
        EXPECT_NEAR(run.endTime, 2.5, c.frameStep + 1e-3);
        EXPECT_TRUE(run.indicesInOrder);
        // Indices start at 0, so 74 is the last of 75. Even the run that skips pictures has to
        // finish on it.
        EXPECT_EQ(run.lastIndex, 74);
        if (c.everyPicture)
            EXPECT_EQ(run.versions, 75);
        else
            EXPECT_LT(run.versions, 75);
        // Over: the last picture stays, nothing more fires.
        uint64_t version = player->CurrentFrame().version;
        tw.StepSeconds(1);
        EXPECT_EQ(run.ends, 1);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->CurrentFrame().version, version);
    }
}

// A run nobody watches reads the pictures' times and decodes none: the same start, frame indices
// and end as a watched run, with no pixels.
TEST(VideoPlayer, WithoutPicturesTheTimingIsKept) {
    // The destructor puts the setting back however the test is left, so later tests in the process
    // get pictures again.
    struct Restore {
        ~Restore() { VideoDecoder::SetPicturesWanted(true); }
    } restore;
    PlayRecord runs[2];
    int64_t frames[2] = {0, 0};
    // The index doubles as the setting: run 0 goes without pictures, run 1 with them.
    for (int wanted = 0; wanted < 2; ++wanted) {
        VideoDecoder::SetPicturesWanted(wanted == 1);
        ::Test::TestWorld tw(1.0f / 45.0f);
        auto* player = MakePlayer(tw, kSplash);
        bool started = false;
        player->started += [&](VideoPlayer&) { started = true; };
        int64_t lastShown = -1;
        // Taken from frame() at the end, so the comparison does not depend on a picture having
        // been shown.
        player->endReached += [&](VideoPlayer& v) { lastShown = v.frame(); };
        runs[wanted] = PlayThrough(tw, *player);
        frames[wanted] = lastShown;
        EXPECT_TRUE(started);
        EXPECT_EQ(player->CurrentFrame().rgba.empty(), wanted == 0);
    }
    EXPECT_EQ(runs[0].ends, 1);
    // Both runs take identical steps, so they must end on the same one and the times can be
    // compared for equality.
    EXPECT_DOUBLE_EQ(runs[0].endTime, runs[1].endTime);
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(frames[0], 74);
}

TEST(VideoPlayer, PicturesAreUprightOpaqueRgba) {
    ::Test::TestWorld tw;
    auto* player = MakePlayer(tw, kSplash);
    player->Play();
    tw.StepSeconds(1.2f); // the title is fully in
    const VideoFrame& f = player->CurrentFrame();
    // Counts near-white pixels in rows y0 up to but not including y1, and checks the alpha of each
    // pixel it visits. Row 0 is the top: in an upside-down picture the title's rows 600 to 679
    // would land at 280 to 359 and the first count would fall short.
    auto whiteIn = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint8_t* p = &f.rgba[(size_t(y) * f.width + x) * 4];
                if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++n;
                EXPECT_EQ(p[3], 255);
            }
        return n;
    };
    // The title sits just below the middle, white on a dark sky; the top band holds none.
    EXPECT_GT(whiteIn(600, 680), 2000);
    EXPECT_EQ(whiteIn(0, 120), 0);
}

// Whether a library whose file name holds `part` is mapped into this process.
bool Mapped(const char* part) {
    // The callback takes a single void pointer, so the pair carries the name in and the answer
    // out.
    std::pair<const char*, bool> look{part, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& [part, found] = *static_cast<std::pair<const char*, bool>*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, part)) found = true;
            // Zero tells dl_iterate_phdr to go on to the next library; any other value would stop
            // the walk.
            return 0;
        },
        &look);
    return look.second;
}

TEST(VideoDecoder, TheVideoLibrariesAreMappedOnlyWhileADecoderIsOpen) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the sanitizers the video module stays loaded until exit";
#endif
    std::string error;
    // The second round starts after a full unload, so it covers loading the module again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto first = VideoDecoder::Open(kSplash, error);
        ASSERT_TRUE(first) << error;
        auto second = VideoDecoder::Open(kSplash, error);
        ASSERT_TRUE(second) << error;
        EXPECT_TRUE(Mapped("libavcodec"));
        // Closing one of two decoders must leave the libraries mapped, since the other still runs
        // their code.
        first.reset();
        EXPECT_TRUE(Mapped("libavcodec")) << "unloaded under an open decoder";
        // Loaded again after an unload, the module still decodes pictures.
        double t = -1;
        ASSERT_TRUE(second->Peek(t));
        second->Take();
        VideoFrame frame;
        EXPECT_TRUE(second->ConvertHeld(frame));
        EXPECT_EQ(frame.width, second->width());
        second.reset();
        EXPECT_FALSE(Mapped("libavcodec")) << "still mapped after the last decoder closed";
    }
}

TEST(VideoPlayer, LoopingStartsOverAndReportsEachEnd) {
    ::Test::TestWorld tw;
    auto* player = MakePlayer(tw, kSplash);
    player->isLooping = true;
    int ends = 0;
    player->endReached += [&](VideoPlayer& v) {
        ++ends;
        EXPECT_TRUE(v.isPlaying());
    };
    player->Play();
    tw.StepSeconds(6);
    // Six seconds hold two full passes of 2.5 s and one second of a third, which at 30 pictures a
    // second is about index 30.
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->frame(), 30, 2); // one second into the third pass
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    player->Play();
    EXPECT_EQ(player->frame(), 0);
}

TEST(VideoPlayer, UnplayableFilesAreLoggedAndLeaveThePlayerStopped) {
    ::Test::TestWorld tw;
    ::Test::TempDir dir;
    // One second of mono samples: a well-formed media file with no picture in it.
    auto soundOnly = AudioClip::FromInt16("beep", 1, 8000, std::vector<int16_t>(8000, 1000));
    ASSERT_TRUE(soundOnly->SaveWav(dir.File("sound.wav")));
    WriteAll(dir.File("empty.mp4"), {});
    std::vector<char> text(4000, 'x');
    WriteAll(dir.File("text.mp4"), text);
    auto head = ReadAll(kSplash);
    // The first 2000 bytes of a real clip are enough to be recognised as video but not to decode a
    // picture, which gives a different message from plain text.
    head.resize(2000);
    WriteAll(dir.File("header-only.mp4"), head);
    struct Case {
        std::string path;
        const char* expected;
    };
    const Case cases[] = {
        {dir.File("missing.mp4"), "no such file"},
        {dir.File("empty.mp4"), "not a video file"},
        {dir.File("text.mp4"), "not a video file"},
        {dir.File("header-only.mp4"), "no picture could be decoded"},
        {dir.File("sound.wav"), "it holds no video stream"},
        {"", "no video file is set"},
        // A protocol prefix names a file like any other, here one that does not exist.
        {std::string("concat:") + kSplash + "|" + kSplash, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The log outlives each case, so without this an earlier message could satisfy a later
        // check.
        Log::ClearEntries();
        auto* player = MakePlayer(tw, c.path);
        int errors = 0, ends = 0;
        player->errorReceived += [&](VideoPlayer&, const std::string&) { ++errors; };
        player->endReached += [&](VideoPlayer&) { ++ends; };
        player->Play();
        // Ten frames show that the failure is reported once and not again on every update.
        tw.Step(10);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->isPrepared());
        EXPECT_FALSE(player->isStarted());
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(Log::Contains(fmt::format("cannot play '{}': {}", c.path, c.expected), LogLevel::Error))
            << player->error();
    }
}

TEST(VideoPlayer, DamagedClipsPlayWhatTheyHoldAndStillEnd) {
    ::Test::TestWorld tw;
    ::Test::TempDir dir;
    auto bytes = ReadAll(kSplash);
    auto cut = bytes;
    // Keeps the first two fifths of the file.
    cut.resize(bytes.size() * 2 / 5);
    WriteAll(dir.File("cut.mp4"), cut);
    auto scrambled = bytes;
    // Overwrites 3000 bytes from a third of the way in. The values come from the index alone, so
    // the damage is the same on every run.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 3000; ++i)
        scrambled[i] = char(i * 131);
    WriteAll(dir.File("scrambled.mp4"), scrambled);

    for (const char* name : {"cut.mp4", "scrambled.mp4"}) {
        SCOPED_TRACE(name);
        auto* player = MakePlayer(tw, dir.File(name));
        PlayRecord run = PlayThrough(tw, *player);
        EXPECT_EQ(run.ends, 1);
        EXPECT_GT(run.versions, 1);
        // Only an upper bound: a damaged clip may end early, but no later than one step past its
        // full length.
        EXPECT_LE(run.endTime, 2.5 + tw.frameStep());
        EXPECT_FALSE(player->isPlaying());
    }
}
