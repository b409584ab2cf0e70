// Doors open for their own encounter only, walls stand from their level on, keys stack and unlock,
// a disc takes a hanging key, and a locked door holds its encounter until its lock breaks.
#include "ObjectsFixture.h"
#include "engine/content/Resources.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/objects/Doors.h"
#include "game/objects/Keys.h"
#include "tests/game/weapon/DiscFixture.h"

using namespace Engine;
using namespace Vantor;
using Korvel::GameSignals;

namespace {

// Runs doors, walls, keys and locked doors in small worlds stepped by hand. Tests that need
// signals or a stored level use ObjectsTest::Level and fire the signals themselves; the plain key
// tests use a bare TestWorld without containers. Fields are filled in before the objects wake,
// either inside an activation batch or on an inactive object. Timed moves are checked after fixed
// spans of simulated time, so the durations of the slides, flights and cooldowns are part of what
// is tested.
TEST(Doors, OpenOnTheCompletionOfTheirOwnEncounterOnly) {
    ObjectsTest::Level l;
    l.world().world().BeginActivationBatch();
    auto* encounter = l.world().CreateWith<EnemiesTrigger>("Trigger");
    GameObject* doors = l.world().Create("Doors", &encounter->transform());
    GameObject* left = l.world().Create("Left", &doors->transform());
    GameObject* right = l.world().Create("Right", &doors->transform());
    auto* opener = doors->AddComponent<DoorOpener>();
    opener->leftDoor = &left->transform();
    opener->rightDoor = &right->transform();
    opener->trigger = 3; // an authored number that the drawn identifier overrides
    l.world().world().EndActivationBatch();
    encounter->SetTrigger(17); // drawn at level start
    l.world().Step();

    // Neither the authored 3 nor the unrelated 5 equals the drawn 17. The wait of 0.6 s is longer
    // than a full slide, so a door that started wrongly could not pass unnoticed.
    l.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{3});
    l.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{5});
    l.world().StepSeconds(0.6f);
    EXPECT_EQ(left->transform().localPosition().x, 0.0f);
    EXPECT_EQ(right->transform().localPosition().x, 0.0f);

    l.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{17});
    l.world().StepSeconds(0.25f);
    // The wide bounds only demand that the leaf is under way after 0.25 s, whatever the easing. At
    // 0.55 s in total it must stand at its end, one unit from where it began.
    EXPECT_LT(left->transform().localPosition().x, -0.1f) << "sliding";
    EXPECT_GT(left->transform().localPosition().x, -0.99f);
    l.world().StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(left->transform().localPosition().x, -1.0f);
    EXPECT_FLOAT_EQ(right->transform().localPosition().x, 1.0f);
}

TEST(Doors, WithoutAnEncounterTheAuthoredTriggerCounts) {
    ObjectsTest::Level l;
    GameObject* left = l.world().Create("Left");
    auto* opener = l.world().CreateWith<DoorOpener>("Doors");
    // Only the left leaf is assigned, so the opener also has to work with one leaf. No
    // EnemiesTrigger stands above it, which leaves the authored 4 in force.
    opener->leftDoor = &left->transform();
    opener->trigger = 4;
    l.world().Step();
    l.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{4});
    l.world().StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(left->transform().localPosition().x, -1.0f);
}

TEST(Walls, StandOnlyFromTheirLevelOn) {
    struct Case {
        int level, showAfter;
        // The bound is inclusive in spite of the name showAfter: level 5 with showAfter 5 shows
        // the wall, level 4 does not.
        bool shown;
    } cases[] = {{4, 5, false}, {5, 5, true}, {9, 5, true}, {1, 1, true}, {6, 7, false}};
    for (const Case& c : cases) {
        // A fresh level with its own data folder for each case keeps the stored level of one case
        // out of the next.
        ObjectsTest::Level l;
        l.storage().SetCurrentLevel(c.level);
        auto* wall = l.world().Create("Wall");
        // The object sleeps while the component is added, so showAfter already holds the case's
        // value when the wall wakes and decides. The current level is stored before that for the
        // same reason.
        wall->SetActive(false);
        wall->AddComponent<Wall>()->showAfter = c.showAfter;
        wall->SetActive(true);
        l.world().Step();
        EXPECT_EQ(wall->activeSelf(), c.shown) << "level " << c.level << ", showAfter " << c.showAfter;
    }
}

