// A level-sized scene drawn at the reference resolution offscreen: 60 characters of about 2,000
// triangles, 200 props and 4 particle systems. Reports frames per second (wall clock, GPU
// finished every frame) and milliseconds of main-thread CPU per frame. The null-device run
// shows what the engine itself costs on the CPU (collecting, sorting, particles) without GL.
//   SDL_VIDEODRIVER=offscreen build/bench/bench/bench_render
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/CharacterBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"

using namespace Engine;

namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

MaterialPtr Toon(Color c, float outline) {
    auto m = Material::Create("Toon");
    m->SetMainColor(c);
    m->SetFloat("_Outline", outline);
    return m;
}

size_t BuildLevelScene(World& world) {
    auto& s = world.GetSubsystem<RenderSystem>().settings();
    s.skybox = Material::Create("Skybox");
    s.fog = true;
    s.fogColor = s.skybox->GetColor("_Color2");
    s.fogStartDistance = 10;
    s.fogEndDistance = 60;
    GameObject* cam = world.CreateGameObject("Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 4, -6});
    cam->transform().LookAt({0, 1, 12});
    cam->AddComponent<Camera>()->farClipPlane = 120;
    world.CreateGameObject("Sun")->AddComponent<Light>()->transform().SetRotation(Math::Euler(50, -30, 0));

    size_t triangles = 0;
    CharacterOptions co;
    co.body = Toon({0.9f, 0.3f, 0.3f, 1}, 0.02f);
    co.skin = Toon({1, 0.8f, 0.65f, 1}, 0.02f);
    for (int i = 0; i < 60; ++i) {
        CharacterParts c = BuildCharacter(world, co);
        c.root->transform().SetPosition({(i % 10 - 4.5f) * 1.4f, 0, 4 + (i / 10) * 3.0f});
        c.root->transform().SetRotation(Math::Euler(0, 180 + i * 7.0f, 0));
        triangles += c.triangleCount;
    }
    MeshPtr props[3] = {MeshBuilder::Box({1, 1, 1}), MeshBuilder::Cylinder(0.4f, 1.5f, 20),
                        MeshBuilder::Sphere(0.5f, 16, 12)};
    MaterialPtr propMats[2] = {Toon({0.6f, 0.7f, 0.9f, 1}, 0.0f), Toon({0.95f, 0.6f, 0.4f, 1}, 0.02f)};
    for (int i = 0; i < 200; ++i) {
        GameObject* p = world.CreateGameObject("Prop");
        p->transform().SetPosition({(i % 20 - 9.5f) * 1.6f, (i % 3) * 0.5f, 2 + (i / 20) * 4.0f});
        p->AddComponent<MeshRenderer>(props[i % 3], propMats[i % 2]);
        triangles += props[i % 3]->triangleCount();
    }
    for (int i = 0; i < 4; ++i) {
        GameObject* go = world.CreateGameObject("Sparks");
        go->transform().SetPosition({-6.0f + i * 4, 0.5f, 8});
        go->transform().SetRotation(Math::Euler(-90, 0, 0));
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->rateOverTime = 120;
        ps->startLifetime = {1, 1.5f};
        ps->startSpeed = {3, 5};
        ps->startSize = {0.1f, 0.3f};
        ps->gravityModifier = 0.5f;
        ps->colorOverLifetime = true;
        ps->seed = 100 + i;
    }
    return triangles;
}

void Report(benchmark::State& state, double wall, double cpu, size_t sceneTriangles,
            const GraphicsDevice& dev) {
    double n = double(state.iterations());
    state.counters["fps"] = n / wall;
    state.counters["cpu_ms_per_frame"] = cpu / n * 1000.0;
    state.counters["wall_ms_per_frame"] = wall / n * 1000.0;
    state.counters["scene_triangles"] = double(sceneTriangles);
    state.counters["drawn_triangles"] = double(dev.stats().triangles);
    state.counters["draw_calls"] = double(dev.stats().meshDraws + dev.stats().dynamicDraws);
}

void BM_RenderLevel_GL_1080x1920(benchmark::State& state) {
    Log::SetConsole(false);
    WindowOptions o;
    o.width = 1080;
    o.height = 1920;
    o.highDpi = false;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    auto window = GameWindow::Create(o, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t tris = 0;
    {
        World world;
        world.GetSubsystem<RenderSystem>().SetDevice(&window->device());
        tris = BuildLevelScene(world);
        for (int i = 0; i < 30; ++i) { // warm up: uploads, particles up to their steady count
            window->BeginFrame();
            world.Step(1.0f / 60);
        }
        window->device().Finish();
        double wall = 0, cpu = 0;
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            double c0 = ThreadCpuSeconds();
            window->BeginFrame();
            world.Step(1.0f / 60);
            window->Present();
            window->device().Finish();
            cpu += ThreadCpuSeconds() - c0;
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        Report(state, wall, cpu, tris, window->device());
    }
}
BENCHMARK(BM_RenderLevel_GL_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_RenderLevel_NullDevice(benchmark::State& state) {
    Log::SetConsole(false);
    Screen::SetSize(1080, 1920);
    World world;
    size_t tris = BuildLevelScene(world);
    for (int i = 0; i < 30; ++i)
        world.Step(1.0f / 60);
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = ThreadCpuSeconds();
        world.Step(1.0f / 60);
        cpu += ThreadCpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Report(state, wall, cpu, tris, world.GetSubsystem<RenderSystem>().device());
}
BENCHMARK(BM_RenderLevel_NullDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
