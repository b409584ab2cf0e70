// A level played through the real flow with its interface canvas, drawn through real GL at phone
// size: the pre-game screen, the HUD with a combo callout, the win screen counting its score, the
// doubling video watched through the advert stand-in, and the next level loaded with the currency
// raised by twice the score. Also the lose screen and the settings screen. With
// DISCRAIL_SCREEN_DIR set, each picture is written there as a PNG to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemyShooter.h"
#include "game/enemies/Victim.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelScenePlay.h"
#include "game/flow/Signals.h"
#include "game/items/GiftBoxUI.h"
#include "game/persistence/StorageManager.h"
#include "game/player/PathFollower.h"
#include "game/player/Player.h"
#include "game/scoring/EndScreens.h"
#include "game/scoring/FinalScoreUI.h"
#include "game/services/RewardedVideoButtonsUI.h"
#include "game/ui/GameUI.h"
#include "game/ui/LevelWidgets.h"
#include "game/ui/PreGameUI.h"
#include "game/ui/SettingsViewUI.h"
#include "game/weapon/KnifeSliceableAsync.h"
#include "game/weapon/WeaponShooter.h"
#include "support/HiddenWindow.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Korvel;
using S = GameSignals;

constexpr float kStep = 1.0f / 45.0f;

class LevelScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!s_window) s_window = ::Test::OpenHiddenWindow(540, 960, s_error);
    }

    void SetUp() override {
        ASSERT_TRUE(s_window) << "no offscreen GL context: " << s_error;
        DataFolder::Set(_dir.path());
        _tw = std::make_unique<::Test::TestWorld>(kStep);
        world().GetSubsystem<RenderSystem>().SetDevice(&s_window->device());
    }
    void TearDown() override {
        if (_root) _root->bus().UnsubscribeAll(this);
        _tw.reset();
    }

    World& world() { return _tw->world(); }
    SceneManager& scenes() { return world().GetSubsystem<SceneManager>(); }

    // The global part, the advert stand-in with a video ready, then level `scene` (a build-list
    // name, or a scene file).
    void Start(const std::string& scene, GameRootOptions options = {}) {
        auto& ads = world().GetSubsystem<Sdk::LocalAdMediationSdk>();
        _root = &world().GetSubsystem<GameRoot>();
        _root->BuildGlobal(options);
        Sdk::LocalAdSettings s = ads.settings();
        s.fillRate = 1;
        s.loadDelay = 0.1f;
        s.rewardedSeconds = 1;
        ads.Configure(s);
        world().GetSubsystem<Sdk::LocalPublisherSdk>().Init();
        ASSERT_NE(LoadLevelScene(world(), scene), nullptr) << scenes().lastError().Message();
        Frames(3);
    }

    // Frames between pictures are not drawn: the software GL of a test machine would spend most of
    // the run on them.
    void Frames(int n) {
        world().GetSubsystem<RenderSystem>().enabled = false;
        for (int i = 0; i < n; ++i)
            world().Step(kStep);
        world().GetSubsystem<RenderSystem>().enabled = true;
    }
    void Seconds(float s) { Frames(static_cast<int>(s / kStep + 0.5f)); }
    template <typename P>
    bool Until(P&& p, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds / kStep); ++i) {
            if (p()) return true;
            Frames(1);
        }
        return p();
    }

    // The frame now on screen, written out when asked for.
    Image Shot(const std::string& name) {
        s_window->BeginFrame();
        world().Step(kStep);
        Image img = s_window->device().ReadPixels();
        if (const char* dir = std::getenv("DISCRAIL_SCREEN_DIR"))
            WritePng(std::string(dir) + "/" + name + ".png", img);
        return img;
    }

    void TapAt(const Transform& t) {
        Vector3 p = t.position();
        Input::SimulateTap({p.x, p.y});
        Frames(2);
    }

    template <typename T>
    T* Find() {
        return scenes().GetActiveScene().FindObjectOfType<T>(true);
    }
    SignalBus& levelBus() { return *_root->LevelContainer(scenes().GetActiveScene())->Bus(); }
    StorageManager& storage() { return *_root->storageManager(); }

    // Kills as the disc side reports them: one disc through two enemies, the second perfect.
    void TwoKillCombo() {
        SignalBus& bus = levelBus();
        bus.Fire(S::WeaponShootSignal{});
        bus.Fire(S::WeaponHitSignal{nullptr, nullptr, 1, 1});
        bus.Fire(S::EnemyKilledSignal{});
        bus.Fire(S::EnemySlicedPerfectSignal{});
        bus.Fire(S::WeaponHitSignal{nullptr, nullptr, 2, 1});
        bus.Fire(S::EnemyKilledSignal{});
        GamePopupSignal combo;
        // Where an enemy would stand, a few metres ahead of the camera.
        Transform& eye = Camera::main()->transform();
        combo.WorldPosition = eye.position() + eye.forward() * 7.0f;
        combo.Message = "COMBO x2";
        combo.TextColor = {1, 0.85f, 0.2f, 1};
        combo.PopupAnimation = PopupAnimation::MoveUpAndFade;
        bus.Fire(combo);
        bus.Fire(GameMessageSignal{"Awesome!", {1, 0.85f, 0.2f, 1}}); // the praise of a combo
    }

    static inline std::unique_ptr<GameWindow> s_window;
    static inline std::string s_error;
    ::Test::TempDir _dir;
    std::unique_ptr<::Test::TestWorld> _tw;
    GameRoot* _root = nullptr;
};

