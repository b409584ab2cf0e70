/*
 * Fires game signals at a feedback manager and checks the haptics, feedback sequences, particles,
 * popups and messages that come out. FeedbackRig builds the manager with every slot filled and
 * subscribes to the two HUD signals, then steps once so that the manager has started. Played,
 * Playing and Spawned turn the resulting state into plain lists. Tests build a new rig for each
 * case, because played haptics, running sequences and spawned copies pile up within one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/di/SignalBus.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/render/ParticleSystem.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/services/FeedbackManager.h"
#include "game/services/HapticManager.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel;
using Quillon::Native::HapticDesktop;
using Quillon::Native::HapticProfile;

// A level's feedback set-up: every sequence and particle template authored, the confetti in the
// scene, the haptics service recording what the device would play, and the HUD's signals counted.
struct FeedbackRig {
    FeedbackRig() {
        GameInstaller::DeclareSignals(bus);
        // Both the global and the level signals are declared, since the cases fire from both
        // groups and the manager listens to them.
        LevelInstaller::DeclareSignals(bus);
        auto* confettiObject = tw.Create("Confetti");
        // Inactive until playOnAwake is off, so the confetti cannot start by itself and hide
        // whether the manager started it.
        confettiObject->SetActive(false);
        confetti = confettiObject->AddComponent<Engine::ParticleSystem>();
        confetti->playOnAwake = false;
        auto* tag = confettiObject->AddComponent<ConfettiTag>();
        confettiObject->SetActive(true);
        auto* go = tw.Create("Feedback");
        // The manager must have its bus, haptics and confetti tag before it wakes.
        go->SetActive(false);
        fm = go->AddComponent<FeedbackManager>();
        fm->Construct(&bus, &haptics, tag);
        go->SetActive(true);
        for (auto* slot :
             {&fm->crossedWinFb, &fm->failFb, &fm->enemySlicedFb, &fm->enemyKilledFb, &fm->weaponBounceFb,
              &fm->weaponShotFb, &fm->multiplyFb, &fm->explosionFb, &fm->portalFb}) {
            auto* p = tw.CreateWith<Engine::FeedbackPlayer>("Fb");
            // A single five-second pause keeps a started sequence playing long enough for Playing
            // to see it, with no other effect.
            Engine::FeedbackStep hold;
            hold.kind = Engine::FeedbackStepKind::Pause;
            hold.duration = 5;
            p->steps = {hold};
            *slot = p;
        }
        for (auto* slot : {&fm->enemySliceEffect, &fm->currencyEffect, &fm->weaponBounceEffect,
                           &fm->shieldHitEffect, &fm->explosionEffect}) {
            auto* t = tw.Create("Effect");
            t->AddComponent<Engine::ParticleSystem>()->playOnAwake = false;
            // Remembered so that Spawned can tell the templates from the copies made of them.
            templates.push_back(t);
            *slot = t;
        }
        // With one praise in the list, whichever the manager picks is known to be "Nice!".
        fm->praises = {"Nice!"};
        enemy = tw.CreateWith<Vantor::Enemy>("Enemy");
        enemy->transform().SetPosition({1, 0, 4});
        // The handlers capture this and store into the rig's lists, so a rig has to stay where it
        // was built.
        bus.Subscribe<GamePopupSignal>(this, std::function<void(const GamePopupSignal&)>(
                                                 [this](const GamePopupSignal& s) { popups.push_back(s); }));
        bus.Subscribe<GameMessageSignal>(this,
                                         std::function<void(const GameMessageSignal&)>(
                                             [this](const GameMessageSignal& s) { messages.push_back(s); }));
        tw.Step(); // the manager starts and finds the confetti
    }
    // Reads the desktop backend's record and keeps only the profiles, in the order they were
    // played.
    std::vector<HapticProfile> Played() {
        std::vector<HapticProfile> out;
        for (auto& p : dynamic_cast<HapticDesktop*>(haptics.native())->played())
            out.push_back(p.profile);
        return out;
    }
    // Which of the sequences play, by field.
    std::vector<Engine::FeedbackPlayer*> Playing() {
        // Goes through the same nine slots that the constructor filled; a sequence added to the
        // manager must be added to both lists to be noticed.
        std::vector<Engine::FeedbackPlayer*> out;
        for (auto* slot :
             {&fm->crossedWinFb, &fm->failFb, &fm->enemySlicedFb, &fm->enemyKilledFb, &fm->weaponBounceFb,
              &fm->weaponShotFb, &fm->multiplyFb, &fm->explosionFb, &fm->portalFb})
            if ((*slot)->isPlaying()) out.push_back(slot->get());
        return out;
    }
    // Spawned copies of the templates, with where they stand.
    std::vector<Engine::Vector3> Spawned() {
        std::vector<Engine::Vector3> out;
        // Searches the whole world, then leaves out the confetti and the templates, which hold
        // particle systems of their own. What remains was created by the manager.
        for (auto* ps : tw.world().FindObjectsOfType<Engine::ParticleSystem>(true))
            if (ps != confetti &&
                std::find(templates.begin(), templates.end(), &ps->gameObject()) == templates.end())
                out.push_back(ps->transform().position());
        return out;
    }

    TestWorld tw;
    Engine::SignalBus bus;
    Quillon::Native::HapticManager haptics{true};
    // These pointers own nothing; the objects belong to the test world.
    Engine::ParticleSystem* confetti = nullptr;
    FeedbackManager* fm = nullptr;
    Vantor::Enemy* enemy = nullptr;
    std::vector<Engine::GameObject*> templates;
    std::vector<GamePopupSignal> popups;
    std::vector<GameMessageSignal> messages;
};

// A table of signals, each with everything it should set off. Sequences and particles are checked
// for absence too, so a signal that triggers more than its row says also fails.
TEST(FeedbackManager, EachSignalPlaysItsHapticSequenceAndParticles) {
    const HapticProfile heavy{80, 255}, medium{40, 120}, success{100, 120};
    using S = GameSignals;
    // Differs from the enemy's position (1, 0, 4), so particles found here took their place from
    // the signal and not from the enemy.
    const Engine::Vector3 at{2, 1, 3};
    struct Case {
        const char* name;
        std::function<void(FeedbackRig&)> fire;
        std::vector<HapticProfile> haptics;
        // A pointer to member, because the table is built before any rig exists; it is applied to
        // the rig's own manager when the case runs.
        Engine::Ref<Engine::FeedbackPlayer> FeedbackManager::*sequence; // null: none plays
        bool spawns;
    };
    const std::vector<Case> cases = {
        {"complete", [](FeedbackRig& r) { r.bus.Fire(LevelCompleteSignal{}); }, {success}, nullptr, false},
        {"fail",
         [](FeedbackRig& r) { r.bus.Fire(LevelFailSignal{}); },
         {heavy},
         &FeedbackManager::failFb,
         false},
        {"currency",
         [&](FeedbackRig& r) {
             r.bus.Fire(CurrencyAddPopupSignal{at, 1});
         },
         {medium},
         nullptr,
         true},
        {"crossed win",
         [](FeedbackRig& r) { r.bus.Fire(CrossedWinSignal{}); },
         {},
         &FeedbackManager::crossedWinFb,
         false},
        {"sliced kill",
         [&](FeedbackRig& r) {
             r.bus.Fire(S::EnemyKilledSignal{r.enemy, S::KillType::Slice, at, true});
         },
         {heavy},
         &FeedbackManager::enemySlicedFb,
         true},
        {"ragdoll kill",
         [&](FeedbackRig& r) {
             r.bus.Fire(S::EnemyKilledSignal{r.enemy, S::KillType::Ragdoll, at, true});
         },
         {heavy},
         &FeedbackManager::enemyKilledFb,
         true},
        {"kill of an inactive enemy",
         [&](FeedbackRig& r) {
             // The same slice kill as above except for the last flag. The heavy haptic and the
             // particles remain, but no sequence plays.
             r.bus.Fire(S::EnemyKilledSignal{r.enemy, S::KillType::Slice, at, false});
         },
         {heavy},
         nullptr,
         true},
        {"shot sliced",
         [&](FeedbackRig& r) {
             // Shares the sequence of a sliced enemy, but with a medium haptic and without
             // particles.
             r.bus.Fire(S::ShootableSlicedSignal{nullptr, at});
         },
         {medium},
         &FeedbackManager::enemySlicedFb,
         false},
        {"throw",
         [](FeedbackRig& r) { r.bus.Fire(S::WeaponShootSignal{}); },
         {medium},
         &FeedbackManager::weaponShotFb,
         false},
        {"bounce",
         [&](FeedbackRig& r) {
             // Plays a sequence and particles but no haptic, unlike a throw or a shield hit.
             r.bus.Fire(S::WeaponBounceSignal{nullptr, at});
         },
         {},
         &FeedbackManager::weaponBounceFb,
         true},
        {"shield", [&](FeedbackRig& r) { r.bus.Fire(S::HitShieldSignal{at}); }, {heavy}, nullptr, true},
        {"multiply",
         [&](FeedbackRig& r) { r.bus.Fire(S::MultiplySignal{at}); },
         {heavy},
         &FeedbackManager::multiplyFb,
         false},
        {"explosion",
         [&](FeedbackRig& r) { r.bus.Fire(S::ExplosionSignal{at}); },
         {heavy},
         &FeedbackManager::explosionFb,
         true},
        {"portal",
         [](FeedbackRig& r) { r.bus.Fire(S::PortalSignal{}); },
         {medium},
         &FeedbackManager::portalFb,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig each time, as the sequence of an earlier case would still be in its
        // five-second pause.
        FeedbackRig rig;
        c.fire(rig);
        EXPECT_EQ(rig.Played(), c.haptics);
        auto playing = rig.Playing();
        if (c.sequence) {
            ASSERT_EQ(playing.size(), 1u);
            // Compares addresses, so the one playing sequence must be the very one in the expected
            // slot.
            EXPECT_EQ(playing[0], (rig.fm->*c.sequence).get());
        } else {
            EXPECT_TRUE(playing.empty());
        }
        auto spawned = rig.Spawned();
        ASSERT_EQ(spawned.size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(spawned[0], at);
        }
        // Only completion starts the confetti. The check goes by the case's name, so renaming
        // "complete" in the table would break it.
        EXPECT_EQ(rig.confetti->isPlaying(), std::string(c.name) == "complete");
    }
}

// Praise appears from a combo of 2 or from the first bounce; a plain first hit shows nothing. The
// combo popup also starts at 2, the bounce popup at 1.
TEST(FeedbackManager, HitsShowPraiseAndStackedComboAndBouncePopups) {
    struct Popup {
        std::string text;
        float height;
    };
    struct Case {
        int combo, bounces;
        bool praise;
        std::vector<Popup> popups;
    };
    for (const Case& c : {Case{1, 0, false, {}}, Case{2, 0, true, {{"Combo x2", 6.5f}}},
                          Case{1, 1, true, {{"Bounce x1", 6.5f}}},
                          Case{3, 2, true, {{"Combo x3", 6.5f}, {"Bounce x2", 7.7f}}}}) {
        SCOPED_TRACE(testing::Message() << "combo " << c.combo << " bounces " << c.bounces);
        FeedbackRig rig;
        // The popups take their place from this enemy, which the rig put at (1, 0, 4).
        rig.bus.Fire(GameSignals::WeaponHitSignal{nullptr, rig.enemy, c.combo, c.bounces});
        ASSERT_EQ(rig.messages.size(), c.praise ? 1u : 0u);
        if (c.praise) {
            EXPECT_EQ(rig.messages[0].Message, "Nice!");
        }
        ASSERT_EQ(rig.popups.size(), c.popups.size());
        for (size_t i = 0; i < c.popups.size(); ++i) {
            EXPECT_EQ(rig.popups[i].Message, c.popups[i].text);
            // The first popup stands at height 6.5 whichever kind it is, and a second one 1.2
            // higher, at 7.7. A combo of 3 with 2 bounces fills both places, combo below; a lone
            // bounce takes the lower one.
            EXPECT_EQ(rig.popups[i].WorldPosition, (Engine::Vector3{1, c.popups[i].height, 4}));
            EXPECT_EQ(rig.popups[i].PopupAnimation, PopupAnimation::MoveUpAndFade);
        }
    }
    FeedbackRig rig;
    rig.bus.Fire(GameSignals::EnemySlicedPerfectSignal{rig.enemy, {0, 1, 0}});
    ASSERT_EQ(rig.popups.size(), 1u);
    EXPECT_EQ(rig.popups[0].Message, "Headshot!");
    // Placed from the signal's point and not from the enemy: (0, 1, 0) raised by 2 gives (0, 3,
    // 0).
    EXPECT_EQ(rig.popups[0].WorldPosition, (Engine::Vector3{0, 3, 0}));
}

} // namespace
