// Each family of level objects played as a level: its test scene loads with the whole game around
// it, a tap starts the ride, and taps at the objects (through the real input path: the thrower's
// ray from the camera, the hand's release, the disc's flight over real Bullet) kill the enemies the
// scene means them to. With DISCRAIL_SHOTS set to a folder, the tests draw through an offscreen
// window and write what the game shows at their key moments there (`objects_<family>*.png`).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/content/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/slicer/SliceSystem.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelScenePlay.h"
#include "game/flow/Signals.h"
#include "game/objects/Doors.h"
#include "game/objects/ExplosiveObject.h"
#include "game/objects/Portal.h"
#include "game/objects/Ropes.h"
#include "game/objects/Shield.h"
#include "game/path/LevelAuthoring.h"
#include "game/weapon/Weapon.h"
#include "game/weapon/WeaponShooter.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Vantor;
using Korvel::GameSignals;

namespace {

constexpr float kFrame = 1.0f / 45.0f;

struct Family {
    TempDir data;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<World> world;
    std::vector<GameSignals::EnemyKilledSignal> kills;
    std::vector<GameSignals::WeaponHitSignal> discHits;
    int multiplies = 0, portals = 0, shieldHits = 0;
    std::vector<Vector3> releases; // where each thrown disc left the hand
    int fails = 0;
    bool complete = false;
    SignalBus* levelBus = nullptr;

    explicit Family(const std::string& name) {
        DataFolder::Set(data.path());
        Physics::ResetSettings();
        if (std::getenv("DISCRAIL_SHOTS")) {
            WindowOptions o;
            o.hidden = true;
            o.vsync = false;
            o.highDpi = false;
            std::string error;
            window = GameWindow::Create(o, error);
            EXPECT_TRUE(window) << error;
        }
        world = std::make_unique<World>();
        // Every cut lands in the frame after it, however busy the machine is.
        world->GetSubsystem<SliceSystem>().SetLockstep(true);
        if (window) world->GetSubsystem<RenderSystem>().SetDevice(&window->device());
        auto& root = world->GetSubsystem<Korvel::GameRoot>();
        root.BuildGlobal();
        Scene* scene = Korvel::LoadLevelScene(*world, "scenes/test/" + name + ".json");
        EXPECT_NE(scene, nullptr) << world->GetSubsystem<SceneManager>().lastError().Message();
        Step();
        SignalBus& bus = root.bus();
        bus.Subscribe<Korvel::LevelFailSignal>(this, [this](const Korvel::LevelFailSignal&) { ++fails; });
        bus.Subscribe<Korvel::LevelCompleteSignal>(
            this, [this](const Korvel::LevelCompleteSignal&) { complete = true; });
        if (Container* level = root.LevelContainer(*scene)) {
            SignalBus& b = *level->Bus();
            b.Subscribe<GameSignals::EnemyKilledSignal>(
                this, [this](const GameSignals::EnemyKilledSignal& s) { kills.push_back(s); });
            b.Subscribe<GameSignals::WeaponHitSignal>(
                this, [this](const GameSignals::WeaponHitSignal& s) { discHits.push_back(s); });
            b.Subscribe<GameSignals::MultiplySignal>(
                this, [this](const GameSignals::MultiplySignal&) { ++multiplies; });
            b.Subscribe<GameSignals::PortalSignal>(this,
                                                   [this](const GameSignals::PortalSignal&) { ++portals; });
            b.Subscribe<GameSignals::HitShieldSignal>(
                this, [this](const GameSignals::HitShieldSignal&) { ++shieldHits; });
            b.Subscribe<GameSignals::WeaponShootSignal>(
                this, [this](const GameSignals::WeaponShootSignal& s) {
                    releases.push_back(s.Weapon->transform().position());
                });
            levelBus = &b;
        }
        // A tap over everything starts the ride and throws nothing; the rider stops at once at
        // the encounter's trigger node.
        Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.02f});
        Step();
        EXPECT_TRUE(StepUntil([&] { return Encounter() && Encounter()->IsActive(); }, 90)) << name;
        // The start tap's release, the camera's start move and the disc in the hand.
        StepSeconds(1.0f);
    }
    ~Family() {
        if (levelBus) levelBus->UnsubscribeAll(this);
        if (auto* root = world->FindSubsystem<Korvel::GameRoot>(); root && root->built())
            root->bus().UnsubscribeAll(this);
        world.reset();
        window.reset();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (!window) {
                world->Step(kFrame);
                continue;
            }
            window->PumpEvents(*world);
            window->BeginFrame();
            world->Step(kFrame);
            window->Present(nullptr);
        }
    }
    // With DISCRAIL_SHOTS set: the next frame, as the game shows it, to <folder>/objects_<name>.png.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("DISCRAIL_SHOTS");
        if (!dir || !window) return;
        Image image;
        window->PumpEvents(*world);
        window->BeginFrame();
        world->Step(kFrame);
        window->Present(&image);
        WritePng(std::string(dir) + "/objects_" + name + ".png", image);
    }
    void StepSeconds(float s) { Step(static_cast<int>(s / kFrame + 0.5f)); }
    template <typename P>
    bool StepUntil(P&& p, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (p()) return true;
            Step();
        }
        return p();
    }

    EnemiesTrigger* Encounter() const { return world->FindObjectOfType<EnemiesTrigger>(); }
    std::vector<Enemy*> Enemies() const { return world->FindObjectsOfType<Enemy>(); }
    Enemy* EnemyNear(Vector3 p) const {
        Enemy* best = nullptr;
        for (Enemy* e : Enemies())
            if (!best || Math::Distance(e->transform().position(), p) <
                             Math::Distance(best->transform().position(), p))
                best = e;
        return best;
    }
    // A tap where `p` shows on screen, then time for the throw to leave the hand.
    void TapAt(Vector3 p) {
        Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        Vector3 s = camera->WorldToScreenPoint(p);
        Input::SimulateTap({s.x, s.y});
        StepSeconds(0.5f);
    }
    // A tap that sends the disc from the hand through `p`: at the point behind `p`, seen from the
    // hand, that the thrower's ray from the camera meets.
    void ThrowThrough(Vector3 p) {
        auto* shooter = world->FindObjectOfType<WeaponShooter>();
        ASSERT_TRUE(shooter && shooter->ActiveWeapon());
        Vector3 hand = shooter->ActiveWeapon()->transform().position();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray{hand, Math::Normalized(p - hand)}, hit, 100.0f,
                                     Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
        TapAt(hit.point);
    }
    // The hand lets go of every disc at the same point while the rider stands: learnt from one
    // throw at the far top corner of the backdrop, away from everything.
    Vector3 ReleasePoint() {
        if (releases.empty()) {
            TapAt({-5, 9, 31.5f});
            StepSeconds(0.3f);
        }
        EXPECT_FALSE(releases.empty());
        return releases.empty() ? Vector3(0) : releases.front();
    }
    // A tap at the point of the plane z = `planeZ` (an object's face the thrower's ray stops at)
    // on the line from the hand through `target`, so the disc flies straight at `target`.
    void AimThrough(Vector3 target, float planeZ) {
        Vector3 r = ReleasePoint();
        Vector3 d = target - r;
        TapAt(r + d * ((planeZ - r.z) / d.z));
    }
    int DeadCount() const {
        int n = 0;
        for (Enemy* e : Enemies())
            n += e->IsDead();
        return n;
    }
};

