// A player's road to new skins through the real game: levels won one after another (kills as the
// disc side reports them), each win paying its score and passing the gift box, whose boost video is
// watched through the advert stand-in. Once the coins afford it, the shop is opened from the
// pre-game screen, a random hand is bought through taps and the level's hand wears it; the starting
// disc is tapped back on and off. The gift box fills over the won levels, its claim video is
// watched, and the claimed hand is on the next level's hand and selectable in the shop.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/SceneManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/sdk/ReviewService.h"
#include "game/flow/GameRoot.h"
#include "game/flow/Signals.h"
#include "game/items/GiftBoxUI.h"
#include "game/items/ItemGameobjectActivator.h"
#include "game/items/ItemsStorage.h"
#include "game/items/ShopViewUI.h"
#include "game/persistence/StorageManager.h"
#include "game/scoring/EndScreens.h"
#include "game/scoring/FinalScoreUI.h"
#include "game/services/RewardedVideoButtonsUI.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Korvel;
using namespace Korvel::Items;
using S = GameSignals;

constexpr float kStep = 1.0f / 45.0f;

class SkinsJourney : public ::testing::Test {
protected:
    void SetUp() override {
        DataFolder::Set(_dir.path());
        _tw = std::make_unique<::Test::TestWorld>(kStep);
        auto& ads = world().GetSubsystem<Sdk::LocalAdMediationSdk>();
        _root = &world().GetSubsystem<GameRoot>();
        _root->BuildGlobal();
        Sdk::LocalAdSettings s = ads.settings();
        s.fillRate = 1;
        s.loadDelay = 0.1f;
        s.rewardedSeconds = 1;
        s.interstitialSeconds = 1;
        ads.Configure(s);
        world().GetSubsystem<Sdk::LocalPublisherSdk>().Init();
        // The rating prompt of the third win is not this test's business: its request fails.
        Sdk::LocalReviewSettings review;
        review.failRequest = true;
        world().GetSubsystem<Sdk::LocalReviewService>().Configure(review);
        ASSERT_TRUE(scenes().LoadScene("1"));
        Seconds(0.2f);
    }
    void TearDown() override {
        _tw.reset();
        KeyValueStore::CloseDefault();
        Prefs::Close();
    }

    World& world() { return _tw->world(); }
    SceneManager& scenes() { return world().GetSubsystem<SceneManager>(); }
    StorageManager& progress() { return *_root->storageManager(); }
    ItemsStorage& items() { return *_root->global().Resolve<ItemsStorage>(); }
    void Seconds(float s) { _tw->Step(static_cast<int>(s / kStep + 0.5f)); }
    template <typename P>
    bool Until(P&& p, float maxSeconds) {
        return _tw->StepUntil(std::forward<P>(p), static_cast<int>(maxSeconds / kStep));
    }
    template <typename T>
    T* Find() {
        return scenes().GetActiveScene().FindObjectOfType<T>(false);
    }
    void TapAt(const Transform& t) {
        Vector3 p = t.position();
        Input::SimulateTap({p.x, p.y});
        _tw->Step(2);
    }
    // Watches the video a set offers and closes it once it has paid.
    void Watch(RewardedVideoButtonsUI& set) {
        auto& ads = world().GetSubsystem<Sdk::LocalAdMediationSdk>();
        ASSERT_TRUE(Until([&] { return set.claimButton->interactable; }, 5)) << "a video is ready";
        TapAt(set.claimButton->transform());
        ASSERT_EQ(ads.showingFormat(), Sdk::AdFormat::Rewarded);
        Seconds(1.2f);
        ads.CloseShowingAd();
        _tw->Step(2);
    }
    // The variant of `type` on the level's objects that wear it.
    int Worn(int type) {
        for (auto* a : scenes().GetActiveScene().FindObjectsOfType<ItemGameobjectActivator>(false))
            if (a->itemType->typeId == type)
                for (auto* v : a->GetComponentsInChildren<ItemGameobject>(true))
                    if (v->item->TypeId() == type && v->gameObject().activeInHierarchy()) return v->ItemId();
        return -1;
    }

    // One level played to its win: a tap starts it, kills earn `kills` worth of score, the ride
    // ends, the win screen pays (its doubling skipped), and the gift box comes up.
    GiftBoxUI* WinLevel(int kills) {
        const uint64_t level = scenes().GetActiveScene().handle();
        Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.62f});
        _tw->Step(3);
        SignalBus& bus = *_root->LevelContainer(scenes().GetActiveScene())->Bus();
        for (int i = 0; i < kills; ++i) {
            bus.Fire(S::WeaponShootSignal{});
            bus.Fire(S::WeaponHitSignal{nullptr, nullptr, 1, 0});
            bus.Fire(S::EnemyKilledSignal{});
        }
        bool won = false;
        _root->bus().Subscribe<LevelCompleteSignal>(
            this, std::function<void(const LevelCompleteSignal&)>([&won](const auto&) { won = true; }));
        EXPECT_TRUE(Until([&] { return won; }, 40)) << "the ride reaches the end";

        _root->bus().UnsubscribeAll(this);
        auto* win = Find<WinUI>();
        EXPECT_TRUE(win);
        if (!win) return nullptr;
        RewardedVideoButtonsUI* offer = win->rewardedVideoButtonsUI.get();
        EXPECT_TRUE(Until([&] { return offer->cancelButton->gameObject().activeInHierarchy(); }, 8));
        Seconds(0.3f);
        TapAt(offer->cancelButton->transform());
        auto* box = Find<GiftBoxUI>();
        EXPECT_TRUE(box && Until([&] { return box->view->isVisible(); }, 8)) << "a gift skin is due";
        EXPECT_EQ(scenes().GetActiveScene().handle(), level);
        return box;
    }
    // The next level, past the interstitial the publisher may show on the way.
    void AwaitNextLevel(uint64_t from) {
        ASSERT_TRUE(Until([&] { return scenes().GetActiveScene().handle() != from; }, 15));
        Seconds(0.5f);
        auto& ads = world().GetSubsystem<Sdk::LocalAdMediationSdk>();
        if (ads.showingFormat() == Sdk::AdFormat::Interstitial) {
            Seconds(1.2f);
            ads.CloseShowingAd();
            Seconds(0.3f);
        }
    }

    ::Test::TempDir _dir;
    std::unique_ptr<::Test::TestWorld> _tw;
    GameRoot* _root = nullptr;
};

