// Skins in the real level: level "1" with the shipped player, whose hand carries the hand skins,
// and discs from the shipped template, which carry the disc skins. A selection tapped in the shop shows on
// the hand and the disc at once; a stored selection is what a newly built disc wears.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Figure.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/flow/GameRoot.h"
#include "game/items/ItemFigureSkin.h"
#include "game/items/ItemGameobjectActivator.h"
#include "game/items/ItemsStorage.h"
#include "game/items/ShopViewUI.h"
#include "game/weapon/Weapon.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel::Items;

class ShopSkins : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::DataFolder::Set(_dir.path());
        _tw = std::make_unique<::Test::TestWorld>();
        root().BuildGlobal();
        ASSERT_TRUE(world().GetSubsystem<Engine::SceneManager>().LoadScene("1"));
        _tw->Step(5);
    }
    void TearDown() override {
        _tw.reset();
        Engine::KeyValueStore::CloseDefault();
        Engine::Prefs::Close();
    }
    Engine::World& world() { return _tw->world(); }
    Korvel::GameRoot& root() { return world().GetSubsystem<Korvel::GameRoot>(); }
    ItemsStorage& storage() { return *root().global().Resolve<ItemsStorage>(); }

    // The variant of `type` shown on the level's objects: -1 when none or several are on.
    std::vector<int> Shown(int type) {
        std::vector<int> out;
        for (auto* a : world().ActiveScene().FindObjectsOfType<ItemGameobjectActivator>(false)) {
            if (a->itemType->typeId != type) continue;
            int on = -1, count = 0;
            for (auto* v : a->GetComponentsInChildren<ItemGameobject>(true))
                if (v->item->TypeId() == type && v->gameObject().activeInHierarchy())
                    on = v->ItemId(), ++count;
            out.push_back(count == 1 ? on : -1);
        }
        return out;
    }
    void Tap(Engine::Transform& t) {
        Engine::Vector3 at = t.position();
        Engine::Input::SimulateTap({at.x, at.y});
        _tw->Step(2);
    }

    ::Test::TempDir _dir;
    std::unique_ptr<::Test::TestWorld> _tw;
};

TEST_F(ShopSkins, ASelectionInTheShopSwitchesTheLevelsHandAndDiscAtOnce) {
    ASSERT_EQ(Shown(0), std::vector<int>{0}) << "the player's hand wears the starting skin";
    // A disc in the level, as the thrower makes them.
    Engine::ContentError error;
    auto* discTemplate =
        world().GetSubsystem<Engine::ContentCache>().LoadPrefab("prefabs/weapon/Disc", error);
    ASSERT_TRUE(discTemplate) << error.Message();
    world().Instantiate(*discTemplate);
    _tw->Step();
    ASSERT_EQ(Shown(1), std::vector<int>{0});

    // Hand 6 and disc 2 are the player's (bought earlier).
    for (auto [type, id] : {std::pair{0, 6}, std::pair{1, 2}}) {
        storage().UnlockItem(type, id);
        storage().ClaimItem(type, id);
    }
    auto* t = world().GetSubsystem<Engine::ContentCache>().LoadPrefab("prefabs/items/Shop", error);
    ASSERT_TRUE(t) << error.Message();
    auto* shop = world().Instantiate(*t)->GetComponent<ShopViewUI>();
    _tw->Step();
    Tap(shop->shopButton->transform());
    _tw->Step(15);

    ItemLoaderUI* hands = shop->tabButtonsParentUI->shopBodyUI->ActiveItemLoader();
    Tap(hands->itemViewerUis[6]->transform());
    EXPECT_EQ(Shown(0), std::vector<int>{6});
    // The sleeve and skin follow the variant.
    auto* skin = world().ActiveScene().FindObjectOfType<ItemFigureSkin>();
    ASSERT_TRUE(skin);
    // The hand's figure, the one the skin dresses (the level's enemies are figures too).
    auto* figure = skin->GetComponentInParent<Engine::Figure>();
    ASSERT_TRUE(figure && figure->body());
    EXPECT_EQ(figure->body()->sharedMaterials()[0], skin->clothes);

    Tap(shop->tabButtonsParentUI->tabButtons()[1]->transform());
    ItemLoaderUI* discs = shop->tabButtonsParentUI->shopBodyUI->ActiveItemLoader();
    Tap(discs->itemViewerUis[2]->transform());
    for (int v : Shown(1))
        EXPECT_EQ(v, 2);

    // A disc made from the template now wears the stored skin from the start.
    Engine::GameObject* fresh = world().Instantiate(*discTemplate);
    _tw->Step();
    int on = -1;
    for (auto* v : fresh->GetComponentsInChildren<ItemGameobject>(true))
        if (v->gameObject().activeInHierarchy()) on = v->ItemId();
    EXPECT_EQ(on, 2);
    EXPECT_FALSE(fresh->transform().Find("Model/Default")->gameObject().activeSelf())
        << "the default look is hidden";
}

} // namespace
