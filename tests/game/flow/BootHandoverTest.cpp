/*
 * Lets a boot object with a splash video and a LoadGameScene run in a test world until the "UI"
 * scene becomes active, and checks the game time at which that happens. The load starts while the
 * video still plays, and going live waits for whichever comes first, the video's end or the forced
 * time. A second test gives the video paths of several forms and checks that just the plain
 * relative one plays. Component fields are set before the first Step, and the Step calls drive
 * everything after that.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/video/VideoPlayer.h"
#include "game/flow/LoadGameScene.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel;

// The boot scene as its file holds it, handing over to the shipped "UI" scene (a plain one).
struct Handover {
    const char* name;
    const char* clip;
    // Stretches the running time: 2.5 s at 0.4 takes 2.5 / 0.4 = 6.25 s, which is past the 5 s
    // limit.
    float playbackSpeed;
    double activatesFrom, activatesBy; // seconds of game time
};

// The splash clip lasts 2.5 s: at normal speed it ends early, slowed down it outlasts the 5 s.
const Handover kCases[] = {
    {"the video ends early: 0.1 s after its end", "video/splash.mp4", 1.0f, 2.6, 2.65},
    {"a longer video is cut off at 5 s", "video/splash.mp4", 0.4f, 5.0, 5.05},
    {"a video that never starts still hands over at 5 s", "video/no-such-clip.mp4", 1.0f, 5.0, 5.05},
};

TEST(BootHandover, TheNextSceneGoesLiveAtTheEarlierOfVideoEndAndTheForcedTime) {
    for (const Handover& c : kCases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        auto& scenes = tw.world().GetSubsystem<Engine::SceneManager>();
        int ui = scenes.buildList()->IndexOf("UI");
        ASSERT_GT(ui, 0);

        Engine::GameObject* boot = tw.Create("Boot");
        auto* video = boot->AddComponent<Engine::VideoPlayer>();
        video->path = c.clip;
        video->playbackSpeed = c.playbackSpeed;
        auto* handover = boot->AddComponent<LoadGameScene>();
        handover->_videoPlayer = video;
        handover->_sceneToLoad = ui;
        // Turns false when the component is destroyed with its scene. The raw pointer would dangle
        // by then, so the loop asks alive before it calls sceneLoad.
        Engine::Ref<LoadGameScene> alive(handover);

        std::shared_ptr<Engine::AsyncOperation> load;
        double liveAt = -1;
        double loadSeenAt = -1;
        // The frame limit ends a run in which nothing is handed over; liveAt then stays at -1 and
        // the assertion below fails.
        for (int frame = 0; frame < 45 * 7 && liveAt < 0; ++frame) {
            tw.Step();
            if (!load && alive && alive->sceneLoad()) {
                load = alive->sceneLoad();
                loadSeenAt = tw.world().time().time;
            }
            if (scenes.GetActiveScene().name() == "UI") liveAt = tw.world().time().time;
        }
        ASSERT_GE(liveAt, 0) << "the boot scene never handed over";
        EXPECT_GE(liveAt, c.activatesFrom);
        EXPECT_LE(liveAt, c.activatesBy);
        EXPECT_FALSE(alive) << "the boot scene is replaced";
        if (std::string(c.clip) == "video/splash.mp4")
            EXPECT_LT(loadSeenAt, 0.1) << "the load starts in the first frame the video plays";
        else
            EXPECT_TRUE(Engine::Log::Contains("no-such-clip", Engine::LogLevel::Error));
    }
}

TEST(BootHandover, TheSplashPathIsResolvedInsideTheContentFolderOnly) {
    TestWorld probe;
    const auto root = probe.world().GetSubsystem<Engine::ContentCache>().root();
    const std::string splash = (root / "video/splash.mp4").string();
    // The first entry names the very file that plays at the end of the test, so its refusal is
    // about the form of the path and not about a missing file.
    const std::string escapes[] = {
        splash,
        "../content/video/splash.mp4",
        "video/../../content/video/splash.mp4",
        "concat:video/splash.mp4|video/splash.mp4",
        "file:video/splash.mp4",
    };
    for (const auto& path : escapes) {
        SCOPED_TRACE(path);
        // Without this, the error logged for the previous path would satisfy the check for this
        // one.
        Engine::Log::ClearEntries();
        TestWorld tw;
        Engine::GameObject* boot = tw.Create("Boot");
        auto* video = boot->AddComponent<Engine::VideoPlayer>();
        video->path = path;
        boot->AddComponent<LoadGameScene>()->_videoPlayer = video;
        tw.Step(3);
        EXPECT_FALSE(video->isPlaying());
        EXPECT_TRUE(Engine::Log::Contains("expected a relative path inside the content folder",
                                          Engine::LogLevel::Error));
    }
    TestWorld tw;
    Engine::GameObject* boot = tw.Create("Boot");
    auto* video = boot->AddComponent<Engine::VideoPlayer>();
    video->path = "video/splash.mp4";
    boot->AddComponent<LoadGameScene>()->_videoPlayer = video;
    tw.Step(3);
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(video->path, splash);
}

} // namespace