TEST_F(SkinsJourney, CoinsFromWonLevelsBuyAHandAndTheGiftBoxAwardsAnother) {
    ASSERT_EQ(Worn(0), 0);
    int visits = 0;
    // Win until the coins buy the first hand; every win passes the gift box, boosted.
    auto* firstShop = Find<ShopViewUI>();
    ASSERT_TRUE(firstShop);
    const int price =
        firstShop->tabButtonsParentUI->shopBodyUI->randomBuyButtons[0]->itemCostOverride->GetCost(0);
    ASSERT_GT(price, 0);
    while (progress().Currency() < price) {
        ASSERT_LT(visits, 3) << "three wins pay for the first skin";
        const uint64_t level = scenes().GetActiveScene().handle();
        GiftBoxUI* box = WinLevel(8);
        ASSERT_TRUE(box);
        ++visits;
        Watch(*box->rewardedVideoButtonsBoostUI);
        AwaitNextLevel(level);
    }
    EXPECT_NEAR(progress().GiftProgress(), 0.3f * visits, 1e-4f);

    // The shop, from the new level's pre-game screen.
    auto* shop = Find<ShopViewUI>();
    ASSERT_TRUE(shop);
    TapAt(shop->shopButton->transform());
    Seconds(0.4f);
    ASSERT_TRUE(shop->shopView->isVisible());
    ItemLoaderUI* hands = shop->tabButtonsParentUI->shopBodyUI->ActiveItemLoader();
    BuyButton* buy = shop->tabButtonsParentUI->shopBodyUI->randomBuyButtons[0].get();
    ASSERT_TRUE(buy->BuyButtonInteraction());
    const int coins = progress().Currency();
    TapAt(buy->buyButton->transform());
    ASSERT_TRUE(Until([&] { return !hands->rouletteRunning(); }, 8));
    _tw->Step(2);
    EXPECT_EQ(progress().Currency(), coins - price);
    const int bought = items().GetActiveItem(0);
    ASSERT_GT(bought, 0);
    EXPECT_EQ(Worn(0), bought) << "the hand wears the bought skin at once";

    // Back to the starting hand, and to the new one again, by tapping their slots.
    TapAt(hands->itemViewerUis[0]->transform());
    EXPECT_EQ(Worn(0), 0);
    TapAt(hands->itemViewerUis[size_t(bought)]->transform());
    EXPECT_EQ(Worn(0), bought);
    TapAt(shop->backButton->transform());
    Seconds(0.4f);

    // Win on until the bar is full: that visit unlocks the first gift hand into the box.
    GiftBoxUI* box = nullptr;
    for (;;) {
        ASSERT_LT(visits, 6);
        box = WinLevel(1);
        ASSERT_TRUE(box);
        ++visits;
        if (box->rewardedVideoButtonsClaimUI->gameObject().activeSelf()) break;
        const uint64_t level = scenes().GetActiveScene().handle();
        Watch(*box->rewardedVideoButtonsBoostUI);
        AwaitNextLevel(level);
    }
    Seconds(1.3f);
    EXPECT_TRUE(box->giftBoxAnimation->giftBoxParent->activeSelf()) << "the closed box waits";
    ItemData gift = items().GetItemDatas(0)[9];
    EXPECT_FALSE(gift.itemLocked);
    EXPECT_FALSE(gift.itemClaimed);
    const uint64_t level = scenes().GetActiveScene().handle();
    Watch(*box->rewardedVideoButtonsClaimUI);
    EXPECT_TRUE(items().GetItemDatas(0)[9].itemClaimed);
    AwaitNextLevel(level);

    // The next level's hand wears the gift, and the shop lets the player pick it.
    EXPECT_EQ(Worn(0), 9);
    shop = Find<ShopViewUI>();
    TapAt(shop->shopButton->transform());
    Seconds(0.4f);
    hands = shop->tabButtonsParentUI->shopBodyUI->ActiveItemLoader();
    EXPECT_TRUE(hands->itemViewerUis[9]->button->interactable);
    TapAt(hands->itemViewerUis[0]->transform());
    TapAt(hands->itemViewerUis[9]->transform());
    EXPECT_EQ(Worn(0), 9);
}

} // namespace
