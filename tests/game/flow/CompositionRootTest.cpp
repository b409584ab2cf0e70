// The composition root over real content: what the global, level and interface containers hand
// out, the settings assets each level scene names, the refusal of a scene that names a bad one,
// and the containers and scene lists staying bounded over many level loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBroker.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/sdk/ReviewService.h"
#include "engine/slicer/SliceKnife.h"
#include "game/enemies/Accessory.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemySaucerMover.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/SkinConfig.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelScenePlay.h"
#include "game/flow/Signals.h"
#include "game/items/ItemsManager.h"
#include "game/items/ItemsStorage.h"
#include "game/persistence/ISaveSystem.h"
#include "game/player/Player.h"
#include "game/player/PlayerHand.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/FeedbackManager.h"
#include "game/services/HapticManager.h"
#include "game/services/RateGame.h"
#include "game/ui/UIUtils.h"
#include "game/weapon/Weapon.h"
#include "game/weapon/WeaponShooter.h"

namespace FlowTest {
namespace {

using namespace Korvel;
using Engine::Component;
using Engine::Container;
using Engine::Scene;

// Given to the scene manager as a file path, since this scene is not in the build list; once
// loaded, its name is "encounters".
constexpr const char* kEncounters = "scenes/test/encounters.json";

// Joins the logged errors, one per line, as the text shown when an error-count check fails.
std::string Errors() {
    std::string out;
    for (const auto& e : Engine::Log::Entries())
        if (e.level == Engine::LogLevel::Error) out += e.text + "\n";
    return out;
}

// For every `Ctx` of the scene, the container hands out what `expected` finds from it; unless the
// content holds no T at all, one of them gets something, so a binding that finds nothing is caught.
template <typename T, typename Ctx, typename F>
void ExpectRelative(Container& c, Scene& scene, const char* what, F&& expected, bool contentHasSome = true) {
    SCOPED_TRACE(what);
    // A failed assertion here leaves just this helper; the calling test goes on with its next
    // check.
    ASSERT_TRUE(c.HasBinding<T>());
    int found = 0;
    for (Ctx* ctx : scene.FindObjectsOfType<Ctx>(true)) {
        // The component that asks is passed as context, so the binding can look around that object
        // and give it its own neighbour.
        T* got = c.TryResolve<T>(ctx);
        EXPECT_EQ(got, expected(*ctx)) << "for '" << ctx->gameObject().name() << "'";
        // Adds 1 for a non-null answer. Without this count, a binding that gives null would pass
        // as long as the expected lookup gives null too.
        found += got != nullptr;
    }
    if (contentHasSome) {
        EXPECT_GT(found, 0);
    }
}

template <typename T, typename Ctx>
std::vector<T*> Below(Ctx& ctx, bool includeInactive) {
    std::vector<T*> out;
    // The search also returns components on the starting object itself, so those are dropped: a
    // picker with one accessory on its own object and two on children gives two.
    for (T* t : ctx.gameObject().template GetComponentsInChildren<T>(includeInactive))
        if (&t->gameObject() != &ctx.gameObject()) out.push_back(t);
    return out;
}

// LoadEncounters records a failure and returns null when the scene does not load, so the tests
// assert the pointer before using it.
class CompositionRoot : public FlowFixture {
protected:
    Scene* LoadEncounters() {
        Scene* scene = LoadLevelScene(tw.world(), kEncounters);
        EXPECT_NE(scene, nullptr) << scenes().lastError().Message();
        return scene;
    }
};

TEST_F(CompositionRoot, TheGlobalContainerHandsOutTheServicesOfTheWholeRunToEveryLevel) {
    Build();
    Container& global = root->global();
    Scene* scene = LoadEncounters();
    ASSERT_NE(scene, nullptr);
    tw.Step();
    Container* level = root->LevelContainer(*scene);
    ASSERT_NE(level, nullptr) << "a level scene outside the build list still gets its container";
    EXPECT_EQ(level->parent(), &global);

    // Each global service resolves to one object, the same through the level container.
    auto same = [&]<typename T>(T* expected, const char* what) {
        SCOPED_TRACE(what);
        T* got = global.TryResolve<T>();
        ASSERT_NE(got, nullptr);
        // A null expectation means that the caller has no pointer to compare with; then it is
        // enough that something is bound and that both containers give the same object.
        if (expected) {
            EXPECT_EQ(got, expected);
        }
        EXPECT_EQ(level->TryResolve<T>(), got);
    };
    // The cast tells the template which T is meant, which a bare nullptr could not.
    same(static_cast<GameSettings*>(nullptr), "GameSettings");
    same(static_cast<GeneralSettings*>(nullptr), "GeneralSettings");
    same(root->storageManager(), "StorageManager");
    same(static_cast<RateGame*>(nullptr), "RateGame");
    same(root->gameManager(), "GameManager");
    same(root->levelLoader(), "LevelLoader");
    same(static_cast<AdsManager*>(nullptr), "AdsManager");
    same(static_cast<Items::ItemsStorage*>(nullptr), "ItemsStorage");
    same(static_cast<Items::ItemsManager*>(nullptr), "ItemsManager");
    same(static_cast<Quillon::Lite::ISaveSystem*>(root->frameworkInstaller().saveSystem()), "ISaveSystem");
    same(static_cast<Engine::IMessageBroker*>(&Engine::MessageBroker::Default()), "IMessageBroker");
    same(static_cast<Quillon::Native::HapticManager*>(nullptr), "HapticManager");
    same(static_cast<Engine::Sdk::IPublisherSdk*>(nullptr), "IPublisherSdk");
    same(static_cast<Engine::Sdk::IAdMediationSdk*>(nullptr), "IAdMediationSdk");
    same(static_cast<Engine::Sdk::IReviewService*>(nullptr), "IReviewService");
    // The item store behind its interface is the same component.
    EXPECT_EQ(dynamic_cast<Items::ItemsStorage*>(global.TryResolve<Items::IItemStorage>()),
              global.TryResolve<Items::ItemsStorage>());
    EXPECT_EQ(global.TryResolve<Quillon::Native::HapticManager>()->HapticEnabled(),
              root->frameworkInstaller().hapticEnabled());
    // The level's own bus is a child of the global one: level signals live only on it.
    EXPECT_NE(level->Bus(), global.Bus());
    // Declaring is per bus: an enemy's death can be fired in its level, while the global bus does
    // not know the signal.
    EXPECT_TRUE(level->Bus()->IsDeclared<GameSignals::EnemyKilledSignal>());
    EXPECT_FALSE(global.Bus()->IsDeclared<GameSignals::EnemyKilledSignal>());
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u) << Errors();
}

TEST_F(CompositionRoot, TheLevelContainerHandsOutTheLevelsServicesAndEachComponentsNeighbours) {
    Build();
    Scene* scene = LoadEncounters();
    ASSERT_NE(scene, nullptr);
    tw.Step(2); // the level's interface canvas is copied in at its start
    Container& level = *root->LevelContainer(*scene);

    // Asks for a level service twice: the level container must give the scene's own component and
    // the global one null, because a service bound there would be shared by later levels.
    auto single = [&]<typename T>(T* expected, const char* what) {
        SCOPED_TRACE(what);
        T* got = level.TryResolve<T>();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(root->global().TryResolve<T>(), nullptr) << "a level service stays in its level";
    };
    single(scene->FindObjectOfType<LevelManager>(true), "LevelManager");
    single(scene->FindObjectOfType<Vantor::Player>(true), "Player");
    single(scene->FindObjectOfType<Vantor::WeaponShooter>(true), "WeaponShooter");
    single(scene->FindObjectOfType<UIUtils>(true), "UIUtils");
    single(scene->FindObjectOfType<ConfettiTag>(true), "ConfettiTag"); // the shared feedback's
    // These three are not compared with a scene object; it is enough that each resolves.
    ASSERT_NE(level.TryResolve<AnalyticsManager>(), nullptr);
    ASSERT_NE(level.TryResolve<GameConfig>(), nullptr);
    ASSERT_NE(level.TryResolve<SkinConfig>(), nullptr);

    // A thrown disc, made the way the thrower makes one.
    Engine::GameObject* discTemplate =
        Engine::Resources::Load<Engine::GameObject>(tw.world(), "prefabs/weapon/Disc", nullptr);
    ASSERT_NE(discTemplate, nullptr);
    // The Weapon checks below need at least one Weapon in the scene, or their count of found
    // neighbours would stay 0 and fail.
    tw.world().Instantiate(*discTemplate);
    tw.Step();

    using namespace Vantor;
    // In each pair the first type is what is asked for and the second is the component that asks,
    // so this looks up the Enemy beside an EnemyStats.
    ExpectRelative<Enemy, EnemyStats>(level, *scene, "Enemy",
                                      [](Component& c) { return c.GetComponent<Enemy>(); });
    ExpectRelative<EnemyStats, Enemy>(level, *scene, "EnemyStats",
                                      [](Component& c) { return c.GetComponent<EnemyStats>(); });
    ExpectRelative<EnemySlice, Enemy>(level, *scene, "EnemySlice",
                                      [](Component& c) { return c.GetComponent<EnemySlice>(); });
    ExpectRelative<RagdollHolder, EnemyCharacter>(
        level, *scene, "RagdollHolder", [](Component& c) { return c.GetComponent<RagdollHolder>(); });
    // The final false allows that no EnemySensor is found at all; whatever is resolved must still
    // equal the component beside the mover.
    ExpectRelative<EnemySensor, EnemySaucerMover>(
        level, *scene, "EnemySensor", [](Component& c) { return c.GetComponent<EnemySensor>(); }, false);
    // The flags differ by direction: downwards the character is searched among active objects,
    // while the trigger above an enemy is found even when it is inactive.
    ExpectRelative<EnemyCharacter, Enemy>(level, *scene, "EnemyCharacter", [](Enemy& e) {
        return e.gameObject().GetComponentInChildren<EnemyCharacter>(false);
    });
    ExpectRelative<EnemiesTrigger, Enemy>(level, *scene, "EnemiesTrigger", [](Enemy& e) {
        return e.gameObject().GetComponentInParent<EnemiesTrigger>(true);
    });
    ExpectRelative<Engine::ClipPlayer, PlayerHand>(
        level, *scene, "ClipPlayer", [](Component& c) { return c.GetComponent<Engine::ClipPlayer>(); });
    ExpectRelative<PlayerHand, Player>(level, *scene, "PlayerHand", [](Player& p) {
        return p.gameObject().GetComponentInChildren<PlayerHand>(false);
    });
    ExpectRelative<Engine::Rigidbody, Weapon>(
        level, *scene, "Rigidbody", [](Component& c) { return c.GetComponent<Engine::Rigidbody>(); });
    ExpectRelative<Engine::Collider, Weapon>(level, *scene, "Collider",
                                             [](Component& c) { return c.GetComponent<Engine::Collider>(); });
    ExpectRelative<Engine::AudioSource, Weapon>(
        level, *scene, "AudioSource", [](Component& c) { return c.GetComponent<Engine::AudioSource>(); });
    // A trail renderer that asks for its own type gets itself.
    ExpectRelative<Engine::TrailRenderer, Engine::TrailRenderer>(level, *scene, "TrailRenderer",
                                                                 [](Engine::TrailRenderer& t) { return &t; });
    // The knife is searched from the weapon downwards and is found even when it is switched off.
    ExpectRelative<Engine::SliceKnife, Weapon>(level, *scene, "SliceKnife", [](Weapon& w) {
        return w.gameObject().GetComponentInChildren<Engine::SliceKnife>(true);
    });

    // The lists: every accessory below a picker (inactive ones too), every live picker below a model.
    int pickers = 0;
    for (AccessoryPicker* p : scene->FindObjectsOfType<AccessoryPicker>(true)) {
        // Vectors are compared element by element, so the order of the list counts as well as its
        // content.
        EXPECT_EQ(level.ResolveAll<AccessoryBase>(p), (Below<AccessoryBase>(*p, true)));
        // Counts the pickers that have accessories, so that empty lists on both sides cannot pass
        // unnoticed.
        pickers += !level.ResolveAll<AccessoryBase>(p).empty();
    }
    EXPECT_GT(pickers, 0);
    for (EnemyCharacter* c : scene->FindObjectsOfType<EnemyCharacter>(true))
        EXPECT_EQ(level.ResolveAll<AccessoryPicker>(c), (Below<AccessoryPicker>(*c, false)));
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u) << Errors();
}

