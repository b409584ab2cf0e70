#pragma once
// A run of the game without its boot: the real composition root (global part, level containers)
// over the shipped build list, with player data in a temporary folder and analytics lines read
// back from the publisher SDK stand-in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/di/Container.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/flow/GameRoot.h"
#include "game/flow/GeneralSettings.h"
#include "game/flow/LevelManager.h"
#include "game/persistence/StorageManager.h"
#include "support/TestWorld.h"

namespace FlowTest {

using LoadType = Korvel::LevelSettings::LevelLoadType;

Korvel::GameRootOptions Options(LoadType type = LoadType::SequenceThenRandom, bool enableOrrin = true);

class FlowFixture : public ::testing::Test {
protected:
    FlowFixture();
    ~FlowFixture() override;

    void Build(const Korvel::GameRootOptions& options = Options());
    // A level scene built in code the way a level file would hold it: a LevelManager on its own.
    Korvel::LevelManager* MakeLevel(const std::string& name = "1", bool autoStart = false);
    // How many times the global bus carried the signal from now on.
    template <typename S>
    std::shared_ptr<int> Count() {
        auto n = std::make_shared<int>(0);
        root->bus().Subscribe<S>(this, std::function<void(const S&)>([n](const S&) { ++*n; }));
        return n;
    }
    std::vector<nlohmann::json> AnalyticsLines() const;
    Engine::Scene& Active() { return scenes().GetActiveScene(); }
    Engine::SceneManager& scenes() { return tw.world().GetSubsystem<Engine::SceneManager>(); }
    Korvel::StorageManager& storage() { return *root->storageManager(); }
    // Steps until the active scene is a different one than `before` (a load went live).
    bool StepUntilSceneChanges(uint64_t beforeHandle, int maxFrames = 300);
    // A build list of `levels` level scenes ("1".."N" at indices 1..N) between Boot, then Main and
    // UI, in a temporary content folder: for the rules that fold level numbers into the build.
    // The scene files do not exist; loads of them are refused.
    void UseBuildOf(int levels);

    ::Test::TempDir dir; // outlives the world, which may still write player data as it goes
    ::Test::TempDir content;
    ::Test::TestWorld tw;
    Korvel::GameRoot* root = nullptr;
};

} // namespace FlowTest