// Played on the test track, whose empty encounters let the ride go to its end on its own; it is
// the first level to the flow, so the next one is level "2".
TEST_F(LevelScreens, AWonLevelPaysItsScoreTheVideoDoublesItAndTheNextLevelLoads) {
    Start("scenes/test/track.json");
    auto* pre = Find<PreGameUI>();
    ASSERT_NE(pre, nullptr) << "the level copies its interface canvas in at start";
    EXPECT_EQ(pre->levelText->text, "LEVEL 1");
    EXPECT_TRUE(pre->view->isVisible());
    ASSERT_NE(Find<PreGameExtendedUI>(), nullptr);
    EXPECT_FALSE(Find<PreGameExtendedUI>()->shopNotificationImg->enabled()) << "no coins, no badge";
    Seconds(0.5f);
    Shot("pregame");

    // The first tap away from the interface starts the level.
    Input::SimulateTap({270, 480});
    Frames(2);
    EXPECT_FALSE(pre->view->isVisible());
    auto* hud = Find<GameUI>();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->gameView->isVisible());
    Seconds(1.0f);
    TwoKillCombo();
    const int score = storage().CurrentScore();
    ASSERT_GT(score, 0) << "the shipped kill scores pay";
    Seconds(0.3f);
    EXPECT_EQ(hud->Score(), score);
    auto* status = Find<CountdownUI>();
    ASSERT_NE(status, nullptr) << "the HUD has its status line";
    EXPECT_TRUE(status->statusView->isVisible());
    EXPECT_EQ(status->statusText->text, "Awesome!");
    Shot("hud_combo");
    Seconds(2.5f);
    EXPECT_FALSE(status->statusView->isVisible()) << "the line goes two seconds after its message";

    bool won = false;
    _root->bus().Subscribe<LevelCompleteSignal>(this, [&](const LevelCompleteSignal&) { won = true; });
    ASSERT_TRUE(Until([&] { return won; }, 90)) << "the ride reaches the end of the track";
    EXPECT_EQ(storage().Currency(), score) << "the win pays the score once";
    auto* win = Find<WinUI>();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(Until([&] { return win->finalScoreUI()->CurrentScore() == score; }, 4));
    EXPECT_EQ(win->levelText->text, "LEVEL 1 COMPLETE");
    Seconds(0.3f);
    Shot("win");

    // Watch the doubling video through the stand-in, tapping the claim button where it is drawn.
    auto& ads = world().GetSubsystem<Sdk::LocalAdMediationSdk>();
    RewardedVideoButtonsUI* offer = win->rewardedVideoButtonsUI.get();
    ASSERT_TRUE(offer->claimButton->interactable) << "a video is ready";
    TapAt(offer->claimButton->transform());
    ASSERT_EQ(ads.showingFormat(), Sdk::AdFormat::Rewarded);
    Seconds(1.2f);
    ads.CloseShowingAd();
    // A gift skin is still to be won: the gift box comes between, and its skip goes on.
    const uint64_t level1 = scenes().GetActiveScene().handle();
    auto* gift = Find<Korvel::Items::GiftBoxUI>();
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(Until([&] { return gift->view->isVisible(); }, 10));
    UI::Button* skip = gift->rewardedVideoButtonsBoostUI->cancelButton.get();
    ASSERT_TRUE(Until([&] { return skip->gameObject().activeInHierarchy(); }, 5));
    Seconds(0.2f);
    EXPECT_EQ(scenes().GetActiveScene().handle(), level1);
    TapAt(skip->transform());
    ASSERT_TRUE(Until([&] { return scenes().GetActiveScene().handle() != level1; }, 10));
    EXPECT_EQ(scenes().GetActiveScene().name(), "2");
    EXPECT_EQ(storage().CurrentLevel(), 2);
    EXPECT_EQ(storage().Currency(), 2 * score) << "the score, and once more for the video";
    Frames(5);
    EXPECT_EQ(storage().CurrentScore(), 0) << "the next level starts from nothing";
}