// The settings assets a level is played with: its own when its scene names them, else the defaults.
class LevelAssets : public FlowFixture {
protected:
    void SetUp() override {
        // std::ofstream does not create folders, so they have to exist before the first Write.
        std::filesystem::create_directories(content.File("settings"));
        std::filesystem::create_directories(content.File("scenes"));
        // The defaults are speed 21 and the Street skin. Fast and Girls below differ from the
        // defaults in each value the cases look at, so a mix-up of files shows.
        Write("settings/GameConfig.json", R"({"playerVariables": {"discSpeed": 21}})");
        Write("settings/SkinConfig.json", R"({"enemySkin": "Street"})");
        Write("settings/Fast.json", R"({"playerVariables": {"discSpeed": 33, "normalKillScore": 7}})");
        // The skin is given by number here, and the cases expect 2 to read as Armored;
        // SkinConfig.json uses a name instead.
        Write("settings/Girls.json", R"({"playerHand": "Female", "enemySkin": 2})");
        Write("build.json", R"({"scenes": ["scenes/Boot.json", "scenes/1.json", "scenes/Main.json"]})");
        // The shared level feedback, as shipped.
        auto& cache = tw.world().GetSubsystem<Engine::ContentCache>();
        // Copied while the cache still points at the shipped content; after SetRoot below, root()
        // would name the temporary folder itself.
        std::filesystem::create_directories(content.File("prefabs"));
        std::filesystem::copy(cache.root() / "prefabs" / "flow", content.File("prefabs/flow"),
                              std::filesystem::copy_options::recursive);
        cache.SetRoot(content.path());
        Korvel::GameRootOptions o = Options();
        o.gameConfig.reset(); // the content folder's own defaults
        Build(o);
    }
    void Write(const std::string& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the next load. An existing file is replaced.
        std::ofstream(content.File(file)) << text;
    }
    // A level scene file: a LevelManager, the LevelConfigs fields given (none: no component), and
    // any further objects.
    std::string LevelScene(const std::string& name, const std::string& configFields,
                           const std::string& moreObjects = "") {
        // LevelManager comes first and LevelConfigs second; the bad-asset test relies on this when
        // it expects /components/1/ in the message.
        std::string components = R"([{"type": "LevelManager"})";
        // Empty text leaves the component out, whereas "{}" adds a LevelConfigs with no fields;
        // the cases Plain and Empty cover the two.
        if (!configFields.empty())
            components += R"(, {"type": "LevelConfigs", "fields": )" + configFields + "}";
        // The further objects are pasted straight after the Flow object, so a non-empty
        // moreObjects must begin with its own comma.
        Write("scenes/" + name + ".json",
              R"({"objects": [{"name": "Flow", "components": )" + components + "]}" + moreObjects + "]}");
        return "scenes/" + name + ".json";
    }
};

