// How enemies and hostages look on a real (offscreen) GL window: every kind draws its figure
// with its face and worn hat, a runner runs, a shot flies, a hostage cheers with confetti.
// With DISCRAIL_SHOTS set to a folder, each frame is also written there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSettingsSetter.h"
#include "engine/render/RenderSystem.h"
#include "game/enemies/Accessory.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/Victim.h"
#include "game/flow/Installers.h"
#include "game/player/Player.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Vantor;
using Korvel::GameSignals;

// Builds one staged scene in a hidden window: a camera at eye height, sky, sun, ground, a player
// with a head and one encounter trigger. The tests place prefabs under that trigger, wake them
// with signals on the level bus and read the pixels of the presented frames. The global container
// is built before the level one, whose parent it is.
class EnemyLook : public ::testing::Test {
protected:
    void SetUp() override {
        DataFolder::Set(data.path());
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.highDpi = false;
        window = GameWindow::Create(o, error);
        ASSERT_TRUE(window) << error;
        gameInstaller.InstallBindings(global);
        global.Build();
        // Has to be set before the bindings are installed and the level container is built from
        // them.
        levelInstaller.gameConfig.playerVariables.accessoryPick = 1; // everyone wears something
        level.InstallSignalBus();
        levelInstaller.InstallBindings(level);
        level.Build();
        tw = std::make_unique<::Test::TestWorld>();
        tw->world().GetSubsystem<RenderSystem>().SetDevice(&window->device());
        level.Attach(tw->scene());
        // The objects below get their fields and parents, such as the trigger number and
        // playerHead, while the batch is open, so components do not start half set up.
        tw->world().BeginActivationBatch();
        auto* cam = tw->Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 1.7f, -1});
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 50;
        auto* sky = tw->Create("Sky")->AddComponent<RenderSettingsSetter>();
        sky->sky = true;
        sky->skyColor = Color(0.35f, 0.6f, 0.98f, 1);
        sky->horizonColor = Color(1.0f, 0.86f, 0.78f, 1);
        auto* sun = tw->Create("Sun");
        sun->transform().SetRotation(Math::Euler(50, -30, 0));
        sun->AddComponent<Light>();
        auto* ground = tw->Create("Ground");
        // The slab is 0.4 thick and centred at -0.2, so its top lies at -0.2 + 0.4 / 2 = 0, the
        // height at which the figures are placed.
        ground->transform().SetPosition({0, -0.2f, 10});
        auto* mesh = ground->AddComponent<PrimitiveMesh>();
        mesh->size = {14, 0.4f, 30};
        trigger = tw->Create("Trigger")->AddComponent<EnemiesTrigger>();
        // The tests send this same number in their signals; with another one they would speak to a
        // different encounter.
        trigger->trigger = 3;
        auto* rider = tw->Create("Player");
        player = rider->AddComponent<Player>();
        auto* head = tw->Create("Head", &rider->transform());
        head->transform().SetLocalPosition({0, 1.6f, 0});
        player->playerHead = &head->transform();
        tw->world().EndActivationBatch();
    }
    void TearDown() override {
        // The world goes first because its render system was handed a pointer to the window's
        // device.
        tw.reset();
        window.reset();
    }

    // Loads the prefab and hangs the copy below the trigger, which makes it part of encounter 3.
    // The default yaw of 180 turns the figure towards -z, where the camera stands. A prefab that
    // cannot be loaded fails the test and gives null.
    GameObject* Place(const char* name, Vector3 at, float yaw = 180) {
        ContentError e;
        GameObject* prefab =
            Resources::Load<GameObject>(tw->world(), std::string("prefabs/enemies/") + name + ".json", &e);
        EXPECT_NE(prefab, nullptr) << e.Message();
        if (!prefab) return nullptr;
        GameObject* go = tw->world().Instantiate(*prefab, at, Math::Euler(0, yaw, 0), &trigger->transform());
        return go;
    }
    // Runs whole frames in the order events, begin, step, present, and reads back just the last
    // one: Frame(40) steps the world 40 times and returns the 40th picture.
    Image Frame(int frames = 1) {
        Image img;
        for (int i = 0; i < frames; ++i) {
            EXPECT_TRUE(window->PumpEvents(tw->world()));
            window->BeginFrame();
            tw->Step();
            window->Present(i == frames - 1 ? &img : nullptr);
        }
        return img;
    }
    void Save(const Image& img, const char* file) {
        if (const char* dir = std::getenv("DISCRAIL_SHOTS")) WritePng(std::string(dir) + "/" + file, img);
    }
    Color At(const Image& img, int x, int y) const {
        // Clamping makes a point beyond the edge read the border pixel, so a search square may
        // hang over the image. The image must not be empty, or the upper bound would be -1, below
        // the lower.
        x = std::clamp(x, 0, img.width - 1);
        y = std::clamp(y, 0, img.height - 1);
        // Four bytes per pixel, row after row: in an image 100 wide, pixel (2, 1) starts at (1 *
        // 100 + 2) * 4 = 408.
        size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 4;
        return Color(img.rgba[i] / 255.0f, img.rgba[i + 1] / 255.0f, img.rgba[i + 2] / 255.0f, 1);
    }
    // Pixels within `r` of the screen projection of `world` that are near `c`.
    int Near(const Image& img, Vector3 world, int r, Color c, float tolerance = 0.12f) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        // The projection has y pointing up, while image rows count down from the top. An image 200
        // wide on a screen 100 wide gives a scale of 2, so the screen point (30, 10) in an image
        // 120 high becomes column 60, row 120 - 20 = 100.
        float scale = float(img.width) / float(Screen::width());
        int cx = int(s.x * scale), cy = int(float(img.height) - s.y * scale);
        int n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                Color p = At(img, x, y);
                // The three channel differences are summed, so the default 0.12 allows 0.36 in
                // total, and one channel alone may be off by 0.3 if the others match.
                n += std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b) < tolerance * 3;
            }
        return n;
    }

    SignalBus& bus() { return *level.Bus(); }

    ::Test::TempDir data;
    std::unique_ptr<GameWindow> window;
    // Members are destroyed from the bottom up, so the level container goes before the global one
    // it refers to, and the temporary folder goes last.
    Container global{nullptr, "global"};
    Container level{&global, "level"};
    Korvel::GameInstaller gameInstaller;
    Korvel::LevelInstaller levelInstaller;
    std::unique_ptr<::Test::TestWorld> tw;
    // These three point into the world and are dangling once TearDown has reset it.
    Camera* camera = nullptr;
    EnemiesTrigger* trigger = nullptr;
    Player* player = nullptr;
    std::string error;
};