TEST(ObjectFamilies, ABarrelShotFromTheRideKillsTheEnemiesAroundItAsRagdolls) {
    Family f("barrels");
    ExplosiveObject* barrel = f.world->FindObjectOfType<ExplosiveObject>();
    ASSERT_NE(barrel, nullptr);
    Enemy* far = f.EnemyNear({6.5f, 0, 11});
    f.TapAt(barrel->transform().position() + Vector3(0, 0.6f, 0));
    ASSERT_TRUE(f.StepUntil([&] { return f.kills.size() >= 3; }, 60));
    f.Step(6);
    f.Shot("barrels");
    f.Step(20);
    f.Shot("barrels_after");
    EXPECT_EQ(f.kills.size(), 3u);
    for (auto& k : f.kills)
        EXPECT_EQ(k.KillType, GameSignals::KillType::Ragdoll);
    EXPECT_FALSE(far->IsDead()) << "6.5 units away: out of reach";
    EXPECT_TRUE(f.discHits.empty()) << "no disc touched them: no disc statistics";
    EXPECT_EQ(f.fails, 0);
}

TEST(ObjectFamilies, ADiscThroughTheRopeDropsTheWeightOnTheEnemyBelow) {
    Family f("ropes");
    RopeConnectedObject* weight = f.world->FindObjectOfType<RopeConnectedObject>();
    ASSERT_NE(weight, nullptr);
    Enemy* below = f.EnemyNear({0, 0, 20});
    Enemy* aside = f.EnemyNear({4, 0, 22});
    f.ThrowThrough({0, 5.5f, 20});
    ASSERT_TRUE(f.StepUntil([&] { return weight->Released(); }, 60)) << "the disc parts the rope";
    f.Step(5);
    f.Shot("ropes");
    f.Step(10);
    f.Shot("ropes_falling");
    ASSERT_TRUE(f.StepUntil([&] { return below->IsDead(); }, 90)) << "the weight lands on it";
    EXPECT_FALSE(aside->IsDead());
    EXPECT_EQ(f.fails, 0);
}