TEST_F(LevelAssets, EachLevelIsPlayedWithTheAssetsItsSceneNamesAndTheDefaultsForTheRest) {
    struct Case {
        const char* name;
        std::string fields;
        float discSpeed;
        int32_t killScore;
        SkinConfig::EnemySkin enemySkin;
        SkinConfig::PlayerHand hand;
    };
    using E = SkinConfig::EnemySkin;
    using H = SkinConfig::PlayerHand;
    // Asset paths are given with and without the .json ending, and both must lead to the same
    // file. Where a case names one asset, the other keeps its default: OnlyGame expects 33 and 7
    // from Fast, but still Street and Male.
    const std::vector<Case> cases = {
        {"Plain", "", 21, 0, E::Street, H::Male},
        {"Both", R"({"gameConfig": "settings/Fast", "skinConfig": "settings/Girls.json"})", 33, 7, E::Armored,
         H::Female},
        {"OnlyGame", R"({"gameConfig": "settings/Fast.json"})", 33, 7, E::Street, H::Male},
        {"OnlySkin", R"({"skinConfig": "settings/Girls"})", 21, 0, E::Armored, H::Female},
        {"Empty", "{}", 21, 0, E::Street, H::Male},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = scenes().LoadSceneFile(LevelScene(c.name, c.fields));
        ASSERT_NE(scene, nullptr) << scenes().lastError().Message();
        Container* level = root->LevelContainer(*scene);
        ASSERT_NE(level, nullptr);
        const GameConfig* config = level->TryResolve<GameConfig>();
        ASSERT_NE(config, nullptr);
        // The speeds are small whole numbers, which a float holds exactly, so they can be compared
        // without a tolerance.
        EXPECT_EQ(config->playerVariables.discSpeed, c.discSpeed);
        EXPECT_EQ(config->playerVariables.normalKillScore, c.killScore);
        const SkinConfig* skin = level->TryResolve<SkinConfig>();
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->enemySkin, c.enemySkin);
        EXPECT_EQ(skin->playerHand, c.hand);
        tw.Step();
    }
    // A level's numbers are its own copy: the next level with the same asset starts from the file.
    Scene* first = scenes().LoadSceneFile("scenes/OnlyGame.json");
    // The loop above wrote scenes/OnlyGame.json, so this part has to follow it.
    ASSERT_NE(first, nullptr);
    // Changes the number in the first level's copy alone. If the loaded asset were shared between
    // levels, the second one would read 99 in place of 33.
    root->LevelContainer(*first)->TryResolve<GameConfig>()->playerVariables.discSpeed = 99;
    Scene* second = scenes().LoadSceneFile("scenes/OnlyGame.json");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(root->LevelContainer(*second)->TryResolve<GameConfig>()->playerVariables.discSpeed, 33);
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u) << Errors();
}

