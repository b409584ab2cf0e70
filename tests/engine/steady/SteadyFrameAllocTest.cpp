// A steady frame takes nothing from the heap: the engine keeps its per-frame lists (input events,
// touching pairs, draw lists, render queue) between frames. This suite counts every operator new
// of the process, and Bullet's own allocations, while a counted stretch of frames runs; the figures
// per frame are in bench_alloc. Under AddressSanitizer, which owns operator new, it is skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Build.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "support/TestWorld.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

[[maybe_unused]] void* Allocate(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* BulletAllocate(size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void BulletFree(void* p) { std::free(p); }
const bool g_bulletHooked = (btAlignedAllocSetCustom(BulletAllocate, BulletFree), true);

// The allocations `work` makes.
template <typename F>
long Count(F&& work) {
    g_allocations = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations.load();
}
} // namespace

#ifdef __SANITIZE_ADDRESS__
#define DISCRAIL_COUNTS_ALLOCATIONS 0
#else
#define DISCRAIL_COUNTS_ALLOCATIONS 1
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using namespace Engine;

TEST(SteadyFrameAlloc, ThePhysicsStepOfRestingBodiesAndTriggersAllocatesNothing) {
    if (!DISCRAIL_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer owns operator new";
    ASSERT_TRUE(g_bulletHooked);
    ::Test::TestWorld tw;
    GameObject* floor = tw.Create("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    for (int i = 0; i < 4; ++i) {
        GameObject* zone = tw.Create("Zone");
        zone->transform().SetPosition({-3.0f + 2 * i, 0.5f, 0});
        auto* c = zone->AddComponent<BoxCollider>();
        c->size = {1, 2, 10};
        c->isTrigger = true;
    }
    for (int i = 0; i < 40; ++i) {
        GameObject* go = tw.Create("Body");
        go->transform().SetPosition({-4.5f + (i % 8) * 1.3f, 0.35f, -3.0f + (i / 8) * 1.3f});
        if (i % 2)
            go->AddComponent<SphereCollider>()->radius = 0.35f;
        else
            go->AddComponent<BoxCollider>()->size = {0.7f, 0.7f, 0.7f};
        go->AddComponent<Rigidbody>()->angularDrag = 5; // spheres come to rest
    }
    PhysicsWorld& physics = tw.world().GetSubsystem<PhysicsWorld>();
    for (int i = 0; i < 60; ++i)
        physics.OnFixedStep(0.02f);
    ASSERT_GE(physics.touchingPairCount(), 40u) << "every body rests on the floor, some in a zone";
    EXPECT_EQ(Count([&] {
                  for (int i = 0; i < 20; ++i)
                      physics.OnFixedStep(0.02f);
              }),
              0);
}

TEST(SteadyFrameAlloc, AFrameOfInputMeshesParticlesAndAnInterfaceWithChangingFillsAllocatesNothing) {
    if (!DISCRAIL_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer owns operator new";
    Screen::SetSize(540, 960);
    ::Test::TestWorld tw(1.0f / 60);
    GameObject* cam = tw.Create("Camera");
    cam->transform().SetPosition({0, 4, -6});
    cam->transform().LookAt({0, 1, 12});
    cam->AddComponent<Camera>();
    tw.Create("Sun")->AddComponent<Light>();
    MeshPtr box = MeshBuilder::Box({1, 1, 1});
    auto mat = Material::Create("Toon");
    mat->SetFloat("_Outline", 0.02f);
    for (int i = 0; i < 30; ++i) {
        GameObject* p = tw.Create("Prop");
        p->transform().SetPosition({(i % 6 - 2.5f) * 1.6f, 0, 2 + (i / 6) * 3.0f});
        p->AddComponent<MeshRenderer>(box, mat);
    }
    auto* sparks = tw.Create("Sparks")->AddComponent<ParticleSystem>();
    sparks->rateOverTime = 120;
    sparks->startLifetime = {0.5f, 0.8f};

    UI::Canvas& canvas = UI::CreateCanvas(tw.world());
    for (int i = 0; i < 12; ++i) {
        UI::RectTransform& e = UI::CreateElement(canvas.rectTransform(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f},
                                                 {0.5f, 0.5f}, {0, float(i * 60 - 360)}, {400, 50});
        e.gameObject().AddComponent<UI::Image>()->shape = UI::Shape::RoundedRectangle;
        UI::RectTransform& l = UI::CreateElement(e, "Label");
        l.Stretch();
        // Longer than a string keeps inline, so a copy of the text would show.
        l.gameObject().AddComponent<UI::Text>()->text = "Label " + std::to_string(i) + " of the screen";
    }
    // Bars and timers whose fill changes every frame are shaped anew every frame.
    std::vector<UI::Image*> fills;
    const struct {
        UI::Shape shape;
        UI::FillMethod method;
    } fillKinds[] = {{UI::Shape::RoundedRectangle, UI::FillMethod::Horizontal},
                     {UI::Shape::Circle, UI::FillMethod::Radial},
                     {UI::Shape::Ring, UI::FillMethod::Vertical}};
    for (const auto& kind : fillKinds) {
        UI::RectTransform& e = UI::CreateElement(canvas.rectTransform(), "Fill", {0.5f, 0.5f}, {0.5f, 0.5f},
                                                 {0.5f, 0.5f}, {0, 400}, {200, 200});
        UI::Image* image = e.gameObject().AddComponent<UI::Image>();
        image->shape = kind.shape;
        image->fillMethod = kind.method;
        fills.push_back(image);
    }
    auto& ui = tw.world().GetSubsystem<UI::UISystem>();
    ui.autoBuild = true; // the draw list is built every frame, as with a device

    // Taps come in all the while; particles reach their steady count; the fills go up and down.
    int frame = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i, ++frame) {
            if (i % 4 == 0) tw.Tap({10, 10});
            for (UI::Image* image : fills)
                image->fillAmount = 0.5f + 0.45f * std::sin(float(frame) * 0.37f);
            tw.Step();
        }
    };
    frames(120);
    ASSERT_GT(sparks->particleCount(), 30);
    ASSERT_FALSE(ui.BuildDrawList().vertices.empty());
    EXPECT_EQ(Count([&] { frames(30); }), 0);
}

} // namespace
