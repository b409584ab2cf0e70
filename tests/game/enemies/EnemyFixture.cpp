/*
 * Builds a small running level for the enemy tests and keeps a log of the signals it raises. The
 * constructor sets up the containers, the encounter numbered 7 and the player, then subscribes
 * callbacks that append one Fired record per signal; Count and Order read that log. The builders
 * add their objects under the trigger inside an activation batch, so parts and references are in
 * place before components wake. A test normally builds its enemies, steps the world once so the
 * encounter finds them, and then calls Wake.
 */
#include "EnemyFixture.h"

#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemyColors.h"
#include "game/enemies/EnemyReaction.h"
#include "game/enemies/EnemyShooter.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/Victim.h"
#include "game/player/Player.h"
#include "game/weapon/RagdollHolder.h"

namespace EnemyTest {

using namespace Engine;
using namespace Vantor;
using Korvel::GameSignals;

// The order matters. The global container is built before the level that has it as parent, and the
// scene is attached before the first object is created, so that the components can be injected.
EncounterFixture::EncounterFixture() {
    gameInstaller.InstallBindings(global);
    global.Build();
    level.InstallSignalBus();
    levelInstaller.InstallBindings(level);
    level.Build();
    level.Attach(tw.scene());
    bus = level.Bus();
    {
        // Activation is held back until the closing brace, so the trigger has its number and the
        // player its head before either wakes.
        Batch b(*this);
        trigger = tw.Create("Trigger")->AddComponent<EnemiesTrigger>();
        trigger->trigger = 7;
        auto* rider = tw.Create("Player");
        player = rider->AddComponent<Player>();
        auto* head = tw.Create("Head", &rider->transform());
        head->transform().SetLocalPosition({0, 1.6f, 0});
        player->playerHead = &head->transform();
    }
    trigger->onComplete.Add([this] { ++completes; });
    bus->Subscribe<GameSignals::EnemySlicedPerfectSignal>(
        this, [this](const GameSignals::EnemySlicedPerfectSignal& s) {
            // The values follow the field order of Fired: what, enemy, combo, bounces, killType,
            // active, position. This signal has no kill type, hence -1, the field's own default.
            fired.push_back({"perfect", s.Enemy, 0, 0, -1, false, s.Position});
        });
    bus->Subscribe<GameSignals::WeaponHitSignal>(this, [this](const GameSignals::WeaponHitSignal& s) {
        fired.push_back({"hit", s.Enemy, s.Combo, s.BounceCount});
    });
    bus->Subscribe<GameSignals::EnemyKilledSignal>(this, [this](const GameSignals::EnemyKilledSignal& s) {
        fired.push_back({"killed", s.Enemy, 0, 0, static_cast<int>(s.KillType), s.Active, s.Position});
    });
    bus->Subscribe<GameSignals::EnemiesTriggerCompleteSignal>(
        this, [this](const GameSignals::EnemiesTriggerCompleteSignal& s) {
            // Trigger goes into the combo slot, as Fired has no field of its own for it. Tests on
            // "complete" read the encounter's number from there.
            fired.push_back({"complete", nullptr, s.Trigger});
        });
    bus->Subscribe<GameSignals::PlayerGetsHitSignal>(
        this, [this](const GameSignals::PlayerGetsHitSignal&) { fired.push_back({"playerHit"}); });
    bus->Subscribe<Korvel::LevelFailSignal>(
        this, [this](const Korvel::LevelFailSignal&) { fired.push_back({"fail"}); });
    bus->Subscribe<GameSignals::ShootableSlicedSignal>(
        this, [this](const GameSignals::ShootableSlicedSignal& s) {
            fired.push_back({"shotSliced", nullptr, 0, 0, -1, false, s.Position});
        });
}

// The callbacks capture this, so they are removed while the log and the level container still
// exist; members are destroyed after this body has run.
EncounterFixture::~EncounterFixture() { bus->UnsubscribeAll(this); }

// Adds what an enemy needs besides its own kind. It opens no batch itself and relies on the one
// MakeEnemy holds open, so the root does not wake before its model is there.
void EncounterFixture::Dress(GameObject& root, const std::string& figure) {
    root.AddComponent<EnemyStats>();
    root.AddComponent<EnemySlice>();
    root.AddComponent<EnemyReaction>();
    GameObject* model = nullptr;
    if (!figure.empty()) {
        ContentError error;
        GameObject* prefab =
            Resources::Load<GameObject>(tw.world(), "prefabs/characters/" + figure + ".json", &error);
        if (!prefab) ADD_FAILURE() << error.Message();
        model = tw.world().Instantiate(*prefab, &root.transform(), false);
    } else {
        model = tw.Create("Model", &root.transform());
        auto* body = tw.Create("Body", &model->transform());
        // A kinematic trigger is neither pulled down nor pushed by physics, so the plain model
        // stays where a test puts it.
        body->AddComponent<BoxCollider>()->isTrigger = true;
        body->AddComponent<Rigidbody>()->isKinematic = true;
        auto* head = tw.Create("Head", &model->transform());
        head->transform().SetLocalPosition({0, 1.7f, 0});
        auto* volume = head->AddComponent<SphereCollider>();
        volume->isTrigger = true;
        auto* character = model->AddComponent<EnemyCharacter>();
        // This is the volume that CheckPerfect compares with, and the tests reach it through
        // PerfectTrigger.
        character->perfectTrigger = volume;
    }
    // The plain model already has its character, with the head volume set, and a figure may bring
    // one too. A second one would be ambiguous for the lookup in CharacterOf.
    if (!model->GetComponent<EnemyCharacter>()) model->AddComponent<EnemyCharacter>();
    model->AddComponent<EnemyColors>();
    model->AddComponent<EnemyReactionFace>();
    model->AddComponent<RagdollHolder>();
}

Victim* EncounterFixture::MakeHostage(const std::string& figure) {
    Batch b(*this);
    // The root gets a Victim and no Enemy, so an encounter that holds just a hostage counts as
    // empty and completes soon after Wake.
    auto* root = tw.Create("Hostage", &trigger->transform());
    auto* victim = root->AddComponent<Victim>();
    victim->enemySlice = root->AddComponent<EnemySlice>();
    auto* head = tw.Create("HeadPoint", &root->transform());
    head->transform().SetLocalPosition({0, 1.6f, 0});
    victim->head = &head->transform();
    auto* help = tw.Create("Help", &root->transform());
    victim->helpText = help;
    GameObject* model = nullptr;
    if (!figure.empty()) {
        ContentError error;
        GameObject* prefab =
            Resources::Load<GameObject>(tw.world(), "prefabs/characters/" + figure + ".json", &error);
        if (!prefab) ADD_FAILURE() << error.Message();
        model = tw.world().Instantiate(*prefab, &root->transform(), false);
    } else {
        model = tw.Create("Model", &root->transform());
    }
    model->AddComponent<VictimCharacter>();
    model->AddComponent<EnemyColors>();
    model->AddComponent<EnemyReactionFace>();
    model->AddComponent<RagdollHolder>();
    return victim;
}

EnemyShooter* EncounterFixture::MakeShooter(Vector3 at) {
    // MakeEnemy has closed its own batch when it returns. The gun is added under a second one
    // below, so its range component wakes with the shot prefab and the muzzle already set.
    auto* shooter = MakeEnemy<EnemyShooter>();
    shooter->transform().SetPosition(at);
    ContentError error;
    GameObject* shot = Resources::Load<GameObject>(tw.world(), "prefabs/enemies/Shot.json", &error);
    if (!shot) ADD_FAILURE() << error.Message();
    Batch b(*this);
    auto* gun = tw.Create("Gun", &CharacterOf(*shooter)->transform());
    gun->transform().SetLocalPosition({0.3f, 1.3f, 0.2f});
    auto* range = gun->AddComponent<EnemyWeaponRange>();
    range->shootablePrefab = shot;
    auto* muzzle = tw.Create("Muzzle", &gun->transform());
    // The muzzle sits inside the gun's space, so shots start at (0.3, 1.3, 0.5) in the model's
    // space: the gun's offset plus 0.3 forward.
    muzzle->transform().SetLocalPosition({0, 0, 0.3f});
    range->shootableOrigin = &muzzle->transform();
    return shooter;
}

EnemyCharacter* EncounterFixture::CharacterOf(Enemy& e) {
    // Searches the children on each call instead of keeping a pointer, so it also works right
    // after building, before the first step.
    return e.GetComponentInChildren<EnemyCharacter>(true);
}

// Compares the whole name. A misspelt name gives 0, so a check for zero would pass without testing
// anything.
int EncounterFixture::Count(const std::string& what) const {
    int n = 0;
    for (auto& f : fired)
        n += f.what == what;
    return n;
}

// Covers everything since the fixture was built, as nothing here clears the log. A test that
// compares the full order must account for signals from its own set-up.
std::vector<std::string> EncounterFixture::Order() const {
    std::vector<std::string> out;
    for (auto& f : fired)
        out.push_back(f.what);
    return out;
}

} // namespace EnemyTest