TEST_F(LevelAssets, ASceneNamingAMissingOrBadAssetIsRefusedNamingBothFilesAndFieldsAndTheGameStays) {
    // Each file is bad in a different way: a value of the wrong type, a name that is no skin, and
    // JSON cut off before its value.
    Write("settings/BadType.json", R"({"playerVariables": {"discSpeed": "fast"}})");
    Write("settings/BadSkin.json", R"({"enemySkin": "Pirate"})");
    Write("settings/Broken.json", R"({"playerVariables": )");
    Scene* before = scenes().LoadSceneFile(LevelScene("Good", ""));
    ASSERT_NE(before, nullptr);
    // The handle is a plain number, so it can be compared later even if the scene object were
    // gone.
    const uint64_t handle = before->handle();
    struct Case {
        const char* name;
        std::string fields;
        std::vector<std::string> said; // every piece the message must hold
    };
    // This is where LevelScene puts the LevelConfigs fields: object 0 is Flow, and component 1
    // follows the LevelManager. For gameConfig the whole text is
    // /objects/0/components/1/fields/gameConfig.
    const std::string field = "/objects/0/components/1/fields/";
    // When the reference itself is wrong, the message must name the scene file and its field. When
    // the asset's content is wrong, it must name the asset file and, for a bad value, the place
    // inside it. For the unknown skin it must also mention Armored, a valid name.
    const std::vector<Case> cases = {
        {"Missing",
         R"({"gameConfig": "settings/Nowhere"})",
         {"scenes/Missing.json", field + "gameConfig", "Nowhere"}},
        {"NotAPath",
         R"({"skinConfig": 42})",
         {"scenes/NotAPath.json", field + "skinConfig", "settings file"}},
        {"BadType",
         R"({"gameConfig": "settings/BadType"})",
         {"settings/BadType.json", "/playerVariables/discSpeed", "a number"}},
        {"BadSkin",
         R"({"skinConfig": "settings/BadSkin"})",
         {"settings/BadSkin.json", "/enemySkin", "Armored"}},
        {"Broken", R"({"gameConfig": "settings/Broken"})", {"settings/Broken.json"}},
        {"Outside",
         R"({"gameConfig": "../settings/GameConfig"})",
         {"scenes/Outside.json", field + "gameConfig"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scenes().LoadSceneFile(LevelScene(c.name, c.fields)), nullptr);
        // Copied right after the refused load, so that it is this case's error and not a later
        // one.
        const std::string message = scenes().lastError().Message();
        for (const std::string& piece : c.said)
            EXPECT_NE(message.find(piece), std::string::npos) << message << "\n  lacks: " << piece;
        // A frame is run first, so a scene change that was merely postponed would show up in the
        // handle.
        tw.Step();
        EXPECT_EQ(Active().handle(), handle) << "the level being played stays";
        EXPECT_NE(root->LevelContainer(Active()), nullptr);
    }
}

// Every level gets the game feel once: the shared feedback under its camera (or on an object of
// its own when it has none), unless the scene carries a feedback manager of its own.
TEST_F(LevelAssets, EveryLevelGetsTheSharedFeedbackOnceUnderItsCameraUnlessItCarriesItsOwn) {
    struct Case {
        const char* name;
        std::string objects;
        const char* parent; // the object the feedback manager sits on, or under
    };
    const std::vector<Case> cases = {
        {"NoCamera", "", "(level feedback)"},
        {"WithCamera", R"(, {"name": "Eye", "components": [{"type": "Camera"}]})", "Eye"},
        {"Own", R"(, {"name": "Mine", "components": [{"type": "FeedbackManager"}]})", "Mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = scenes().LoadSceneFile(LevelScene(c.name, "", c.objects));
        ASSERT_NE(scene, nullptr) << scenes().lastError().Message();
        tw.Step();
        std::vector<FeedbackManager*> managers = scene->FindObjectsOfType<FeedbackManager>(true);
        // Two managers could both answer the same event, so a scene with its own must not get the
        // shared one as well.
        ASSERT_EQ(managers.size(), 1u);
        Engine::Transform* t = &managers[0]->transform();
        // Climbs from the manager's own object towards the root. A matching name on the way stops
        // the loop, and running past the root leaves t null.
        while (t && t->gameObject().name() != c.parent)
            t = t->parent();
        EXPECT_NE(t, nullptr) << "on or under '" << c.parent << "'";
    }
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u) << Errors();
}

// The shared feedback answers the level's events: praise and a combo count for a disc that cut
// two, confetti at the win.
TEST_F(CompositionRoot, TheSharedFeedbackPraisesCombosAndThrowsConfettiAtTheWin) {
    Build();
    Scene* scene = LoadEncounters();
    ASSERT_NE(scene, nullptr);
    tw.Step(2);
    std::vector<std::string> messages, popups;
    // The handlers write into vectors on this test's stack, so the signals they listen for must be
    // fired before it returns.
    root->bus().Subscribe<GameMessageSignal>(
        this, std::function<void(const GameMessageSignal&)>(
                  [&](const GameMessageSignal& m) { messages.push_back(m.Message); }));
    root->bus().Subscribe<GamePopupSignal>(
        this, std::function<void(const GamePopupSignal&)>(
                  [&](const GamePopupSignal& p) { popups.push_back(p.Message); }));
    Vantor::Enemy* enemy = scene->FindObjectOfType<Vantor::Enemy>();
    ASSERT_NE(enemy, nullptr);
    // The hit is fired on the level's bus, and the feedback's answers are heard on root->bus().
    // The 2 is what turns into "Combo x2"; the weapon may be null here.
    root->LevelContainer(*scene)->Bus()->Fire(GameSignals::WeaponHitSignal{nullptr, enemy, 2, 0});
    ASSERT_EQ(messages.size(), 1u);
    FeedbackManager* feedback = scene->FindObjectOfType<FeedbackManager>();
    ASSERT_NE(feedback, nullptr);
    // Any entry of the list will do, so the check does not depend on which praise is chosen.
    EXPECT_NE(std::find(feedback->praises.begin(), feedback->praises.end(), messages[0]),
              feedback->praises.end());
    EXPECT_EQ(popups, std::vector<std::string>{"Combo x2"});

    ConfettiTag* confetti = scene->FindObjectOfType<ConfettiTag>();
    ASSERT_NE(confetti, nullptr);
    auto* particles = confetti->GetComponent<Engine::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    // Checked before the signal, so that the playing seen afterwards is known to come from it. No
    // step lies between Fire and the last check: the confetti must start within the call.
    EXPECT_FALSE(particles->isPlaying());
    root->bus().Fire(LevelCompleteSignal{});
    EXPECT_TRUE(particles->isPlaying());
}

// A level played from its own file (outside the build list) restarts from that file, and in the
// LoopMain mode its next level is that file again.
class ReloadFromFile : public FlowFixture, public ::testing::WithParamInterface<LoadType> {};

TEST_P(ReloadFromFile, ALevelSceneOutsideTheBuildListReloadsFromItsOwnFile) {
    Build(Options(GetParam()));
    ASSERT_NE(LoadLevelScene(tw.world(), kEncounters), nullptr) << scenes().lastError().Message();
    tw.Step();
    // Each reload: a new level (its manager and player), the same global services.
    auto again = [&](auto signal) {
        // Name and path stay the same across a reload, so the handle is what tells the new scene
        // from the old.
        const uint64_t before = Active().handle();
        // Handles, not pointers: a new object may well be made where the old one was.
        Engine::Ref<LevelManager> oldManager = Active().FindObjectOfType<LevelManager>();
        Engine::Ref<Vantor::Player> oldPlayer = Active().FindObjectOfType<Vantor::Player>();
        // Both handles must be alive at first, or finding them empty after the reload would prove
        // nothing.
        ASSERT_TRUE(oldManager && oldPlayer);
        // These three come from the global side and must outlive the reload, so plain pointers are
        // enough to check that they are the same objects.
        StorageManager* storageBefore = root->storageManager();
        GameManager* gameManager = root->global().TryResolve<GameManager>();
        LevelLoader* loader = root->global().TryResolve<LevelLoader>();
        // The change of scene is awaited over the following steps and not expected inside Fire.
        root->bus().Fire(signal);
        ASSERT_TRUE(StepUntilSceneChanges(before)) << scenes().lastError().Message();
        EXPECT_EQ(Active().name(), "encounters");
        EXPECT_EQ(Active().path(), kEncounters);
        Container* level = root->LevelContainer(Active());
        ASSERT_NE(level, nullptr);
        EXPECT_FALSE(oldManager) << "the old level went";
        EXPECT_FALSE(oldPlayer);
        // The level's services must be those of the new scene; a container left over from the old
        // one would give other objects or none.
        EXPECT_EQ(level->TryResolve<LevelManager>(), Active().FindObjectOfType<LevelManager>());
        EXPECT_EQ(level->TryResolve<Vantor::Player>(), Active().FindObjectOfType<Vantor::Player>());
        EXPECT_NE(level->TryResolve<AnalyticsManager>(), nullptr);
        EXPECT_EQ(level->TryResolve<StorageManager>(), storageBefore);
        EXPECT_EQ(level->TryResolve<GameManager>(), gameManager);
        EXPECT_EQ(level->TryResolve<LevelLoader>(), loader);
    };
    again(LevelLoadSameSignal{});
    // The next level is this same file in LoopMain only, so the other mode stops after the first
    // reload.
    if (GetParam() == LoadType::LoopMain) {
        // The stored level number must still rise by one, though the same file is played again.
        const int level = storage().CurrentLevel();
        again(LevelLoadNextSignal{});
        EXPECT_EQ(storage().CurrentLevel(), level + 1);
    }
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u) << Errors();
}

