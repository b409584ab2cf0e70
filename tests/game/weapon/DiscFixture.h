/*
 * Builds a small playable level in its constructor and records what the disc does in it. The
 * global container is built first, then the level container on top of it, which is attached to the
 * scene before any object is made. Listeners on the level's bus fill shots, shotFrames and
 * bounces, which tests read after stepping the world. Tests without the player make a disc with
 * Disc and launch it themselves.
 */
#pragma once
// A level in miniature for the disc: global and level containers, a floor tagged "Floor", the main
// camera behind the player, and the shipped player prefab (hand, thrower, holder) loaded from the
// content folder, so throws go through the real prefab, the real input path and real Bullet.
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/player/Player.h"
#include "game/weapon/Weapon.h"
#include "game/weapon/WeaponShooter.h"
#include "support/TestWorld.h"

namespace DiscTest {

using namespace Engine;
using Korvel::GameSignals;

// Member order matters. The data folder is set before the containers exist, global precedes the
// level that points to it, and the world comes after both, so it is destroyed before them.
struct DiscLevel {
    TempDir data; // the preferences (the "SHOWLOGS" switch) live here
    // The comma expression runs Set during member initialisation and stores true; the flag itself
    // carries no result.
    bool dataSet = (DataFolder::Set(data.path()), true);
    Container global{nullptr, "global"};
    Container level{&global, "level"};
    TestWorld tw{1.0f / 45.0f};
    Korvel::GameInstaller gameInstaller;
    Korvel::LevelInstaller levelInstaller;
    SignalBus* bus = nullptr;
    Camera* camera = nullptr;
    Vantor::Player* player = nullptr;
    Vantor::WeaponShooter* shooter = nullptr;
    std::vector<Vantor::Weapon*> shots;
    std::vector<uint64_t> shotFrames;
    std::vector<GameSignals::WeaponBounceSignal> bounces;

    explicit DiscLevel(bool withPlayer = true, Korvel::PlayerVariables pv = {}) {
        gameInstaller.InstallBindings(global);
        global.Build();
        // Set before InstallBindings, so the level is bound with the caller's values.
        levelInstaller.gameConfig.playerVariables = pv;
        levelInstaller.InstallBindings(level);
        level.Build();
        level.Attach(tw.scene());
        bus = level.Bus();
        bus->Subscribe<GameSignals::WeaponShootSignal>(this, [this](const GameSignals::WeaponShootSignal& s) {
            shots.push_back(s.Weapon);
            // Pushed together with the weapon, so shotFrames[i] is the frame in which shots[i] was
            // thrown.
            shotFrames.push_back(Time::frameCount());
        });
        bus->Subscribe<GameSignals::WeaponBounceSignal>(
            this, [this](const GameSignals::WeaponBounceSignal& s) { bounces.push_back(s); });
        // Floor, camera and player are made in one batch, which closes once they are all in place.
        tw.world().BeginActivationBatch();
        // Centre -0.2 with height 0.4 puts the top at y 0; the floor runs from z -10 to 30 and x
        // -4 to 4.
        Floor({0, -0.2f, 10}, {8, 0.4f, 40});
        auto* cam = tw.Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 2.6f, -2.2f});
        cam->transform().SetRotation(Math::Euler(18, 0, 0));
        camera = cam->AddComponent<Camera>();
        if (withPlayer) {
            ContentError error;
            GameObject* prefab = Resources::Load<GameObject>(tw.world(), "prefabs/player/Player", &error);
            // A constructor cannot use the ASSERT macros, so a failed load is reported here and
            // player and shooter stay null.
            EXPECT_NE(prefab, nullptr) << error.Message();
            if (prefab) {
                GameObject* go = tw.world().Instantiate(*prefab);
                player = go->GetComponent<Vantor::Player>();
                shooter = go->GetComponent<Vantor::WeaponShooter>();
            }
        }
        tw.world().EndActivationBatch();
        tw.Step();
    }
    // The members are still alive in this body, so the bus can drop the listeners that captured
    // this.
    ~DiscLevel() { bus->UnsubscribeAll(this); }

    // The tag doubles as the object's name. Passing "Wall" gives a solid on the same layer that
    // the disc does not treat as a floor.
    GameObject* Floor(Vector3 at, Vector3 size, const char* tag = "Floor") {
        auto* f = tw.Create(tag);
        f->SetTag(tag);
        f->SetLayer(10);
        f->transform().SetPosition(at);
        f->AddComponent<BoxCollider>()->size = size;
        return f;
    }
    Vector2 ScreenOf(Vector3 world) const { return Vector2(camera->WorldToScreenPoint(world)); }
    void StartLevel() { bus->Fire(Korvel::LevelStartSignal{}); }
    // A fresh disc from the shipped template, resting where asked.
    Vantor::Weapon* Disc(Vector3 at) {
        GameObject* prefab = Resources::Load<GameObject>(tw.world(), "prefabs/weapon/Disc", nullptr);
        GameObject* go = tw.world().Instantiate(*prefab, at, Math::Identity);
        auto* w = go->GetComponent<Vantor::Weapon>();
        w->Init(0);
        // The world owns the disc and may destroy it when its flight ends; hold a Ref to look at
        // it after that.
        return w;
    }
};

} // namespace DiscTest
