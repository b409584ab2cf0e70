/*
 * Checks which scene comes next and how the game gets there: from the stored level number, through
 * the loader's choice of a build index, to the load itself, the loading screen and the container
 * of the new level. Some tests ask the loader or the main scene for an index many times and look
 * at the set of answers, because past the last level the choice is random. Others load shipped
 * scenes and wait for the active scene's handle to change. Tests that need fresh player data per
 * case point the data folder elsewhere before they create their own world.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "FlowFixture.h"
#include "engine/content/ContentCache.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LoadUI.h"
#include "game/flow/QuillonMainScene.h"
#include "game/flow/Signals.h"

namespace FlowTest {
namespace {

using namespace Korvel;

class LevelLoading : public FlowFixture {};

// The shipped level scene "1", loaded the way the main scene loads it.
LevelManager* LoadLevelOne(FlowFixture& f, Engine::SceneManager& scenes) {
    // LoadScene gives null when the load is refused, and the null is passed on so that the
    // caller's assertion reports it.
    Engine::Scene* s = scenes.LoadScene(1);
    return s ? s->FindObjectOfType<LevelManager>() : nullptr;
}

TEST_F(LevelLoading, BothLoadModesRaiseTheLevelByExactlyOneAndLoadTheirScene) {
    struct Case {
        LoadType type;
        const char* sceneAfter;
    };
    // Both modes take the stored level from 1 to 2. They differ in the scene: the sequence moves
    // on to "2", while LoopMain loads "1" again.
    for (Case c : {Case{LoadType::SequenceThenRandom, "2"}, Case{LoadType::LoopMain, "1"}}) {
        SCOPED_TRACE(c.sceneAfter);
        ::Test::TempDir data;
        // The folder is switched before the world is created, so a case does not start from the
        // level number the previous one stored. The world is declared after the folder and so
        // destroyed before it, while there is still a place to write to.
        Engine::DataFolder::Set(data.path());
        ::Test::TestWorld world;
        auto& scenes = world.world().GetSubsystem<Engine::SceneManager>();
        auto& game = world.world().GetSubsystem<GameRoot>();
        game.BuildGlobal(Options(c.type));
        StorageManager& storage = *game.storageManager();
        LevelManager* first = scenes.LoadScene(1)->FindObjectOfType<LevelManager>();
        ASSERT_NE(first, nullptr);
        world.Step();
        int loadsSeen = 0;
        // Added after the first load, so it counts what the request causes and nothing earlier.
        scenes.sceneLoaded.Add([&](Engine::Scene&, Engine::LoadSceneMode) { ++loadsSeen; });
        // The handle tells two loads of one scene apart; in LoopMain the name is "1" both before
        // and after.
        uint64_t before = scenes.GetActiveScene().handle();
        first->Sim_LoadNextLevel();
        ASSERT_TRUE(world.StepUntil([&] { return scenes.GetActiveScene().handle() != before; }, 300));
        // The extra frames give a second, unwanted load time to show up in loadsSeen.
        world.Step(30);
        EXPECT_EQ(storage.CurrentLevel(), 2);
        EXPECT_EQ(scenes.GetActiveScene().name(), c.sceneAfter);
        EXPECT_EQ(loadsSeen, 1);
        // One container is left, so the old level's container went away with its scene.
        EXPECT_EQ(game.levelContainerCount(), 1u);
    }
}

TEST_F(LevelLoading, TheLargestLevelNumberStaysWhereItIsAndTheNextSceneStillLoads) {
    for (LoadType type : {LoadType::SequenceThenRandom, LoadType::LoopMain}) {
        SCOPED_TRACE(static_cast<int>(type));
        ::Test::TempDir data;
        Engine::DataFolder::Set(data.path());
        ::Test::TestWorld world;
        auto& scenes = world.world().GetSubsystem<Engine::SceneManager>();
        auto& game = world.world().GetSubsystem<GameRoot>();
        game.BuildGlobal(Options(type));
        StorageManager& storage = *game.storageManager();
        // One more than this value does not fit in an int32_t, so the request has to leave the
        // number alone and still load something.
        storage.SetCurrentLevel(std::numeric_limits<int32_t>::max());
        LevelManager* first = scenes.LoadScene(1)->FindObjectOfType<LevelManager>();
        ASSERT_NE(first, nullptr);
        world.Step();
        uint64_t before = scenes.GetActiveScene().handle();
        first->Sim_LoadNextLevel();
        ASSERT_TRUE(world.StepUntil([&] { return scenes.GetActiveScene().handle() != before; }, 300));
        EXPECT_EQ(storage.CurrentLevel(), std::numeric_limits<int32_t>::max());
        // In the sequence mode this level is far past the three in the options, so the scene is a
        // draw and the test can ask for no more than a level scene.
        EXPECT_TRUE(GameRoot::IsLevelScene(scenes.GetActiveScene())) << scenes.GetActiveScene().name();
    }
}

// Every draw of `draw` over many tries, as a set.
template <typename F>
std::set<int> Draws(F draw, int tries = 400) {
    std::set<int> out;
    for (int i = 0; i < tries; ++i)
        out.insert(draw());
    return out;
}

TEST_F(LevelLoading, TheSceneIndexFollowsTheLevelUpToTotalLevelsThenIsDrawnFromRepeatFrom) {
    GameRootOptions o = Options();
    o.generalSettings->levelSettings.totalLevels = 20;
    o.generalSettings->levelSettings.repeatFrom = 5;
    Build(o);
    UseBuildOf(20);
    LevelLoader& loader = *root->levelLoader();
    // The last level still maps to itself: 20 gives 20, and 21 is the first number to be drawn.
    for (int level : {1, 5, 19, 20})
        EXPECT_EQ(loader.GetRefinedLevelToLoad(level), level);
    for (int level : {21, 22, 400}) {
        std::set<int> drawn = Draws([&] { return loader.GetRefinedLevelToLoad(level); });
        // The smallest and largest draws pin both ends of the range as inclusive; 5 to 20 is 16
        // values, so the size check below leaves no gap.
        EXPECT_EQ(*drawn.begin(), 5) << level;
        EXPECT_EQ(*drawn.rbegin(), 20) << level;
        EXPECT_EQ(drawn.size(), 16u) << "every index from 5 to 20 comes up";
    }
}

// Settings that promise more levels than the build ships, or a repeat range from the boot scene,
// still load only level scenes; so does a level number below 1.
TEST_F(LevelLoading, TheNextSceneIsALevelSceneOfTheBuildWhateverTheSettingsSay) {
    struct Case {
        int totalLevels, repeatFrom, level;
        int lo, hi;
    };
    // The rows show both settings held to the build. A total of 30 counts as 20, so level 24 is
    // already past the end, and repeatFrom 25 comes down to 20, which leaves a single choice. A
    // repeatFrom of 0 or -2 comes up to 1, which keeps index 0, the boot scene, out of the draw.
    // Levels 0 and -5 give 1.
    for (Case c : {Case{30, 25, 24, 20, 20}, Case{30, 25, 31, 20, 20}, Case{30, 1, 24, 1, 20},
                   Case{20, 0, 21, 1, 20}, Case{20, -2, 29, 1, 20}, Case{20, 2, 21, 2, 20},
                   Case{2, 1, 3, 1, 2}, Case{20, 1, 0, 1, 1}, Case{20, 1, -5, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "totalLevels " << c.totalLevels << " repeatFrom " << c.repeatFrom
                                        << " level " << c.level);
        TestWorld world;
        auto& game = world.world().GetSubsystem<GameRoot>();
        GameRootOptions o = Options();
        o.generalSettings->levelSettings.totalLevels = c.totalLevels;
        o.generalSettings->levelSettings.repeatFrom = c.repeatFrom;
        game.BuildGlobal(o); // the shipped build: twenty level scenes
        std::set<int> drawn = Draws([&] { return game.levelLoader()->GetRefinedLevelToLoad(c.level); });
        EXPECT_EQ(*drawn.begin(), c.lo);
        EXPECT_EQ(*drawn.rbegin(), c.hi);
    }
}

TEST_F(LevelLoading, TheFirstSceneOfARunIsTheStoredLevelBelowTheLevelCountElseADrawOverAllLevels) {
    Build(Options(LoadType::SequenceThenRandom, false));
    root->AttachScene(Active()); // the main scene's objects are injected from the global container
    struct Case {
        int levels;
        int stored;
        int lo, hi;
    };
    // The limit here is strict, unlike the loader's: with 20 levels a stored 19 gives 19, but a
    // stored 20 is already a draw from 1 to 20. The count comes from the build and not from the
    // options, whose total of 3 would turn 19 into a draw. Numbers below 1 give 1.
    for (Case c : {Case{20, 1, 1, 1}, Case{20, 19, 19, 19}, Case{20, 20, 1, 20}, Case{20, 57, 1, 20},
                   Case{20, 0, 1, 1}, Case{20, -4, 1, 1}, Case{3, 2, 2, 2}, Case{3, 3, 1, 3},
                   Case{3, 4, 1, 3}, Case{3, 19, 1, 3}, Case{1, 1, 1, 1}, Case{1, 7, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.levels << " levels, stored " << c.stored);
        UseBuildOf(c.levels);
        storage().SetCurrentLevel(c.stored);
        std::set<int> chosen = Draws(
            [&] {
                // Each draw gets a new main scene object, destroyed before the next one is made.
                // No frame is stepped in between, so the test reads the chosen index without
                // waiting for a load, which the missing scene files would not allow.
                Engine::GameObject* go = tw.world().CreateGameObject("Main");
                auto* main = go->AddComponent<Quillon::Lite::QuillonMainScene>();
                main->InitializeGame();
                int index = main->sceneToLoad();
                tw.world().DestroyImmediate(go);
                return index;
            },
            200);
        EXPECT_EQ(*chosen.begin(), c.lo);
        EXPECT_EQ(*chosen.rbegin(), c.hi);
        // A stored 57 must still be 57 after 200 choices, so that progress is not lost when the
        // build has fewer levels.
        EXPECT_EQ(storage().CurrentLevel(), c.stored) << "only the scene index is folded back";
    }
}

// The shipped game booted over stored level numbers a player's data can hold: every one ends in a
// level scene, waiting for the first tap, and the stored progress is left as it was.
TEST_F(LevelLoading, BootingOverAnyStoredLevelEndsInALevelSceneAndKeepsTheProgress) {
    for (int stored : {0, -3, 1, 3, 4, 5, 6, 12, 19, 20, 250}) {
        SCOPED_TRACE(stored);
        ::Test::TempDir data;
        Engine::DataFolder::Set(data.path());
        {
            // The level is written straight into the preferences file, before there is a game to
            // do it. The inner scope ends this store before the world is created, so the boot
            // finds the value already there.
            Engine::PrefsStore prefs(std::filesystem::path(data.path()) / Engine::Prefs::kFileName);
            prefs.SetInt("LEVELKEY", stored);
        }
        TestWorld world;
        auto& scenes = world.world().GetSubsystem<Engine::SceneManager>();
        auto& game = world.world().GetSubsystem<GameRoot>();
        game.Boot();
        std::set<std::string> seen;
        // The loop runs its full length even after the level is up, so that a later change of
        // scene would add a fourth name to the set.
        for (int frame = 0; frame < 600; ++frame) {
            world.Step();
            seen.insert(scenes.GetActiveScene().name());
        }
        Engine::Scene& active = scenes.GetActiveScene();
        // atoi gives 0 for a name without a leading number and would accept "3x" as 3, so the name
        // is also compared with the number written back out.
        const int level = std::atoi(active.name().c_str());
        EXPECT_TRUE(level >= 1 && level <= 20 && active.name() == std::to_string(level)) << active.name();
        LevelManager* lm = active.FindObjectOfType<LevelManager>();
        ASSERT_NE(lm, nullptr);
        EXPECT_EQ(lm->GameState(), GameState::WaitingToStart);
        EXPECT_TRUE(seen.contains("Boot") && seen.contains("Main"));
        EXPECT_EQ(seen.size(), 3u) << "boot, main, then only the level" << ::testing::PrintToString(seen);
        EXPECT_EQ(game.storageManager()->CurrentLevel(), stored);
    }
}

TEST_F(LevelLoading, TheBarRisesAtFivePerSecondTowardsAThirdLessThanTheProgressThenTheScreenFades) {
    Build();
    LoadUI& ui = *root->loadUI();
    auto& group = *ui.canvas;
    scenes().asyncNodesPerFrame = 1; // a load that takes frames, so the bar has something to follow
    auto load = scenes().LoadSceneAsync(1);
    // With activation withheld the load stops at 0.9, which gives the bar a fixed target to settle
    // on.
    load->allowSceneActivation = false;
    ui.Show(load);
    EXPECT_EQ(ui.fill(), 0.0f);
    EXPECT_TRUE(group.blocksRaycasts);
    EXPECT_EQ(group.alpha, 1.0f);
    ui.Hide();
    EXPECT_EQ(group.alpha, 1.0f) << "Hide is ignored while a load is followed";

    // The most the bar may rise in one frame: with frames of a sixtieth of a second this would be
    // about 0.083.
    const float step = 5.0f * tw.frameStep();
    float last = ui.fill();
    // Until the scene is built (one node a frame, however many the level holds), and some more.
    for (int i = 0, settle = 30; i < 5000 && settle > 0; ++i) {
        if (load->progress() >= 0.9f) --settle;
        // Dividing by 1.5 is the third taken off: 0.9 becomes 0.6. The target is worked out before
        // the step, from the progress the bar has to go by in that frame; taken afterwards, a load
        // that had just advanced would make the check for no rise wrong.
        float target = std::min(1.0f, load->progress() / 1.5f);
        bool below = last < target;
        tw.Step();
        float now = ui.fill();
        EXPECT_GE(now, last) << "never down";
        EXPECT_LE(now - last, step + 1e-4f) << "at most 5 per second";
        if (!below) {
            EXPECT_EQ(now, last) << "no rise once at the target";
        }
        last = now;
    }
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    // The bar rises while it is below 0.6, so its last move may carry it past the target, but by
    // less than one step.
    EXPECT_GE(ui.fill(), 0.6f);
    EXPECT_LT(ui.fill(), 0.6f + step);
    EXPECT_TRUE(ui.loading());

    load->allowSceneActivation = true;
    ASSERT_TRUE(tw.StepUntil([&] { return load->isDone(); }, 10));
    // One more frame lets the loading screen notice that the load is done; it then fills the bar
    // to 1 at once instead of climbing there, and lets input through before the fade ends.
    tw.Step();
    EXPECT_FALSE(ui.loading());
    EXPECT_EQ(ui.fill(), 1.0f);
    EXPECT_FALSE(group.blocksRaycasts);
    tw.StepSeconds(0.25f);
    EXPECT_EQ(group.alpha, 0.0f);
}

TEST_F(LevelLoading, RestartingReloadsTheActiveLevelThroughTheLoaderWithANewLevelManager) {
    Build();
    LevelManager* first = LoadLevelOne(*this, scenes());
    ASSERT_NE(first, nullptr);
    tw.Step();
    // The reference turns false once its object is destroyed, so it can be tested after the
    // reload, when the raw pointer must no longer be used.
    Engine::Ref<LevelManager> firstRef(first);
    // The storage and game managers belong to the global part and have to survive the reload as
    // the same objects, while the level's own container is replaced.
    StorageManager* storageBefore = root->storageManager();
    GameManager* managerBefore = root->gameManager();
    uint64_t before = Active().handle();
    // Unlike a request for the next level, this one must leave the stored number at 1.
    root->bus().Fire(LevelLoadSameSignal{});
    ASSERT_TRUE(StepUntilSceneChanges(before));
    EXPECT_EQ(Active().name(), "1");
    EXPECT_EQ(storage().CurrentLevel(), 1);
    EXPECT_FALSE(firstRef) << "the old scene's objects are gone";
    EXPECT_NE(Active().FindObjectOfType<LevelManager>(), nullptr);
    EXPECT_EQ(root->storageManager(), storageBefore);
    EXPECT_EQ(root->gameManager(), managerBefore);
    EXPECT_EQ(root->levelContainerCount(), 1u);
}

// In LoopMain the next level is the same scene reloaded at the end of the frame that asked for it;
// a tap of that frame belongs to the old level and must leave the new one waiting for its own.
TEST_F(LevelLoading, ATapInTheFrameOfANextLevelRequestStaysWithTheOldLevel) {
    Build(Options(LoadType::LoopMain));
    ASSERT_NE(LoadLevelOne(*this, scenes()), nullptr);
    tw.Step();
    auto starts = Count<LevelStartSignal>();
    uint64_t before = Active().handle();
    // The pointer goes down without a step after it, so the press and the key wait for the same
    // frame. It is released once the new scene is live, which also checks that a release without
    // its press does not start the new level.
    Engine::Input::SimulatePointerDown({540, 400});
    tw.PressKey(Engine::KeyCode::E); // lands in the same frame as the pointer
    ASSERT_TRUE(StepUntilSceneChanges(before, 5));
    Engine::Input::SimulatePointerUp({540, 400});
    tw.Step(10);
    LevelManager* lm = Active().FindObjectOfType<LevelManager>();
    ASSERT_NE(lm, nullptr);
    EXPECT_EQ(storage().CurrentLevel(), 2);
    EXPECT_EQ(lm->GameState(), GameState::WaitingToStart);
    // The old level may have counted the press as its start, so the new level's tap is measured
    // from here and not from 0.
    int startsBefore = *starts;
    tw.Tap({540, 400});
    tw.Step(3);
    EXPECT_EQ(*starts, startsBefore + 1);
    EXPECT_EQ(lm->GameState(), GameState::Running) << "the new level's own first tap starts it";
}

// A level is what a scene holds: a LoopMain level scene may be called anything and still runs with
// its level container.
TEST_F(LevelLoading, ASceneHoldingALevelManagerGetsALevelContainerWhateverItsName) {
    Build(Options(LoadType::LoopMain));
    // The folder has to be made first, because an output stream does not create missing folders
    // and would write nothing.
    std::filesystem::create_directories(content.File("scenes"));
    std::ofstream(content.File("build.json")) << R"({"scenes": ["scenes/Endless.json", "scenes/Menu.json"]})";
    std::ofstream(content.File("scenes/Endless.json"))
        << R"({"objects": [{"name": "Flow", "components": [{"type": "LevelManager"}]}]})";
    std::ofstream(content.File("scenes/Menu.json")) << R"({"objects": [{"name": "Camera"}]})";
    // The content root moves once the files are written and before the list is reloaded, since the
    // reload reads build.json from the new root.
    tw.world().GetSubsystem<Engine::ContentCache>().SetRoot(content.path());
    scenes().ReloadBuildList();

    // The scene without a LevelManager shows the other side of the rule: it loads, but gets no
    // container.
    Engine::Scene* menu = scenes().LoadScene("Menu");
    ASSERT_NE(menu, nullptr) << scenes().lastError().Message();
    EXPECT_EQ(root->LevelContainer(*menu), nullptr) << "no level in it";
    Engine::Scene* level = scenes().LoadScene("Endless");
    ASSERT_NE(level, nullptr) << scenes().lastError().Message();
    ASSERT_NE(root->LevelContainer(*level), nullptr);
    // A frame runs before the log is checked, so that errors from the level's first frame are
    // counted too.
    tw.Step();
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u);
    LevelManager* lm = level->FindObjectOfType<LevelManager>();
    ASSERT_NE(lm, nullptr);
    tw.Tap({540, 400});
    tw.Step(3);
    EXPECT_EQ(lm->GameState(), GameState::Running);
    // A line in the file shows that the start went through the level's services and did not merely
    // change the state.
    EXPECT_FALSE(AnalyticsLines().empty()) << "its level services (analytics) answer";
}

} // namespace
} // namespace FlowTest