INSTANTIATE_TEST_SUITE_P(BothLoadModes, ReloadFromFile,
                         ::testing::Values(LoadType::SequenceThenRandom, LoadType::LoopMain),
                         [](const auto& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so each mode is spelled as one word.
                             return std::string(info.param == LoadType::LoopMain ? "LoopMain"
                                                                                 : "SequenceThenRandom");
                         });

// Many levels in one run: one level container at a time, and the global container's list of
// scenes and the global bus's subscribers as long after forty-eight loads as after six.
TEST_F(CompositionRoot, ManyLevelLoadsKeepTheContainersTheSceneListsAndTheSubscribersBounded) {
    Build();
    // Takes counts and not objects, so that two moments of the run can be compared after the
    // objects themselves have been replaced.
    auto measure = [&] {
        struct M {
            size_t globalScenes, containers, components, startSubscribers, completeSubscribers;
            bool operator==(const M&) const = default;
        };
        return M{root->global().sceneCount(), root->levelContainerCount(), tw.world().liveComponentCount(),
                 root->bus().SubscriberCount<LevelStartSignal>(),
                 root->bus().SubscriberCount<LevelCompleteSignal>()};
    };
    auto load = [&](int i) {
        // Levels of the build and a file outside it, with an extra scene added and dropped between.
        const uint64_t before = Active().handle();
        // The rounds go "1", "2", gates, "2", "1", gates and then repeat. Rounds 5 and 47 both
        // leave a remainder of 2 when divided by 3, so both measures are taken in the gates scene.
        if (i % 3 == 2)
            scenes().LoadSceneFileAsync("scenes/test/gates.json");
        else
            scenes().LoadSceneAsync(std::to_string(i % 2 + 1));
        ASSERT_TRUE(StepUntilSceneChanges(before)) << scenes().lastError().Message();
        // The interface scene is added on top and dropped again, since what it registers must be
        // given back as well. The steps after each call let the asynchronous work finish.
        scenes().LoadSceneAsync("UI", Engine::LoadSceneMode::Additive);
        tw.Step(2);
        scenes().UnloadSceneAsync("UI");
        tw.Step(2);
    };
    // Both measures after the same scene, the same number of frames into it.
    for (int i = 0; i < 6; ++i)
        load(i);
    // Taken after six rounds and not at the start, so whatever is created once and then kept is
    // already counted.
    const auto early = measure();
    for (int i = 6; i < 48; ++i)
        load(i);
    const auto late = measure();
    EXPECT_EQ(late.globalScenes, early.globalScenes);
    // Equal counts alone would also pass if the first six loads had left scenes behind and the
    // later ones none, hence the upper limit.
    EXPECT_LE(late.globalScenes, 1u) << "the scene that survives every load; the rest have gone";
    EXPECT_EQ(late.containers, 1u);
    // One component left over per load would make 48 - 6 = 42 more here.
    EXPECT_EQ(late.components, early.components);
    EXPECT_EQ(late.startSubscribers, early.startSubscribers);
    EXPECT_EQ(late.completeSubscribers, early.completeSubscribers);
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u) << Errors();
}