// Coins along the track: the rider's sensor takes each one it rides through, and the counter
// credits each once, when its icon lands; a coin beside the way stays.
// On the test track, whose empty encounters let the ride go on without a fight.
TEST_F(LevelScreens, TheRiderPicksUpTheCoinsOnItsWayAndEachPaysOneCoin) {
    Start("scenes/test/track.json");
    GameObject* prefab = Resources::Load<GameObject>(world(), "prefabs/pickups/Coin", nullptr);
    ASSERT_NE(prefab, nullptr);
    auto* rider = Find<Vantor::PathFollower>();
    ASSERT_NE(rider, nullptr);
    const Vector3 start = rider->transform().position(), ahead = rider->transform().forward();
    std::vector<Ref<GameObject>> coins;
    for (int i = 0; i < 5; ++i)
        coins.emplace_back(world().Instantiate(*prefab,
                                               start + ahead * (6.0f + 2.0f * i) + Vector3(0, 0.5f, 0),
                                               prefab->transform().rotation()));
    Ref<GameObject> aside(world().Instantiate(*prefab, start + ahead * 8.0f + Vector3(4, 0.5f, 0),
                                              prefab->transform().rotation()));
    Input::SimulateTap({270, 480});
    Frames(2);
    ASSERT_TRUE(Until([&] { return !coins[2]; }, 20)) << "the ride reaches the coins";
    Seconds(0.2f);
    Shot("coin_pickup");
    ASSERT_TRUE(Until([&] { return !coins.back(); }, 5)) << "the ride reaches the last coin";
    Seconds(1.5f); // the icons land
    for (auto& c : coins)
        EXPECT_FALSE(c) << "every coin on the way is taken";
    EXPECT_TRUE(aside) << "a coin beside the way stays";
    EXPECT_EQ(storage().Currency(), 5) << "one coin each, credited once";
}

// The SKINS button's badge pulses on the pre-game screen while the coins buy a skin, and is away
// while they do not.
TEST_F(LevelScreens, TheShopBadgeShowsOnThePreGameScreenWhileTheCoinsBuyASkin) {
    Prefs::SetInt("CURRENCYKEY", 5000);
    Start("1");
    auto* badge = Find<PreGameExtendedUI>();
    ASSERT_NE(badge, nullptr) << "the shop's pre-game entry carries the badge";
    ASSERT_NE(badge->shopNotificationImg, nullptr);
    EXPECT_TRUE(badge->shopNotificationImg->enabled());
    Seconds(0.3f);
    EXPECT_NE(badge->shopNotificationImg->transform().localScale().x, 1.0f) << "it pulses";
    Shot("pregame_badge");
}

