// Scratch driver: plays shipped levels with a careful tapper.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyMover.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemyShooter.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelScenePlay.h"
#include "game/flow/Signals.h"
#include "game/enemies/Victim.h"
#include "engine/character/Ragdoll.h"
#include "game/weapon/Weapon.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Plays levels by number without a person at the controls and prints one result line for each. A
// run loads the scene into a fresh world, listens for signals that fill in the tallies, taps once
// to start, then steps frame by frame until the level completes, fails or runs out of time. On
// each frame it measures how targets move, and when the tap cooldown has run out it picks one,
// leads it and taps where it shows on screen. Environment variables choose the levels and switch
// on traces, pictures and an idle mode.
struct Outcome {
    bool complete = false, failed = false;
    float seconds = 0;
    int taps = 0, kills = 0, throws = 0, hits = 0, encounters = 0;
};

// Lower goes first. The mover check comes before the shooter check, so a shooter that also has a
// mover ranks 0.
int Urgency(Vantor::Enemy* e) {
    if (e->GetComponent<Vantor::EnemyMover>()) return 0;
    if (dynamic_cast<Vantor::EnemyShooter*>(e)) return 1;
    return 2;
}

// With `idle` set, only the starting tap is sent and no target is ever aimed at. A scene that does
// not load returns an all-zero outcome, which prints as a timeout.
Outcome Play(const std::string& scene, bool idle, unsigned seed) {
    Outcome o;
    Ref<Vantor::Weapon> traced;
    TempDir data;
    DataFolder::Set(data.path());
    Physics::ResetSettings();
    std::unique_ptr<GameWindow> window;
    const char* shots = std::getenv("LEVELS_SHOTS");
    if (shots) {
        WindowOptions wo;
        wo.hidden = true;
        wo.vsync = false;
        wo.highDpi = false;
        std::string error;
        window = GameWindow::Create(wo, error);
    }
    // Declared after the window so that it is destroyed first: the render system holds a pointer
    // to the window's device.
    World world;
    if (window) world.GetSubsystem<RenderSystem>().SetDevice(&window->device());
    // Seeded before the level is built, so draws made while loading repeat along with those made
    // in play.
    Random::InitState(seed);
    auto& root = world.GetSubsystem<Korvel::GameRoot>();
    root.BuildGlobal();
    Scene* s = Korvel::LoadLevelScene(world, scene);
    EXPECT_NE(s, nullptr);
    if (!s) return o;
    const float dt = 1.0f / 45.0f;
    world.Step(dt);
    auto& bus = root.bus();
    std::vector<Vantor::EnemiesTrigger*> encounters;
    // `encounters` is captured by reference because it is filled further down. The `failed` checks
    // keep a repeated signal from printing the report again.
    bus.Subscribe<Korvel::LevelFailSignal>(&o, [&](const Korvel::LevelFailSignal&) {
        if (!o.failed)
            for (size_t i = 0; i < encounters.size(); ++i)
                if (encounters[i]->IsActive()) std::printf("  failed in encounter %zu\n", i + 1);
        if (!o.failed)
            for (auto* w : World::Current().ActiveScene().FindObjectsOfType<Vantor::Weapon>()) {
                Vector3 p = w->transform().position();
                std::printf("  disc %s %.1f %.1f %.1f\n", w->name().c_str(), p.x, p.y, p.z);
            }
        if (!o.failed && Camera::main()) {
            Vector3 c = Camera::main()->transform().position();
            std::printf("  camera %.1f %.1f %.1f\n", c.x, c.y, c.z);
            for (auto* v : World::Current().ActiveScene().FindObjectsOfType<Vantor::Victim>(true)) {
                Vector3 p = v->transform().position();
                auto* vc = v->GetVictimCharacter();
                auto* rd = vc ? vc->GetComponent<Ragdoll>() : nullptr;
                std::printf("  hostage %.1f %.1f %.1f %s\n", p.x, p.y, p.z, rd && rd->isRagdoll() ? "DOWN" : "up");
            }
        }
        o.failed = true;
    });
    bus.Subscribe<Korvel::LevelCompleteSignal>(&o, [&](const Korvel::LevelCompleteSignal&) { o.complete = true; });
    // Failure and completion arrive on the root's bus; kills, hits, throws and encounters arrive
    // on the level's own.
    SignalBus* level = root.LevelContainer(*s)->Bus();
    level->Subscribe<Korvel::GameSignals::EnemyKilledSignal>(
        &o, [&](const Korvel::GameSignals::EnemyKilledSignal&) { ++o.kills; });
    level->Subscribe<Korvel::GameSignals::PlayerGetsHitSignal>(
        &o, [&](const Korvel::GameSignals::PlayerGetsHitSignal&) { ++o.hits; });
    level->Subscribe<Korvel::GameSignals::EnemiesTriggerCompleteSignal>(
        &o, [&](const Korvel::GameSignals::EnemiesTriggerCompleteSignal&) { ++o.encounters; });
    level->Subscribe<Korvel::GameSignals::WeaponShootSignal>(
        &o, [&](const Korvel::GameSignals::WeaponShootSignal& w) {
            ++o.throws;
            // The count has already gone up, so LEVELS_TRACE=1 follows the first disc thrown.
            if (std::getenv("LEVELS_TRACE") && o.throws == std::atoi(std::getenv("LEVELS_TRACE"))) traced = w.Weapon;
        });
    encounters = s->FindObjectsOfType<Vantor::EnemiesTrigger>();
    // The starting tap is not counted in `taps`.
    Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.5f});
    float cooldown = 0;
    std::map<const void*, Vector3> last, velocity;
    // Velocity is the move since the last call divided by one frame, so this must run once per
    // frame for each target. A first sighting stores only a position.
    auto track = [&](const void* key, const Vector3& p) {
        auto it = last.find(key);
        if (it != last.end()) velocity[key] = (p - it->second) / dt;
        last[key] = p;
    };
    // Aims where the target will be after a fixed 0.25 s plus the distance at 20 units a second.
    // From 10 units away that is 0.75 s, so a target moving at 2 units a second is led by 1.5.
    // With no velocity yet, the aim is its present position.
    auto lead = [&](const void* key, const Vector3& p, Camera* camera) {
        float flight = 0.25f + glm::length(p - camera->transform().position()) / 20.0f;
        auto it = velocity.find(key);
        return it == velocity.end() ? p : p + it->second * flight;
    };
    int traceFrames = 0;
    for (float t = 0; t < 150 && !o.failed && !o.complete; t += dt) {
        cooldown -= dt;
        if (traced && traceFrames++ < 30) {
            Vector3 p = traced->transform().position();
            std::printf("    disc %.2f %.2f %.2f\n", p.x, p.y, p.z);
        }
        Camera* camera = Camera::main();
        // Tracked during the cooldown too; a skipped frame would make the next velocity too large.
        for (auto* shot : s->FindObjectsOfType<Vantor::EnemyShootable>())
            track(shot, shot->transform().position());
        for (auto* e : encounters)
            for (auto& en : e->Enemies())
                if (en) track(en.get(), en->transform().position());
        if (!idle && cooldown <= 0 && camera) {
            Vector3 aim{};
            bool have = false;
            std::string targetName;
            float best = 1e9f;
            for (auto* shot : s->FindObjectsOfType<Vantor::EnemyShootable>()) {
                if (!shot->IsActive()) continue;
                Vector3 sp = shot->transform().position() - camera->transform().position();
                if (glm::length(sp) > 35 || sp.y > 4) continue; // a cut shot's piece flying off
                // The shot closest to the point it is heading for wins, however far it is from the
                // camera.
                float d = glm::length(shot->transform().position() - shot->TargetPosition());
                if (d < best) best = d, aim = lead(shot, shot->transform().position(), camera), have = true;
            }
            // Enemies are considered only when no shot qualifies.
            if (!have)
                for (auto* e : encounters) {
                    if (!e->IsActive()) continue;
                    for (auto& en : e->Enemies()) {
                        if (!en || en->IsDead()) continue;
                        // Urgency outweighs distance: a mover 40 units away scores 40, a shooter 5
                        // away scores 1005, anything else 5 away scores 2005.
                        float d = Urgency(en.get()) * 1000 +
                                  glm::length(en->transform().position() - camera->transform().position());
                        if (d < best) {
                            best = d, aim = lead(en.get(), en->transform().position(), camera) + Vector3(0, 1.1f, 0),
                            have = true;
                            targetName = en->name() + (en->Active() ? " active" : " asleep");
                            if (std::getenv("LEVELS_DEBUG") && o.taps % 20 == 0)
                                std::printf("  t=%.1f target %s at %.1f %.1f %.1f\n", t, en->name().c_str(),
                                            aim.x, aim.y, aim.z);
                        }
                    }
                }
            if (have) {
                Vector3 p = camera->WorldToScreenPoint(aim);
                Input::SimulateTap({p.x, p.y});
                // Covers two taps either side of the chosen one: 10 reports taps 8 to 12.
                if (std::getenv("LEVELS_RAY") && std::abs(o.taps - std::atoi(std::getenv("LEVELS_RAY"))) < 3) {
                    Ray ray = camera->ScreenPointToRay(p);
                    std::printf("   %s tap %d aim %.1f %.1f %.1f cam %.1f %.1f %.1f\n", targetName.c_str(), o.taps, aim.x, aim.y, aim.z,
                                camera->transform().position().x, camera->transform().position().y,
                                camera->transform().position().z);
                    for (auto& hit : Physics::RaycastAll(ray.origin, ray.direction, 1000, 1537)) {
                        std::string path;
                        for (Transform* t = &hit.collider->transform(); t; t = t->parent())
                            path = t->gameObject().name() + "/" + path;
                        std::printf("     hit %s at %.1f %.1f %.1f\n", path.c_str(), hit.point.x, hit.point.y,
                                    hit.point.z);
                    }
                }
                ++o.taps;
                // At 45 frames a second the next tap can come 16 frames later.
                cooldown = 0.35f;
            }
        }
        if (window) {
            window->PumpEvents(world);
            window->BeginFrame();
            world.Step(dt);
            // `t` is a running sum of floats, so it is rounded; cutting off the fraction could
            // give the frame before.
            int frame = static_cast<int>(t / dt + 0.5f);
            static const int every = std::getenv("LEVELS_EVERY") ? std::atoi(std::getenv("LEVELS_EVERY")) : 90;
            static const int from = std::getenv("LEVELS_SHOT_FROM") ? std::atoi(std::getenv("LEVELS_SHOT_FROM")) : 0;
            // At most 40 pictures per level: by default frames 0, 90 and so on up to 3510.
            if (frame % every == 0 && frame >= from && frame < from + 40 * every) {
                Image image;
                window->Present(&image);
                WritePng(std::string(shots) + "/" + scene + "_" + std::to_string(frame) + ".png", image);
            } else {
                window->Present(nullptr);
            }
        } else {
            world.Step(dt);
        }
        if (std::getenv("LEVELS_SLEEP")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        o.seconds = t;
    }
    // The handlers write to the local `o`, so they must be gone from the bus before it is.
    bus.UnsubscribeAll(&o);

    return o;
}

// Losing or timing out does not fail the test; only a scene that does not load does. Setting
// LEVELS_FROM=5 alone plays nothing, since the last level stays 3.
TEST(PlayLevels, Scratch) {
    const char* from = std::getenv("LEVELS_FROM");
    const char* to = std::getenv("LEVELS_TO");
    int a = from ? std::atoi(from) : 1, b = to ? std::atoi(to) : 3;
    // Any value turns idling on, even 0.
    bool idle = std::getenv("LEVELS_IDLE") != nullptr;
    for (int n = a; n <= b; ++n) {
        Outcome o = Play(std::to_string(n), idle, 1);
        std::printf("level=%d %s t=%.1f taps=%d throws=%d kills=%d done=%d hit=%d\n", n,
                    o.complete ? "complete" : o.failed ? "fail" : "timeout", o.seconds, o.taps, o.throws, o.kills,
                    o.encounters, o.hits);
    }
}

} // namespace