TEST(Keys, StackOnTopAndComeOffInReverse) {
    TestWorld tw;
    GameObject* keyTemplate = tw.Create("Key");
    // The x of 9 is far from any slot in the row, so a key that kept the template's x would fail
    // below, while y and z must be carried over.
    keyTemplate->transform().SetLocalPosition({9, 0.5f, 0.25f});
    auto* keyTop = keyTemplate->AddComponent<Key>();
    GameObject* root = tw.Create("Keys Root");
    auto* holder = tw.CreateWith<KeysHolder>("Holder");
    holder->keysRoot = &root->transform();
    holder->keyTopPrefab = keyTop;
    tw.Step();
    EXPECT_FALSE(holder->HasKey());
    holder->AddKey();
    holder->AddKey();
    holder->AddKey();
    ASSERT_EQ(holder->KeyCount(), 3);
    std::vector<Key*> keys = root->GetComponentsInChildren<Key>();
    ASSERT_EQ(keys.size(), 3u);
    for (size_t i = 0; i < keys.size(); ++i) {
        // Slots are 0.3 apart, counted from the root: three keys stand at 0, 0.3 and 0.6.
        EXPECT_NEAR(keys[i]->transform().localPosition().x, 0.3f * static_cast<float>(i), 1e-5f);
        EXPECT_EQ(keys[i]->transform().localPosition().y, 0.5f) << "y and z as the template has them";
        EXPECT_EQ(keys[i]->transform().localPosition().z, 0.25f);
    }
    tw.StepSeconds(0.6f);
    // The root moves back by half the length of the row: three keys span 0.6, which gives -0.3.
    // With two keys left the span is 0.3 and the root settles at -0.15.
    EXPECT_NEAR(root->transform().localPosition().x, -0.3f, 1e-5f) << "the row stays centred";
    holder->RemoveKey();
    // The removed key is counted out only after a step has run.
    tw.Step();
    EXPECT_EQ(root->GetComponentsInChildren<Key>().size(), 2u);
    EXPECT_TRUE(holder->HasKey());
    tw.StepSeconds(0.6f);
    EXPECT_NEAR(root->transform().localPosition().x, -0.15f, 1e-5f);
    holder->RemoveKey();
    holder->RemoveKey();
    holder->RemoveKey(); // one too many: nothing to take
    EXPECT_FALSE(holder->HasKey());
}

TEST(Keys, AKeyFliesToItsTargetThenReports) {
    TestWorld tw;
    auto* key = tw.CreateWith<Key>("Key");
    GameObject* target = tw.Create("Target");
    target->transform().SetPosition({4, 0, 0});
    tw.Step();
    int reached = 0;
    key->MoveToMovingTarget(&target->transform(), [&] { ++reached; });
    // Part of the way through the flight the key must still be visible and the callback must not
    // have run.
    tw.StepSeconds(0.15f);
    EXPECT_EQ(reached, 0);
    EXPECT_GT(key->transform().localScale().x, 0.0f);
    ASSERT_TRUE(tw.StepUntil([&] { return reached == 1; }, 60));
    // The target counts as reached within one unit, so the key need not sit exactly on it when the
    // callback runs.
    EXPECT_LE(Math::Distance(key->transform().position(), target->transform().position()), 1.0f);
    EXPECT_NEAR(key->transform().localScale().x, 0.0f, 1e-4f) << "shrunk away by then";
    int atOnce = 0;
    // No step runs between this call and the check, so the callback has to be called before
    // MoveToTarget returns.
    key->MoveToTarget([&] { ++atOnce; });
    EXPECT_EQ(atOnce, 1);
}