TEST_F(LevelScreens, TheLoseScreenAndTheSettingsScreen) {
    GameRootOptions options;
    GeneralSettings general;
    general.levelSettings.instantRestart = false;
    options.generalSettings = general;
    Start("1", options);

    // Settings from the pre-game screen's button, and back.
    auto* settings = Find<SettingsViewUI>();
    ASSERT_NE(settings, nullptr);
    Seconds(0.3f);
    TapAt(settings->settingsButton->transform());
    EXPECT_TRUE(settings->settingsView->isVisible());
    Seconds(0.5f);
    Shot("settings");
    TapAt(settings->backButton->transform());
    EXPECT_FALSE(settings->settingsView->isVisible());
    EXPECT_TRUE(storage().GameSettingsAvailable());

    Input::SimulateTap({270, 480});
    Frames(2);
    Seconds(1.0f);
    _root->bus().Fire(LevelFailSignal{});
    auto* lose = Find<LoseUI>();
    ASSERT_NE(lose, nullptr);
    Seconds(2.0f);
    ASSERT_TRUE(lose->view->isVisible());
    EXPECT_EQ(lose->levelCompleteText->text, "LEVEL 1 FAIL");
    Seconds(2.2f); // the skip button shows after its delay
    Shot("lose");
    ASSERT_TRUE(lose->rewardedVideoButtonsUI->cancelButton->gameObject().activeInHierarchy());
    const uint64_t before = scenes().GetActiveScene().handle();
    TapAt(lose->rewardedVideoButtonsUI->cancelButton->transform());
    ASSERT_TRUE(Until([&] { return scenes().GetActiveScene().handle() != before; }, 10));
    EXPECT_EQ(scenes().GetActiveScene().name(), "1") << "retry loads the same level";
}

TEST_F(LevelScreens, TheHudsRestartButtonLoadsTheLevelAgainAndBringsTheInterfaceSceneBack) {
    Start("1");
    Input::SimulateTap({270, 480});
    Frames(2);
    auto* restart = Find<RestartButton>();
    ASSERT_NE(restart, nullptr);
    Seconds(0.5f);
    const uint64_t before = scenes().GetActiveScene().handle();
    TapAt(restart->transform());
    ASSERT_TRUE(Until([&] { return scenes().GetActiveScene().handle() != before; }, 5));
    EXPECT_EQ(scenes().GetActiveScene().name(), "1");
    Frames(3);
    EXPECT_NE(scenes().GetSceneByName("UI"), nullptr);
    EXPECT_EQ(Find<PreGameUI>()->levelText->text, "LEVEL 1") << "the level waits for its start again";
}

