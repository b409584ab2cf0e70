/*
 * Every test starts with an empty data directory and its own world. SetUp subscribes only after
 * the level has loaded and stepped twice, so signals fired while loading are not in the two
 * vectors. A test then spawns a prefab, taps its controls and reads the outcome from the storage,
 * the progress store or the recorded signals. The accessors all go through the world, so they work
 * only between SetUp and TearDown.
 */
#pragma once
// Level "1" running on the real global part (catalogue, records, progress, adverts), for the shop
// and gift-box screens: their shipped prefabs are spawned into the level and injected by its
// container. Records the item signals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Prefs.h"
#include "engine/di/SignalBus.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/GameRoot.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/items/ItemsManager.h"
#include "game/items/ItemsStorage.h"
#include "game/persistence/StorageManager.h"
#include "support/TestWorld.h"

namespace ItemsTest {

using namespace Korvel::Items;
using ActiveItemChanged = ItemsInstaller::ItemSignals::ActiveItemChanged;

class LevelRig : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first so that the stores used while the world and global part are built land in
        // this test's own directory.
        Engine::DataFolder::Set(_dir.path());
        _tw = std::make_unique<::Test::TestWorld>();
        root().BuildGlobal();
        ASSERT_TRUE(world().GetSubsystem<Engine::SceneManager>().LoadScene("1"));
        _tw->Step(2);
        bus().Subscribe<Korvel::ShopItemUnlockSignal>(
            this, std::function<void(const Korvel::ShopItemUnlockSignal&)>(
                      [this](const auto& s) { unlocks.push_back(s); }));
        bus().Subscribe<ActiveItemChanged>(this, std::function<void(const ActiveItemChanged&)>(
                                                     [this](const auto& s) { selections.push_back(s); }));
    }
    // The bus is reached through the world, so the subscriptions go before the world does. The
    // process-wide stores are closed last, which lets the next test open them on its own
    // directory.
    void TearDown() override {
        bus().UnsubscribeAll(this);
        _tw.reset();
        Engine::KeyValueStore::CloseDefault();
        Engine::Prefs::Close();
    }

    Engine::World& world() { return _tw->world(); }
    Korvel::GameRoot& root() { return world().GetSubsystem<Korvel::GameRoot>(); }
    Engine::SignalBus& bus() { return root().bus(); }
    ItemsStorage& storage() { return *root().global().Resolve<ItemsStorage>(); }
    ItemsManager& manager() { return *root().global().Resolve<ItemsManager>(); }
    Korvel::StorageManager& progress() { return *root().storageManager(); }

    // A failed load is reported without ending the test and gives null. The one step lets the new
    // object start before the caller uses it.
    Engine::GameObject* Spawn(const char* prefab) {
        Engine::ContentError error;
        Engine::GameObject* t = world().GetSubsystem<Engine::ContentCache>().LoadPrefab(prefab, error);
        EXPECT_TRUE(t) << error.Message();
        Engine::GameObject* go = t ? world().Instantiate(*t) : nullptr;
        _tw->Step();
        return go;
    }
    // The transform's world x and y are used directly as the tap point, so the target must already
    // be where it will be tapped.
    void Tap(Engine::Transform& t) {
        Engine::Vector3 at = t.position();
        Engine::Input::SimulateTap({at.x, at.y});
        _tw->Step(2);
    }

    ::Test::TempDir _dir;
    std::unique_ptr<::Test::TestWorld> _tw;
    std::vector<Korvel::ShopItemUnlockSignal> unlocks;
    std::vector<ActiveItemChanged> selections;
};

} // namespace ItemsTest
