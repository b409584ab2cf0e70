// A level-sized scene drawn offscreen at a phone's half resolution (540x960) and at the reference
// resolution (1080x1920): 60 characters of about 2,000 triangles, 200 props and 4 particle
// systems. Reports frames per second as the game presents (swap and go on; `fps`), the same
// frames each waited for (`serial_fps`, the latency of one frame), milliseconds of main-thread CPU
// per frame, draw calls and triangles drawn. The floor run draws the same
// triangles as one mesh in one draw call with the same toon shader: what the rasteriser itself
// allows, to compare the level run against. It bakes exactly what the level run draws (the
// renderers the camera does not cull), so both runs shade the same triangles. The props stand under a
// StaticBatchRoot, as a level's scenery does (merged per material and cell); the unbatched run draws each
// prop on its own. The null-device run shows what the engine costs on the CPU (collecting, sorting,
// particles) without GL; it has no frame rate to report.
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
#include "engine/render/StaticBatchRoot.h"

using namespace Engine;

namespace {

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}
double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
// Every thread of the process: the rasteriser's own workers included. On a shared machine this
// moves far less than wall time when other work competes for the cores.
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

MaterialPtr Toon(Color c, float outline) {
    auto m = Material::Create("Toon");
    m->SetMainColor(c);
    m->SetFloat("_Outline", outline);
    return m;
}

