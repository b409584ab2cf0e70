// The shop and gift-box screens drawn through real GL over level "1", as the game shows them: the
// shipped prefabs injected by the real containers, tapped through the real input. With
// DISCRAIL_SCREEN_DIR set, each picture is also written there as a PNG to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/flow/GameRoot.h"
#include "game/items/GiftBoxUI.h"
#include "game/items/ItemsStorage.h"
#include "game/items/ShopViewUI.h"
#include "game/persistence/StorageManager.h"
#include "support/HiddenWindow.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel::Items;

class ShopScreens : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    static void SetUpTestSuite() {
        if (!s_window) s_window = ::Test::OpenHiddenWindow(kWidth, kHeight, s_error);
    }

    void SetUp() override {
        ASSERT_TRUE(s_window) << "no offscreen GL context: " << s_error;
        Engine::DataFolder::Set(_dir.path());
        _world = std::make_unique<Engine::World>();
        _world->GetSubsystem<Engine::RenderSystem>().SetDevice(&s_window->device());
        s_window->BeginFrame();
        _world->GetSubsystem<Korvel::GameRoot>().BuildGlobal();
        ASSERT_TRUE(_world->GetSubsystem<Engine::SceneManager>().LoadScene("1"));
        Step(2);
    }
    void TearDown() override {
        _world.reset();
        Engine::KeyValueStore::CloseDefault();
        Engine::Prefs::Close();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            s_window->BeginFrame();
            _world->Step(1.0f / 45.0f);
        }
    }
    Engine::GameObject* Spawn(const char* prefab) {
        Engine::ContentError error;
        Engine::GameObject* t = _world->GetSubsystem<Engine::ContentCache>().LoadPrefab(prefab, error);
        EXPECT_TRUE(t) << error.Message();
        return t ? _world->Instantiate(*t) : nullptr;
    }
    void Tap(Engine::Transform& t) {
        Engine::Vector3 at = t.position();
        Engine::Input::SimulateTap({at.x, at.y});
        Step(3);
    }
    Engine::Image Frame(const std::string& name) {
        Step();
        Engine::Image img = s_window->device().ReadPixels();
        if (const char* dir = std::getenv("DISCRAIL_SCREEN_DIR"))
            Engine::WritePng(std::string(dir) + "/" + name + ".png", img);
        return img;
    }
    ItemsStorage& Storage() {
        return *_world->GetSubsystem<Korvel::GameRoot>().global().Resolve<ItemsStorage>();
    }
    Korvel::StorageManager& Progress() { return *_world->GetSubsystem<Korvel::GameRoot>().storageManager(); }

    static inline std::unique_ptr<Engine::GameWindow> s_window;
    static inline std::string s_error;
    ::Test::TempDir _dir;
    std::unique_ptr<Engine::World> _world;
};

TEST_F(ShopScreens, BothTabsShowTheirPreviewsAndTheRouletteFlashesMidPurchase) {
    // A player with some progress: two hands owned, the third selected, a gift hand won but unclaimed.
    ItemsStorage& storage = Storage();
    for (int id : {3, 5}) {
        storage.UnlockItem(0, id);
        storage.ClaimItem(0, id);
    }
    storage.SetActiveItem(0, 5);
    storage.UnlockNextRewardedLockedItem();
    Progress().SetCurrency(1280);

    Engine::GameObject* shopGo = Spawn("prefabs/items/Shop");
    ASSERT_TRUE(shopGo);
    Step();
    auto* shop = shopGo->GetComponent<ShopViewUI>();
    Frame("shop_closed");
    Tap(shop->shopButton->transform());
    Step(20);
    ASSERT_TRUE(shop->shopView->isVisible());
    Frame("shop_hands");

    // Slots show the stored states: owned and selected, owned, locked, gift marker.
    ItemLoaderUI* hands = shop->tabButtonsParentUI->shopBodyUI->ActiveItemLoader();
    ASSERT_TRUE(hands);
    EXPECT_EQ(hands->ItemType()->typeId, 0);

    Tap(shop->tabButtonsParentUI->tabButtons()[1]->transform());
    Step(10);
    ItemLoaderUI* discs = shop->tabButtonsParentUI->shopBodyUI->ActiveItemLoader();
    ASSERT_TRUE(discs);
    EXPECT_EQ(discs->ItemType()->typeId, 1);
    Frame("shop_discs");

    // Buy a disc: the roulette runs over several frames; catch it mid-flash.
    BuyButton* buy = shop->tabButtonsParentUI->shopBodyUI->randomBuyButtons[1].get();
    ASSERT_TRUE(buy && buy->BuyButtonInteraction());
    Tap(buy->buyButton->transform());
    EXPECT_TRUE(discs->rouletteRunning());
    Step(12);
    Frame("shop_roulette");
    ASSERT_TRUE(_world->GetSubsystem<Korvel::GameRoot>().global().Resolve<ItemsStorage>());
    for (int i = 0; i < 45 * 6 && discs->rouletteRunning(); ++i)
        Step();
    Step(20);
    Frame("shop_bought");
    EXPECT_EQ(Progress().Currency(), 1280 - 240) << "the first skin of a type";
}

TEST_F(ShopScreens, TheGiftBoxFillsThenWaitsClosedAndOpensOnTheWonSkin) {
    Progress().SetGiftProgress(0.3f);
    Engine::GameObject* go = Spawn("prefabs/items/GiftBox");
    ASSERT_TRUE(go);
    Step();
    auto* box = go->GetComponent<GiftBoxUI>();
    box->ShowView();
    Step(60);
    Frame("gift_progress");
    EXPECT_EQ(box->giftItemView()->progressText->text, "40%");

    // The visit that fills the bar: the next gift skin is won and waits in the closed box.
    Progress().SetGiftProgress(0.95f);
    box->ShowView();
    Step(70);
    EXPECT_TRUE(box->giftBoxAnimation->giftBoxParent->activeSelf());
    Frame("gift_closed");

    // The claim video paid: the box opens on the skin.
    box->ShowGift();
    Step(60);
    Frame("gift_opening");
    for (int i = 0; i < 45 * 4 && box->giftBoxAnimation->opening(); ++i)
        Step();
    EXPECT_FALSE(box->giftBoxAnimation->opening());
    Frame("gift_opened");
}

} // namespace