TEST(Keys, ALockedDoorOpensOnceAndLeavesItsBrokenLock) {
    TestWorld tw;
    GameObject* broken = tw.Create("Broken Lock");
    broken->SetActive(false);
    GameObject* door = tw.Create("Door");
    GameObject* lock = tw.Create("Lock", &door->transform());
    lock->transform().SetLocalPosition({0.5f, 1, 0});
    auto* locked = tw.CreateWith<LockedDoor>("Locked Door");
    locked->door = &door->transform();
    locked->lockMesh = &lock->transform();
    locked->brokenLockMesh = broken;
    auto* key = tw.CreateWith<Key>("Key");
    tw.Step();
    EXPECT_TRUE(locked->Locked());
    // Counted with the old lock, the key and the sleeping broken lock all present. Unlocking takes
    // the key away and adds one copy of the broken lock, while the old lock is only switched off,
    // so the total stays the same.
    size_t before = tw.scene().objectCount();
    locked->Unlock(key);
    // Unlocking again must change nothing; a second broken lock would raise the object count by
    // one.
    locked->Unlock(nullptr);
    tw.StepSeconds(0.6f);
    EXPECT_FALSE(locked->Locked());
    EXPECT_FALSE(lock->activeSelf());
    EXPECT_EQ(tw.scene().objectCount(), before) << "the key went, one broken lock came";
    EXPECT_NEAR(door->transform().localEulerAngles().y, 90.0f, 0.1f);
}

// The shipped key and keys row: a disc through the key sends it to the row once, a second disc
// along the same way finds nothing, and a key beside the way stays.
TEST(Keys, ADiscThroughAHangingKeyTakesItToTheRowOnTopOnce) {
    DiscTest::DiscLevel l(false);
    auto load = [&](const char* path) {
        ContentError error;
        GameObject* prefab = Resources::Load<GameObject>(l.tw.world(), path, &error);
        // A fatal assertion returns void and cannot stand in a lambda that returns a pointer, so
        // the failure is only recorded here and the ASSERT below ends the test before a null
        // prefab is used.
        EXPECT_NE(prefab, nullptr) << error.Message();
        return prefab;
    };
    GameObject* holderPrefab = load("prefabs/objects/KeysHolder");
    GameObject* keyPrefab = load("prefabs/objects/Key");
    ASSERT_TRUE(holderPrefab && keyPrefab);
    auto* holder =
        l.tw.world().Instantiate(*holderPrefab, &l.camera->transform())->GetComponent<KeysHolder>();
    // The Ref turns false once its object is destroyed, which lets the test ask about the key
    // after it is gone. A raw pointer would dangle.
    Ref<GameObject> key(l.tw.world().Instantiate(*keyPrefab, Vector3(0, 1, 8), Math::Identity));
    Ref<GameObject> aside(l.tw.world().Instantiate(*keyPrefab, Vector3(3.5f, 1, 8), Math::Identity));
    l.tw.Step();
    for (int throwNo = 0; throwNo < 2; ++throwNo) {
        // Both throws start at (0, 1, 0) and go along +Z through the key's place at (0, 1, 8); the
        // other key hangs 3.5 units to the side. The count must be 1 after each throw, so the
        // second one adds nothing.
        Vantor::Weapon* disc = l.Disc({0, 1, 0});
        l.tw.Step();
        disc->Shoot({0, 0, 1}, 20);
        l.tw.StepSeconds(1.5f);
        EXPECT_EQ(holder->KeyCount(), 1) << "throw " << throwNo;
    }
    EXPECT_FALSE(key) << "the taken key flew to the row and went";
    ASSERT_TRUE(aside);
    EXPECT_FALSE(aside->GetComponent<Key>()->Collected());
    Key* top = holder->LastKey();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->transform().IsChildOf(*holder->keysRoot)) << "shown in the row in front of the camera";
}