// The encounter level won the way a player wins it: taps at the enemies throw discs that cut or
// knock them down (shooters first), shots in flight are tapped at too, and the ride goes on to
// the end. The score comes from the real kill signals; the doubling video is watched through the
// advert stand-in and the next level loads with the currency raised by twice the score and the
// coins taken on the way. Headless, as a phone's frame would run it, with no pictures.
// Played on level 2, whose runners a player's taps always beat.
TEST(EncounterWin, TheEncounterLevelWonThroughTapsPaysItsScoreTwiceWithTheVideo) {
    TempDir data;
    DataFolder::Set(data.path());
    World world;
    auto& root = world.GetSubsystem<GameRoot>();
    root.BuildGlobal();
    auto& ads = world.GetSubsystem<Sdk::LocalAdMediationSdk>();
    Sdk::LocalAdSettings settings = ads.settings();
    settings.fillRate = 1;
    settings.loadDelay = 0.1f;
    settings.rewardedSeconds = 1;
    ads.Configure(settings);
    world.GetSubsystem<Sdk::LocalPublisherSdk>().Init();
    auto& scenes = world.GetSubsystem<SceneManager>();
    ASSERT_NE(LoadLevelScene(world, "2"), nullptr) << scenes.lastError().Message();
    // The cut runs on a worker: each frame leaves it a little real time.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            world.Step(kStep);
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
    };
    frames(2);
    StorageManager& storage = *root.storageManager();
    bool won = false, failed = false;
    root.bus().Subscribe<LevelCompleteSignal>(&data, [&](const LevelCompleteSignal&) { won = true; });
    root.bus().Subscribe<LevelFailSignal>(&data, [&](const LevelFailSignal&) { failed = true; });
    const int total = storage.TotalEntities();
    ASSERT_GT(total, 0) << "the tracker counted the level's enemies at its start";
    Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.5f});
    frames(2);

    auto tapAt = [&](const Vector3& point) {
        Vector3 p = Camera::main()->WorldToScreenPoint(point);
        if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > Screen::width() || p.y > Screen::height()) return false;
        Input::SimulateTap({p.x, p.y});
        return true;
    };
    // A player aims at the upper body (a hoverer's saucer, solid below it, would drop the disc),
    // at another part after each throw, and leads a moving enemy by how far it goes while the
    // disc is on its way. Where the led point has only sky behind it, a tap there would throw
    // nothing: the player banks the disc off the floor below it instead.
    auto partsOf = [](Vantor::Enemy& enemy) {
        auto parts = enemy.gameObject().GetComponentsInChildren<Vantor::KnifeSliceableAsync>();
        std::sort(parts.begin(), parts.end(),
                  [](auto* a, auto* b) { return a->transform().position().y > b->transform().position().y; });
        if (parts.size() > 3) parts.resize(3);
        return parts;
    };
    constexpr LayerMask kClickable = (1 << 0) | (1 << 9) | (1 << 10);
    auto rayFinds = [](const Vector3& point) {
        Ray ray = Camera::main()->ScreenPointToRay(Camera::main()->WorldToScreenPoint(point));
        RaycastHit hit;
        return Physics::Raycast(ray, hit, 1000.0f, kClickable);
    };
    // Nor does a player throw along a line that passes a hostage, before the target or past it.
    auto clearOfHostages = [&](const Vector3& from, const Vector3& point) {
        Vector3 along = point - from;
        float length = Math::Magnitude(along);
        if (length < 1e-3f) return true;
        along /= length;
        for (Vantor::Victim* v : scenes.GetActiveScene().FindObjectsOfType<Vantor::Victim>())
            for (auto* part : v->gameObject().GetComponentsInChildren<Vantor::KnifeSliceableAsync>()) {
                Vector3 to = part->transform().position() - from;
                float t = std::clamp(glm::dot(to, along), 0.0f, 2 * length);
                if (Math::Magnitude(to - along * t) < 0.7f) return false;
            }
        return true;
    };
    struct Target {
        const void* who;
        Vector3 root, aim;
    };
    auto throwAt = [&](const Target& t, std::map<const void*, Vector3>& lastSeen) {
        Vector3 velocity(0);
        if (auto was = lastSeen.find(t.who); was != lastSeen.end()) velocity = (t.root - was->second) / kStep;
        velocity.y = 0; // a hoverer's bob turns back within the flight; its drift does not
        auto* holder = scenes.GetActiveScene().FindObjectOfType<Vantor::WeaponHolder>();
        const Vector3 hand = holder ? holder->transform().position() : Camera::main()->transform().position();
        auto lead = [&](float path) {
            return t.aim + velocity * (path / 20.0f + 0.2f);
        }; // disc speed, throw delay
        Vector3 led = lead(Math::Magnitude(lead(Math::Magnitude(t.aim - hand)) - hand));
        if (rayFinds(led)) return clearOfHostages(hand, led) && tapAt(led);
        RaycastHit floor;
        if (!Physics::Raycast(led, Vector3(0, -1, 0), floor, 50.0f, 1 << 10)) return false;
        // The disc's centre turns at its radius above the floor: aim at the mirror image of the led
        // point in that plane, at the floor point on the way there.
        const float turn = floor.point.y + 0.14f;
        Vector3 at = led, bounce{0}, aimAt{0};
        for (int i = 0; i < 3; ++i) {
            Vector3 mirror(at.x, 2 * turn - at.y, at.z);
            bounce = hand + (mirror - hand) * ((turn - hand.y) / (mirror.y - hand.y));
            aimAt = hand + (bounce - hand) * ((floor.point.y - hand.y) / (bounce.y - hand.y));
            at = lead(Math::Magnitude(mirror - hand));
        }
        return clearOfHostages(hand, bounce) && clearOfHostages(bounce, at) && tapAt(aimAt);
    };
    std::map<const void*, Vector3> lastSeen;
    int sinceTap = 0, taps = 0;
    for (int f = 0; f < 45 * 150 && !won && !failed; ++f) {
        frames(1);
        // Most urgent first: shots on their way, then shooters, then the rest.
        std::vector<Target> targets;
        for (Vantor::EnemyShootable* shot :
             scenes.GetActiveScene().FindObjectsOfType<Vantor::EnemyShootable>())
            if (shot->IsActive())
                targets.push_back({shot, shot->transform().position(), shot->transform().position()});
        for (int pass = 0; pass < 2; ++pass)
            for (Vantor::EnemiesTrigger* e :
                 scenes.GetActiveScene().FindObjectsOfType<Vantor::EnemiesTrigger>()) {
                if (!e->IsActive()) continue;
                for (auto& ref : e->Enemies()) {
                    Vantor::Enemy* enemy = ref.get();
                    if (!enemy || enemy->IsDead()) continue;
                    if ((pass == 0) != (dynamic_cast<Vantor::EnemyShooter*>(enemy) != nullptr)) continue;
                    auto parts = partsOf(*enemy);
                    if (parts.empty()) continue;
                    targets.push_back(
                        {enemy, enemy->transform().position(),
                         parts[static_cast<size_t>(taps) % parts.size()]->transform().position()});
                }
            }
        std::map<const void*, Vector3> seen;
        for (const Target& t : targets)
            seen[t.who] = t.root;
        // The most urgent target that can be thrown at without endangering a hostage.
        if (++sinceTap >= 15)
            for (const Target& t : targets) {
                if (throwAt(t, lastSeen)) {
                    sinceTap = 0;
                    ++taps;
                    break;
                }
            }
        lastSeen = std::move(seen);
    }
    root.bus().UnsubscribeAll(&data);
    ASSERT_FALSE(failed) << "the player lost the level";
    ASSERT_TRUE(won) << "the ride reaches the end of the track";
    const int score = storage.CurrentScore();
    EXPECT_GE(score, total * 10) << "every enemy was worth its kill score at least";
    // The coins on the rail the rider took on its way are paid as they are taken.
    auto* sensor = scenes.GetActiveScene().FindObjectOfType<Vantor::PlayerSensor>(true);
    ASSERT_NE(sensor, nullptr);
    const int coins = sensor->Collected();
    EXPECT_GT(coins, 0) << "level 2 lays coins along its rail";
    EXPECT_EQ(storage.CurrentEntity(), total) << "every enemy counted";
    auto* win = scenes.GetActiveScene().FindObjectOfType<WinUI>(true);
    ASSERT_NE(win, nullptr);
    for (int i = 0; i < 45 * 4 && win->finalScoreUI()->CurrentScore() != score; ++i)
        frames(1);
    EXPECT_EQ(win->finalScoreUI()->CurrentScore(), score);
    frames(20); // the kill count takes twice as long as the score
    EXPECT_EQ(win->finalScoreUI()->EntityScore(), total);

    RewardedVideoButtonsUI* offer = win->rewardedVideoButtonsUI.get();
    ASSERT_TRUE(offer->claimButton->interactable) << "a video is ready";
    Vector3 claim = offer->claimButton->transform().position();
    Input::SimulateTap({claim.x, claim.y});
    frames(5);
    ASSERT_EQ(ads.showingFormat(), Sdk::AdFormat::Rewarded);
    // The video runs its length, then the player closes it.
    for (int i = 0; i < 45 * 3 && ads.showingFormat(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ads.CloseShowingAd();
    const uint64_t played = scenes.GetActiveScene().handle();
    // A gift skin is still to be won on a fresh install: the gift box comes between, and its skip
    // goes on.
    auto* gift = scenes.GetActiveScene().FindObjectOfType<Korvel::Items::GiftBoxUI>(true);
    ASSERT_NE(gift, nullptr);
    for (int i = 0; i < 45 * 10 && !gift->view->isVisible(); ++i)
        frames(1);
    UI::Button* skip = gift->rewardedVideoButtonsBoostUI->cancelButton.get();
    for (int i = 0; i < 45 * 5 && !skip->gameObject().activeInHierarchy(); ++i)
        frames(1);
    frames(10);
    Vector3 at = skip->transform().position();
    Input::SimulateTap({at.x, at.y});
    for (int i = 0; i < 45 * 10 && scenes.GetActiveScene().handle() == played; ++i)
        frames(1);
    EXPECT_NE(scenes.GetActiveScene().handle(), played);
    EXPECT_EQ(storage.CurrentLevel(), 2) << "on to the next level";
    EXPECT_EQ(storage.Currency(), 2 * score + coins);
}

} // namespace