// An interface scene of its own gets a container of its own, whose UIUtils is that scene's.
TEST_F(CompositionRoot, AnInterfaceSceneGetsItsOwnContainerWithItsUIUtils) {
    Build();
    std::filesystem::create_directories(content.File("scenes"));
    std::ofstream(content.File("build.json")) << R"({"scenes": ["scenes/Hud.json", "scenes/Plain.json"]})";
    std::ofstream(content.File("scenes/Hud.json"))
        << R"({"objects": [{"name": "Canvas", "components": [{"type": "UIUtils"}]}]})";
    std::ofstream(content.File("scenes/Plain.json")) << R"({"objects": [{"name": "Camera"}]})";
    tw.world().GetSubsystem<Engine::ContentCache>().SetRoot(content.path());
    // The list in memory was read before the folder was switched, so it has to be read again
    // before Hud and Plain can be loaded by name.
    scenes().ReloadBuildList();

    Scene* plain = scenes().LoadScene("Plain");
    ASSERT_NE(plain, nullptr);
    // "Camera" is just an object's name in this scene. It holds no UIUtils, so no interface
    // container is made for it.
    EXPECT_EQ(root->InterfaceContainer(*plain), nullptr);
    // Loaded additively, so Plain stays and the hud can later be unloaded while another scene
    // remains.
    Scene* hud = scenes().LoadScene("Hud", Engine::LoadSceneMode::Additive);
    ASSERT_NE(hud, nullptr) << scenes().lastError().Message();
    Container* ui = root->InterfaceContainer(*hud);
    ASSERT_NE(ui, nullptr);
    // This scene has UIUtils but no LevelManager, and must not be taken for a level.
    EXPECT_EQ(root->LevelContainer(*hud), nullptr);
    EXPECT_EQ(ui->parent(), &root->global());
    EXPECT_EQ(ui->TryResolve<UIUtils>(), hud->FindObjectOfType<UIUtils>());
    EXPECT_EQ(ui->TryResolve<StorageManager>(), root->storageManager());
    // The unload is carried out by the step that follows; hud and ui must not be used after it.
    scenes().UnloadSceneAsync(*hud);
    tw.Step();
    EXPECT_EQ(root->levelContainerCount(), 0u) << "it went with its scene";
}

} // namespace
} // namespace FlowTest