// The rider may not ride into a shut door: the encounter holds until the lock is broken, by a key
// or by `lockHits` disc hits (one per cooldown), and a lock broken before the rider comes lets the
// encounter play as usual once it does.
TEST(Keys, ALockedDoorHoldsItsEncounterUntilItsLockBreaks) {
    ObjectsTest::Level l;
    int completed = 0;
    // The address of the counter serves as the owner of the subscription. The level's destructor
    // removes only subscriptions owned by the level itself, so this one has to be removed by hand
    // at the end, before the captured counter goes out of scope.
    l.bus->Subscribe<GameSignals::EnemiesTriggerCompleteSignal>(
        &completed, [&](const GameSignals::EnemiesTriggerCompleteSignal&) { ++completed; });
    l.world().world().BeginActivationBatch();
    auto* encounter = l.world().CreateWith<EnemiesTrigger>("Trigger");
    GameObject* doorObject = l.world().Create("Locked Door", &encounter->transform());
    GameObject* leaf = l.world().Create("Door", &doorObject->transform());
    GameObject* lock = l.world().Create("Lock", &leaf->transform());
    auto* door = doorObject->AddComponent<LockedDoor>();
    door->door = &leaf->transform();
    door->lockMesh = &lock->transform();
    auto* doorLock = lock->AddComponent<DoorLock>();
    l.world().world().EndActivationBatch();
    encounter->SetTrigger(7);
    l.world().Step();
    EXPECT_TRUE(encounter->Held());

    // Stands for the rider's arrival at the encounter. It has no enemies, so the shut door alone
    // keeps it from completing during the next three seconds.
    l.bus->Fire(GameSignals::SplineTriggerSignal{7});
    l.world().StepSeconds(3);
    EXPECT_EQ(completed, 0) << "no enemy left, but the door is shut";
    EXPECT_TRUE(door->WaitsForHits()) << "no keys row in this level: nothing comes to the lock";
    doorLock->DoAction();
    doorLock->DoAction(); // the same disc again within the cooldown
    // Two calls counted as one hit, which leaves 2 of the 3 that the lock takes. After each wait
    // of 0.4 s the next hit counts again: the second leaves one and the door stays locked, the
    // third opens it.
    EXPECT_EQ(door->HitsLeft(), 2);
    l.world().StepSeconds(0.4f);
    doorLock->DoAction();
    l.world().StepSeconds(0.4f);
    EXPECT_TRUE(door->Locked());
    doorLock->DoAction();
    EXPECT_FALSE(door->Locked());
    EXPECT_FALSE(encounter->Held());
    // Long enough both for the released encounter to complete and for the leaf to turn its full 90
    // degrees.
    l.world().StepSeconds(1.1f);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(leaf->transform().localEulerAngles().y, 90.0f, 0.1f);

    // Broken early, from afar: the encounter still waits for the rider.
    l.world().world().BeginActivationBatch();
    auto* later = l.world().CreateWith<EnemiesTrigger>("Later");
    // This door has neither a leaf nor a lock mesh assigned, and is unlocked without a key, so
    // Unlock must manage without all three.
    auto* early = l.world().Create("Early Door", &later->transform())->AddComponent<LockedDoor>();
    l.world().world().EndActivationBatch();
    later->SetTrigger(9);
    l.world().Step();
    early->Unlock(nullptr);
    l.world().StepSeconds(2);
    // Still the 1 from the first encounter: breaking the lock removes the hold but does not start
    // the encounter, which takes its own signal, 9.
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(later->IsActive());
    l.bus->Fire(GameSignals::SplineTriggerSignal{9});
    l.world().StepSeconds(1.5f);
    EXPECT_EQ(completed, 2);
    l.bus->UnsubscribeAll(&completed);
}

} // namespace