TEST(ObjectFamilies, TheDoorsOpenOnceTheEncounterIsWonAndTheRideGoesThrough) {
    Family f("doors");
    auto* opener = f.world->FindObjectOfType<DoorOpener>();
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(f.world->FindObjectOfType<Wall>(), nullptr) << "level 1: the wall waits for level 5";
    float closedAt = opener->leftDoor->localPosition().x;
    f.TapAt(f.world->FindObjectOfType<ExplosiveObject>()->transform().position() + Vector3(0, 0.6f, 0));
    ASSERT_TRUE(f.StepUntil([&] { return f.DeadCount() == 1; }, 60));
    f.StepSeconds(0.8f);
    EXPECT_EQ(opener->leftDoor->localPosition().x, closedAt) << "shut until the encounter completes";
    f.StepSeconds(0.8f);
    EXPECT_FLOAT_EQ(opener->leftDoor->localPosition().x, -1.0f);
    EXPECT_FLOAT_EQ(opener->rightDoor->localPosition().x, 1.0f);
    ASSERT_TRUE(f.StepUntil([&] { return f.complete; }, 45 * 8)) << "the rider rides on to the end";
    EXPECT_EQ(f.fails, 0);
}

TEST(ObjectFamilies, ADiscThroughTheGateBecomesThreeAndEachKillsItsEnemy) {
    Family f("gates");
    Enemy* middle = f.EnemyNear({0, 0, 18});
    // Straight at the middle enemy, through the gate's face.
    f.AimThrough(middle->transform().position() + Vector3(0, 1.1f, 0), 7.85f);
    ASSERT_TRUE(f.StepUntil([&] { return f.multiplies == 1; }, 40));
    f.Step(7);
    f.Shot("gates");
    ASSERT_TRUE(f.StepUntil([&] { return f.DeadCount() == 3; }, 90)) << f.DeadCount() << " of 3 down";
    for (auto& k : f.kills)
        EXPECT_EQ(k.KillType, GameSignals::KillType::Slice);
    EXPECT_EQ(f.fails, 0);
}

TEST(ObjectFamilies, ADiscThroughThePortalsReachesTheEnemyBehindTheWall) {
    Family f("portals");
    std::vector<Portal*> pair = f.world->FindObjectsOfType<Portal>();
    ASSERT_EQ(pair.size(), 2u);
    Portal* entry = pair[0]->transform().position().x < pair[1]->transform().position().x ? pair[0] : pair[1];
    // The enemy stands five units to the right of the line through the entry: seen through the
    // pair, it stands straight behind the entry.
    Vector3 behind = f.EnemyNear({5, 0, 16})->transform().position() + Vector3(0, 1.1f, 0);
    Vector3 exitOffset = pair[0] == entry ? pair[1]->transform().position() - entry->transform().position()
                                          : pair[0]->transform().position() - entry->transform().position();
    f.AimThrough(behind - exitOffset, entry->transform().position().z - 0.2f);
    ASSERT_TRUE(f.StepUntil([&] { return f.portals == 1; }, 40));
    f.Shot("portals");
    ASSERT_TRUE(f.StepUntil([&] { return f.DeadCount() == 1; }, 60));
    EXPECT_EQ(f.kills[0].KillType, GameSignals::KillType::Slice);
    EXPECT_EQ(f.fails, 0);
}

TEST(ObjectFamilies, AShieldedEnemyTakesThreeDiscsOnItsShieldAndFallsToTheFourth) {
    Family f("shields");
    auto* control = f.world->FindObjectOfType<ShieldControl>();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->healthText.get(), nullptr);
    Enemy* enemy = f.EnemyNear({0, 0, 12});
    Vector3 chest = enemy->transform().position() + Vector3(0, 1.1f, 0);
    f.Shot("shields");
    for (int hit = 1; hit <= 3; ++hit) {
        f.ThrowThrough(chest);
        f.StepSeconds(0.5f);
        EXPECT_EQ(control->shieldHealth, 3 - hit) << hit;
        EXPECT_FALSE(enemy->IsDead()) << hit;
        if (hit == 1) f.Shot("shields_hit");
    }
    EXPECT_EQ(f.shieldHits, 3);
    f.ThrowThrough(chest);
    ASSERT_TRUE(f.StepUntil([&] { return enemy->IsDead(); }, 60))
        << "the shield is gone: the disc gets through";
    EXPECT_EQ(f.fails, 0);
}

// The objects' test scenes hold what the authoring commands make of them.
TEST(ObjectFamilies, TheTestScenesAreLaidOutByTheAuthoringCommands) {
    const std::filesystem::path dir = std::filesystem::path(DISCRAIL_SOURCE_DIR) / "content/scenes/test";
    for (const char* family : {"gates", "portals", "barrels", "ropes", "shields", "doors"}) {
        Korvel::PathCreator::AuthorOptions o;
        o.file = (dir / (std::string(family) + ".json")).string();
        o.commands = {"generate-connectors", "create-path"};
        o.check = true;
        auto r = Korvel::PathCreator::RunLevelAuthoring(o);
        EXPECT_EQ(r.status, Korvel::PathCreator::AuthorResult::Status::Unchanged)
            << o.file << " " << r.message;
    }
}

} // namespace
