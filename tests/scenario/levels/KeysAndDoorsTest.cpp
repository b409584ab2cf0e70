// Keys and locked doors in the shipped levels, ridden headless: each encounter's enemies are
// knocked over as the rider reaches it, so only the keys and the doors decide the ride. Level 20
// hangs its key over the rail, where the rider takes it, and opens its locked door with it; level
// 17 hangs its key off the rail for a disc, so a rider that throws nothing meets its door without
// one and waits there until three discs break the lock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyShootable.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelScenePlay.h"
#include "game/flow/Signals.h"
#include "game/objects/Keys.h"
#include "game/player/Player.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using Vantor::Key;
using Vantor::KeysHolder;
using Vantor::LockedDoor;

constexpr float kStep = 1.0f / 45.0f;

struct Ride {
    TempDir data;
    bool dataSet = (DataFolder::Set(data.path()), true);
    World world;
    Korvel::GameRoot& root = world.GetSubsystem<Korvel::GameRoot>();
    Scene* scene = nullptr;
    KeysHolder* holder = nullptr;
    LockedDoor* door = nullptr;
    Ref<Key> hanging;
    bool won = false, failed = false;

    explicit Ride(const char* level) {
        root.BuildGlobal();
        scene = Korvel::LoadLevelScene(world, level);
        if (!scene) return;
        world.Step(kStep);
        holder = scene->FindObjectOfType<KeysHolder>();
        door = scene->FindObjectOfType<LockedDoor>();
        for (Key* k : scene->FindObjectsOfType<Key>())
            if (!k->GetComponentInParent<KeysHolder>(true)) hanging = k;
        root.bus().Subscribe<Korvel::LevelCompleteSignal>(
            this,
            std::function<void(const Korvel::LevelCompleteSignal&)>([this](const auto&) { won = true; }));
        root.bus().Subscribe<Korvel::LevelFailSignal>(
            this,
            std::function<void(const Korvel::LevelFailSignal&)>([this](const auto&) { failed = true; }));
        // A tap high in the sky starts the ride and throws nothing.
        Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.02f});
    }
    ~Ride() { root.bus().UnsubscribeAll(this); }

    Vantor::EnemiesTrigger* DoorEncounter() const { return door ? door->encounter.get() : nullptr; }
    Vector3 Rider() const { return scene->FindObjectOfType<Vantor::Player>()->transform().position(); }
    void ClearAwakeEncounters() {
        for (auto* e : scene->FindObjectsOfType<Vantor::EnemiesTrigger>())
            if (e->IsActive())
                for (auto& enemy : std::vector<Ref<Vantor::Enemy>>(e->Enemies().begin(), e->Enemies().end()))
                    if (enemy && !enemy->IsDead()) enemy->ForceDead(10, {0, 1, 0});
        for (auto* shot : scene->FindObjectsOfType<Vantor::EnemyShootable>())
            if (shot->IsActive()) shot->Deactivate();
    }
    // Steps the ride, enemies going down as they wake, until `done` or `seconds` pass.
    template <typename P>
    bool Until(P&& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
            if (done()) return true;
            ClearAwakeEncounters();
            world.Step(kStep);
        }
        return done();
    }
};

TEST(KeysAndDoors, TheRiderTakesTheKeyOverTheRailAndItOpensTheLockedDoorAhead) {
    Ride r("20");
    ASSERT_NE(r.scene, nullptr);
    ASSERT_NE(r.holder, nullptr) << "a level with keys shows them on top";
    ASSERT_NE(r.door, nullptr);
    ASSERT_TRUE(r.hanging);
    ASSERT_NE(r.DoorEncounter(), nullptr);

    ASSERT_TRUE(r.Until([&] { return r.holder->KeyCount() == 1; }, 40)) << "the rider passes the key";
    EXPECT_FALSE(r.hanging) << "the hanging key went to the row on top";
    EXPECT_TRUE(r.door->Locked());

    ASSERT_TRUE(r.Until([&] { return r.DoorEncounter()->IsActive(); }, 90)) << "the rider reaches the door";
    EXPECT_EQ(r.holder->KeyCount(), 0) << "the key left the row for the lock";
    EXPECT_FALSE(r.door->WaitsForHits()) << "its key is on its way";
    ASSERT_TRUE(r.Until([&] { return !r.door->Locked(); }, 1.5f)) << "the key breaks the lock";
    EXPECT_FALSE(r.door->lockMesh->gameObject().activeSelf());
    EXPECT_EQ(r.door->HitsLeft(), 3) << "no disc was needed";
    r.Until([] { return false; }, 0.6f);
    EXPECT_NEAR(r.door->door->localEulerAngles().y, 90.0f, 0.5f) << "the door swung open";

    ASSERT_TRUE(r.Until([&] { return r.won || r.failed; }, 30));
    EXPECT_TRUE(r.won);
}

TEST(KeysAndDoors, WithoutAKeyTheRiderWaitsAtTheDoorUntilThreeDiscsBreakTheLock) {
    Ride r("17");
    ASSERT_NE(r.scene, nullptr);
    ASSERT_NE(r.door, nullptr);
    ASSERT_TRUE(r.hanging);
    ASSERT_TRUE(r.Until([&] { return r.DoorEncounter()->IsActive(); }, 120)) << "the rider reaches the door";
    EXPECT_TRUE(r.hanging && !r.hanging->Collected()) << "the key off the rail stays for a disc";
    EXPECT_EQ(r.holder->KeyCount(), 0);

    // Its enemies are down, yet the encounter holds and the rider waits before the shut door.
    r.Until([] { return false; }, 0.5f);
    const Vector3 waiting = r.Rider();
    r.Until([] { return false; }, 4.0f);
    EXPECT_TRUE(r.DoorEncounter()->IsActive());
    EXPECT_TRUE(r.DoorEncounter()->Enemies().empty());
    EXPECT_LT(glm::length(r.Rider() - waiting), 0.01f) << "the rider does not ride into the door";
    ASSERT_TRUE(r.door->hitsText);
    EXPECT_TRUE(r.door->hitsText->gameObject().activeInHierarchy()) << "the lock shows the hits it needs";
    EXPECT_EQ(r.door->hitsText->text, "3");
    EXPECT_TRUE(r.door->WaitsForHits());

    // Taps on the lock throw discs at it; each disc counts once.
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    for (int left = 2; left >= 0; --left) {
        SCOPED_TRACE(left);
        Vector3 at = camera->WorldToScreenPoint(r.door->lockMesh->position());
        Input::SimulateTap({at.x, at.y});
        ASSERT_TRUE(r.Until([&] { return r.door->HitsLeft() == left; }, 3)) << "the disc reaches the lock";
        if (left > 0) {
            EXPECT_EQ(r.door->hitsText->text, std::to_string(left));
            EXPECT_TRUE(r.door->Locked());
        }
        r.Until([] { return false; }, 1.5f); // the disc flies on or falls; the hand takes a new one
        EXPECT_EQ(r.door->HitsLeft(), left) << "one disc, one hit";
    }
    EXPECT_FALSE(r.door->Locked());
    EXPECT_FALSE(r.door->hitsText->gameObject().activeInHierarchy());
    ASSERT_TRUE(r.Until([&] { return !r.DoorEncounter()->IsActive(); }, 2)) << "the encounter is over";
    ASSERT_TRUE(r.Until([&] { return r.won || r.failed; }, 30));
    EXPECT_TRUE(r.won);
}

} // namespace