const Color kEyes{0.08f, 0.08f, 0.1f, 1};

struct Kind {
    const char* name;
    float yaw; // turned a little where a shield would hide the face
};
// GoogleTest finds this overload by argument lookup and prints the kind's name in place of its raw
// bytes.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class EnemyKinds : public EnemyLook, public ::testing::WithParamInterface<Kind> {};

TEST_P(EnemyKinds, StandInTheirPoseWithTheirFaceAndAHat) {
    const Kind& k = GetParam();
    GameObject* go = Place(k.name, {0, 0, 3.2f}, k.yaw);
    ASSERT_NE(go, nullptr);
    Image img = Frame(40);
    Save(img, (std::string("enemy_") + k.name + ".png").c_str());
    Transform* face = go->transform().Find("Model/Hips/Spine/Chest/Neck/Head/Face");
    ASSERT_NE(face, nullptr);
    // A radius of 14 searches 29 x 29 = 841 pixels around the face, and five near-black ones are
    // enough.
    EXPECT_GT(Near(img, face->position(), 14, kEyes), 4) << "its eyes show";
    // The hostage is left out of the hat check; the other kinds must have exactly one picker, with
    // a chosen accessory that is active.
    if (std::string(k.name) != "Hostage") {
        auto pickers = go->GetComponentsInChildren<AccessoryPicker>();
        ASSERT_EQ(pickers.size(), 1u);
        ASSERT_NE(pickers[0]->ActiveAccessory(), nullptr);
        EXPECT_TRUE(pickers[0]->ActiveAccessory()->gameObject().activeInHierarchy());
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EnemyKinds,
                         ::testing::Values(Kind{"Taunter", 180}, Kind{"Runner", 180}, Kind{"Hoverer", 180},
                                           Kind{"Shielded", 150}, Kind{"Shooter", 180},
                                           Kind{"Hostage", 180}));

TEST_F(EnemyLook, ARunnerRunsAtThePlayer) {
    player->transform().SetPosition({0, 0, -30}); // far off, so it keeps running
    GameObject* runner = Place("Runner", {0, 0, 12});
    Frame(5);
    bus().Fire(GameSignals::SplineTriggerSignal{3});
    Frame(20);
    // Copied by value, since the transform moves on during the next 12 frames. The player is at z
    // = -30, so closing in means a smaller z.
    Vector3 before = runner->transform().position();
    Image img = Frame(12);
    Save(img, "enemy_runner_running.png");
    EXPECT_LT(runner->transform().position().z, before.z - 0.5f) << "it closes in";
}

TEST_F(EnemyLook, AShotFliesAtThePlayerGrowingOnItsWay) {
    Place("Shooter", {1.5f, 0, 14});
    Frame(5);
    const Color orange{1.0f, 0.48f, 0.1f, 1};
    bus().Fire(GameSignals::SplineTriggerSignal{3});
    // The shot is looked for 75 frames after the encounter starts, when exactly one must exist.
    Frame(45 + 30);
    auto shots = tw->scene().FindObjectsOfType<EnemyShootable>();
    ASSERT_EQ(shots.size(), 1u);
    Image img = Frame();
    Save(img, "enemy_shot_in_flight.png");
    // The position is read after the frame was drawn, so picture and projection belong to the same
    // step.
    EXPECT_GT(Near(img, shots[0]->transform().position(), 12, orange, 0.2f), 10)
        << "the shot is drawn where it flies";
    EXPECT_GT(shots[0]->transform().localScale().x, shots[0]->NormalScale().x * 1.2f);
}

TEST_F(EnemyLook, AHostageCheersWhenItsEncounterIsDone) {
    GameObject* go = Place("Hostage", {0, 0, 6}, 180);
    Frame(10);
    auto* victim = go->GetComponent<Victim>();
    // Fixed before the cheer, so both pictures are searched around the same point.
    Vector3 above = victim->Head()->position() + Vector3(0, 0.6f, 0);
    const Color yellow{1.0f, 0.82f, 0.24f, 1};
    Image calling = Frame();
    Save(calling, "hostage_calling.png");
    bus().Fire(GameSignals::EnemiesTriggerCompleteSignal{3});
    Image cheering = Frame(14);
    Save(cheering, "hostage_cheering.png");
    EXPECT_TRUE(victim->IsHappy());
    // Comparing the two counts cancels out yellow that was there before; the cheer must add more
    // than five matching pixels.
    EXPECT_GT(Near(cheering, above, 60, yellow, 0.15f), Near(calling, above, 60, yellow, 0.15f) + 5)
        << "confetti over its head";
}

} // namespace
