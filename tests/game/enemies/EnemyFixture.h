#pragma once
// An encounter in miniature: the real global and level containers (so components are injected and
// the level signals exist), an EnemiesTrigger, and builders for enemies and hostages, either on a
// plain model (for the bookkeeping rules) or on a shipped character figure (for ragdolls and cuts).
// Every level signal is recorded in firing order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyStats.h"
#include "game/flow/Installers.h"
#include "support/TestWorld.h"

namespace Vantor {
class Player;
class EnemyShooter;
class EnemyCharacter;
class Victim;
class VictimCharacter;
} // namespace Vantor

namespace EnemyTest {

// What the kill rules read of a disc.
class TestDisc : public Engine::Component, public Vantor::IEnemyKiller {
    DR_COMPONENT(TestDisc)
public:
    Vantor::Weapon* KillerWeapon() override { return nullptr; }
    std::vector<Engine::Ref<Vantor::Enemy>>& EnemiesSliced() override { return sliced; }
    std::vector<Engine::Ref<Vantor::Enemy>> sliced;
};

struct Fired {
    std::string what;
    Vantor::Enemy* enemy = nullptr;
    int combo = 0;
    int bounces = 0;
    int killType = -1;
    bool active = false;
    Engine::Vector3 position{0};
};

class EncounterFixture : public ::testing::Test {
protected:
    EncounterFixture();
    ~EncounterFixture() override;

    // An enemy below the encounter. With `figure`, the model is the shipped prefab of that name
    // ("runner"), with its ragdoll and slicer; otherwise a plain model with a head volume.
    template <typename Kind = Vantor::Enemy>
    Kind* MakeEnemy(const std::string& figure = "", Engine::Transform* parent = nullptr) {
        Batch b(*this);
        auto* root = tw.Create("Enemy", parent ? parent : &trigger->transform());
        auto* e = root->AddComponent<Kind>();
        Dress(*root, figure);
        return e;
    }
    Vantor::Victim* MakeHostage(const std::string& figure = "");
    // A shooter on a plain model holding a gun that fires the shipped shot.
    Vantor::EnemyShooter* MakeShooter(Engine::Vector3 at);
    Vantor::EnemyCharacter* CharacterOf(Vantor::Enemy& e);
    void Wake() { bus->Fire(Korvel::GameSignals::SplineTriggerSignal{7}); }
    int Count(const std::string& what) const;
    std::vector<std::string> Order() const;

    struct Batch {
        explicit Batch(EncounterFixture& f) : f(f) { f.tw.world().BeginActivationBatch(); }
        ~Batch() { f.tw.world().EndActivationBatch(); }
        EncounterFixture& f;
    };

    Engine::Container global{nullptr, "global"};
    Engine::Container level{&global, "level"};
    TestWorld tw{1.0f / 50.0f};
    Korvel::GameInstaller gameInstaller;
    Korvel::LevelInstaller levelInstaller;
    Engine::SignalBus* bus = nullptr;
    Vantor::EnemiesTrigger* trigger = nullptr;
    Vantor::Player* player = nullptr; // at the origin, its head 1.6 up
    std::vector<Fired> fired;
    int completes = 0;

private:
    void Dress(Engine::GameObject& root, const std::string& figure);
};

} // namespace EnemyTest
