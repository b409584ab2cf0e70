#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "FlowFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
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
    Engine::Scene* s = scenes.LoadScene(1);
    return s ? s->FindObjectOfType<LevelManager>() : nullptr;
}

TEST_F(LevelLoading, BothLoadModesRaiseTheLevelByExactlyOneAndLoadTheirScene) {
    struct Case {
        LoadType type;
        const char* sceneAfter;
    };
    for (Case c : {Case{LoadType::SequenceThenRandom, "2"}, Case{LoadType::LoopMain, "1"}}) {
        SCOPED_TRACE(c.sceneAfter);
        ::Test::TempDir data;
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
        scenes.sceneLoaded.Add([&](Engine::Scene&, Engine::LoadSceneMode) { ++loadsSeen; });
        uint64_t before = scenes.GetActiveScene().handle();
        first->Sim_LoadNextLevel();
        ASSERT_TRUE(world.StepUntil([&] { return scenes.GetActiveScene().handle() != before; }, 300));
        world.Step(30);
        EXPECT_EQ(storage.CurrentLevel(), 2);
        EXPECT_EQ(scenes.GetActiveScene().name(), c.sceneAfter);
        EXPECT_EQ(loadsSeen, 1);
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
        storage.SetCurrentLevel(std::numeric_limits<int32_t>::max());
        LevelManager* first = scenes.LoadScene(1)->FindObjectOfType<LevelManager>();
        ASSERT_NE(first, nullptr);
        world.Step();
        uint64_t before = scenes.GetActiveScene().handle();
        first->Sim_LoadNextLevel();
        ASSERT_TRUE(world.StepUntil([&] { return scenes.GetActiveScene().handle() != before; }, 300));
        EXPECT_EQ(storage.CurrentLevel(), std::numeric_limits<int32_t>::max());
        EXPECT_TRUE(GameRoot::IsLevelScene(scenes.GetActiveScene())) << scenes.GetActiveScene().name();
    }
}

TEST_F(LevelLoading, TheSceneIndexFollowsTheLevelUpToTotalLevelsThenIsDrawnFromRepeatFrom) {
    GameRootOptions o = Options();
    o.generalSettings->levelSettings.totalLevels = 20;
    o.generalSettings->levelSettings.repeatFrom = 5;
    Build(o);
    LevelLoader& loader = *root->levelLoader();
    for (int level : {1, 5, 19, 20})
        EXPECT_EQ(loader.GetRefinedLevelToLoad(level), level);
    for (int level : {21, 22, 400}) {
        std::set<int> drawn;
        for (int i = 0; i < 400; ++i)
            drawn.insert(loader.GetRefinedLevelToLoad(level));
        EXPECT_EQ(*drawn.begin(), 5) << level;
        EXPECT_EQ(*drawn.rbegin(), 20) << level;
        EXPECT_EQ(drawn.size(), 16u) << "every index from 5 to 20 comes up";
    }
}

TEST_F(LevelLoading, TheFirstSceneOfARunIsTheStoredLevelBelowTwentyElseADrawFromOneToTwenty) {
    Build(Options(LoadType::SequenceThenRandom, false));
    root->AttachScene(Active()); // the main scene's objects are injected from the global container
    struct Case {
        int stored;
        int lo, hi;
    };
    for (Case c : {Case{1, 1, 1}, Case{19, 19, 19}, Case{20, 1, 20}, Case{57, 1, 20}}) {
        storage().SetCurrentLevel(c.stored);
        std::set<int> chosen;
        for (int i = 0; i < 200; ++i) {
            Engine::GameObject* go = tw.world().CreateGameObject("Main");
            auto* main = go->AddComponent<Quillon::Lite::QuillonMainScene>();
            main->InitializeGame();
            chosen.insert(main->sceneToLoad());
            tw.world().DestroyImmediate(go);
        }
        EXPECT_EQ(*chosen.begin(), c.lo) << c.stored;
        EXPECT_EQ(*chosen.rbegin(), c.hi) << c.stored;
        EXPECT_EQ(storage().CurrentLevel(), c.stored) << "only the scene index is folded back";
    }
}

TEST_F(LevelLoading, TheBarRisesAtFivePerSecondTowardsAThirdLessThanTheProgressThenTheScreenFades) {
    Build();
    LoadUI& ui = *root->loadUI();
    auto& group = *ui.canvas;
    scenes().asyncNodesPerFrame = 1; // a load that takes frames, so the bar has something to follow
    auto load = scenes().LoadSceneAsync(1);
    load->allowSceneActivation = false;
    ui.Show(load);
    EXPECT_EQ(ui.fill(), 0.0f);
    EXPECT_TRUE(group.blocksRaycasts);
    EXPECT_EQ(group.alpha, 1.0f);
    ui.Hide();
    EXPECT_EQ(group.alpha, 1.0f) << "Hide is ignored while a load is followed";

    const float step = 5.0f * tw.frameStep();
    float last = ui.fill();
    for (int i = 0; i < 90; ++i) {
        float target = std::min(1.0f, load->progress() / 1.5f);
        bool below = last < target;
        tw.Step();
        float now = ui.fill();
        EXPECT_GE(now, last) << "never down";
        EXPECT_LE(now - last, step + 1e-4f) << "at most 5 per second";
        if (!below) EXPECT_EQ(now, last) << "no rise once at the target";
        last = now;
    }
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_GE(ui.fill(), 0.6f);
    EXPECT_LT(ui.fill(), 0.6f + step);
    EXPECT_TRUE(ui.loading());

    load->allowSceneActivation = true;
    ASSERT_TRUE(tw.StepUntil([&] { return load->isDone(); }, 10));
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
    Engine::Ref<LevelManager> firstRef(first);
    StorageManager* storageBefore = root->storageManager();
    GameManager* managerBefore = root->gameManager();
    uint64_t before = Active().handle();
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

} // namespace
} // namespace FlowTest
