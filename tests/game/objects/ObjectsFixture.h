#pragma once
// A level in miniature for the level objects: the global and level containers with their signal
// buses (so objects get their services injected), a fresh data folder, and counters of the
// signals the objects fire.
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "engine/di/Container.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"
#include "support/TestWorld.h"

namespace ObjectsTest {

struct Level {
    TempDir data;
    // The containers outlive the world, as the game's do: objects unsubscribe while they go.
    Engine::Container global{nullptr, "global"};
    Engine::Container level{&global, "level"};
    std::unique_ptr<TestWorld> tw;
    Korvel::GameInstaller gameInstaller;
    Korvel::LevelInstaller levelInstaller;
    Engine::SignalBus* bus = nullptr;
    std::vector<Engine::Vector3> explosions, shieldHits, multiplies;
    std::vector<Korvel::GameSignals::PortalSignal> portals;
    std::vector<Korvel::GameSignals::EnemyKilledSignal> kills;
    std::vector<Korvel::GameSignals::WeaponHitSignal> weaponHits;

    explicit Level(float step = 1.0f / 45.0f) {
        Engine::DataFolder::Set(data.path());
        Engine::Physics::ResetSettings();
        tw = std::make_unique<TestWorld>(step);
        gameInstaller.InstallBindings(global);
        global.Build();
        levelInstaller.InstallBindings(level);
        level.Build();
        level.Attach(tw->scene());
        bus = level.Bus();
        using S = Korvel::GameSignals;
        bus->Subscribe<S::ExplosionSignal>(
            this, [this](const S::ExplosionSignal& s) { explosions.push_back(s.Position); });
        bus->Subscribe<S::HitShieldSignal>(
            this, [this](const S::HitShieldSignal& s) { shieldHits.push_back(s.Position); });
        bus->Subscribe<S::MultiplySignal>(
            this, [this](const S::MultiplySignal& s) { multiplies.push_back(s.Position); });
        bus->Subscribe<S::PortalSignal>(this, [this](const S::PortalSignal& s) { portals.push_back(s); });
        bus->Subscribe<S::EnemyKilledSignal>(this,
                                             [this](const S::EnemyKilledSignal& s) { kills.push_back(s); });
        bus->Subscribe<S::WeaponHitSignal>(this,
                                           [this](const S::WeaponHitSignal& s) { weaponHits.push_back(s); });
    }
    ~Level() {
        bus->UnsubscribeAll(this);
        tw.reset();
        Engine::Prefs::Close();
    }

    TestWorld& world() { return *tw; }
    Korvel::StorageManager& storage() { return *global.Resolve<Korvel::StorageManager>(); }
};

} // namespace ObjectsTest