// `staticProps`: the props stand under a StaticBatchRoot, as a level's scenery does.
size_t BuildLevelScene(World& world, bool staticProps = true) {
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
    // The figures of a level come from a few prefabs and share their materials.
    co.eyes = Material::Create("Unlit");
    co.eyes->SetMainColor({0.08f, 0.08f, 0.1f, 1});
    for (int i = 0; i < 60; ++i) {
        CharacterParts c = BuildCharacter(world, co);
        c.root->transform().SetPosition({(i % 10 - 4.5f) * 1.4f, 0, 4 + (i / 10) * 3.0f});
        c.root->transform().SetRotation(Math::Euler(0, 180 + i * 7.0f, 0));
        triangles += c.triangleCount;
    }
    MeshPtr props[3] = {MeshBuilder::Box({1, 1, 1}), MeshBuilder::Cylinder(0.4f, 1.5f, 20),
                        MeshBuilder::Sphere(0.5f, 16, 12)};
    MaterialPtr propMats[2] = {Toon({0.6f, 0.7f, 0.9f, 1}, 0.0f), Toon({0.95f, 0.6f, 0.4f, 1}, 0.02f)};
    GameObject* scenery = world.CreateGameObject("Scenery");
    if (staticProps) scenery->AddComponent<StaticBatchRoot>();
    for (int i = 0; i < 200; ++i) {
        GameObject* p = world.CreateGameObject("Prop", &scenery->transform());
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

// Rate 120/s with lifetimes up to 1.5 s: two seconds of frames bring every system to its steady
// count, so the timed frames draw as many particles as a level does.
constexpr int kWarmupFrames = 150;

template <typename T>
std::vector<T*> All(World& world) {
    std::vector<T*> out;
    for (auto& scene : world.Scenes())
        for (T* x : scene->template FindObjectsOfType<T>())
            out.push_back(x);
    return out;
}

int ParticleCount(World& world) {
    int n = 0;
    for (auto* ps : All<ParticleSystem>(world))
        n += ps->particleCount();
    return n;
}

// The floor: every mesh the camera sees baked into one mesh in world space, drawn in one call.
// The others are hidden too, so the floor draws what the level draws and nothing more.
void BakeIntoOneMesh(World& world) {
    auto baked = std::make_shared<Mesh>();
    baked->submeshes.resize(1);
    Camera* cam = All<Camera>(world).front();
    CameraView view;
    view.state = cam->State();
    view.forward = cam->transform().forward();
    view.viewProjection = view.state.projection * view.state.view;
    RenderQueue seen;
    for (auto* r : All<MeshRenderer>(world)) {
        const MeshPtr& m = r->mesh();
        if (!m) continue;
        seen.Reset(view);
        r->Collect(seen);
        r->SetEnabled(false);
        if (seen.itemCount() == 0) continue;
        const Matrix4& model = r->transform().localToWorldMatrix();
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        uint32_t base = uint32_t(baked->positions.size());
        for (size_t i = 0; i < m->positions.size(); ++i) {
            baked->positions.push_back(Vector3(model * Vector4(m->positions[i], 1)));
            baked->normals.push_back(
                glm::normalize(nm * (m->hasNormals() ? m->normals[i] : Vector3(0, 1, 0))));
        }
        for (auto& sub : m->submeshes)
            for (uint32_t idx : sub)
                baked->submeshes[0].push_back(base + idx);
    }
    auto mat = Material::Create("Toon");
    mat->SetMainColor({0.9f, 0.4f, 0.35f, 1});
    world.CreateGameObject("Baked")->AddComponent<MeshRenderer>(baked, mat);
}

void Report(benchmark::State& state, double wall, double cpu, size_t sceneTriangles,
            const GraphicsDevice& dev, World& world) {
    double n = double(state.iterations());
    if (!dev.isNull()) {
        state.counters["fps"] = n / wall;
        state.counters["wall_ms_per_frame"] = wall / n * 1000.0;
    }
    state.counters["cpu_ms_per_frame"] = cpu / n * 1000.0;
    state.counters["particles"] = double(ParticleCount(world));
    state.counters["scene_triangles"] = double(sceneTriangles);
    state.counters["drawn_triangles"] = double(dev.stats().triangles);
    state.counters["mesh_draws"] = double(dev.stats().meshDraws);
    state.counters["draw_calls"] = double(dev.stats().meshDraws + dev.stats().dynamicDraws);
}

enum class Run { Level, LevelUnbatched, Floor };

void RenderOnGl(benchmark::State& state, Run run) {
    Log::SetConsole(false);
    WindowOptions o;
    o.width = int(state.range(0));
    o.height = int(state.range(1));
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
        tris = BuildLevelScene(world, run == Run::Level);
        if (run == Run::Floor) {
            window->BeginFrame(); // the screen's size, which the camera's culling uses
            BakeIntoOneMesh(world);
        }
        for (int i = 0; i < kWarmupFrames; ++i) { // uploads, particles up to their steady count
            window->BeginFrame();
            world.Step(1.0f / 60);
            window->Present();
        }
        window->device().Finish();
        // Throughput, as the game presents: swap and go on, never wait for the rasteriser, so it
        // may shade one frame while the next is being submitted. The wait for the last frame is
        // counted, so the figure is frames finished per second.
        double wall = 0, cpu = 0, all = 0;
        auto t0 = std::chrono::steady_clock::now();
        double c0 = ThreadCpuSeconds(), a0 = ProcessCpuSeconds();
        for (auto _ : state) {
            window->BeginFrame();
            world.Step(1.0f / 60);
            window->Present();
        }
        window->device().Finish();
        cpu = ThreadCpuSeconds() - c0;
        all = ProcessCpuSeconds() - a0;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Latency: the same frames, each waited for before the next begins.
        constexpr int kSerialFrames = 60;
        auto s0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSerialFrames; ++i) {
            window->BeginFrame();
            world.Step(1.0f / 60);
            window->Present();
            window->device().Finish();
        }
        double serial = std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
        state.counters["serial_fps"] = kSerialFrames / serial;
        state.counters["serial_ms_per_frame"] = serial / kSerialFrames * 1000.0;
        Report(state, wall, cpu, tris, window->device(), world);
        // What the GL driver was given: mesh draws of small meshes alike share calls.
        state.counters["draw_calls"] =
            double(window->device().meshDrawCalls() + window->device().stats().dynamicDraws);
        state.counters["all_threads_cpu_ms_per_frame"] = all / double(state.iterations()) * 1000.0;
    }
}

void BM_RenderLevel_GL(benchmark::State& state) { RenderOnGl(state, Run::Level); }
BENCHMARK(BM_RenderLevel_GL)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The same level with every prop drawn on its own.
void BM_RenderLevelUnbatched_GL(benchmark::State& state) { RenderOnGl(state, Run::LevelUnbatched); }
BENCHMARK(BM_RenderLevelUnbatched_GL)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

void BM_RenderFloor_OneDraw_GL(benchmark::State& state) { RenderOnGl(state, Run::Floor); }
BENCHMARK(BM_RenderFloor_OneDraw_GL)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

void BM_RenderLevel_NullDevice(benchmark::State& state) {
    Log::SetConsole(false);
    Screen::SetSize(1080, 1920);
    World world;
    size_t tris = BuildLevelScene(world);
    for (int i = 0; i < kWarmupFrames; ++i)
        world.Step(1.0f / 60);
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = ThreadCpuSeconds();
        world.Step(1.0f / 60);
        cpu += ThreadCpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Report(state, wall, cpu, tris, world.GetSubsystem<RenderSystem>().device(), world);
}
BENCHMARK(BM_RenderLevel_NullDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
