#pragma once
// One item type's shop page: a fixed grid of slots filled from the catalogue and the stored
// records (locked items show their silhouette on the locked colour, owned ones their picture on the
// unlocked colour, spare slots "coming soon"), selection by tapping an owned slot, and the random
// purchase: with three or more candidates a roulette lights slots at a slowing pace before the win.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/items/Item.h"
#include "game/items/ItemData.h"

namespace Engine {
class SignalBus;
}

namespace Korvel::Items {

class ItemLoaderUI;
class ItemsManager;
class ItemsStorage;

class ItemViewerUI final : public Engine::Component {
    DR_COMPONENT(ItemViewerUI)
public:
    Engine::Ref<Engine::UI::Button> button;
    Engine::Ref<Engine::UI::Image> backgroundImg;
    Engine::Ref<Engine::UI::Image> previewImg;
    Engine::Ref<Engine::UI::Image> selectionImg;
    Engine::Ref<Engine::UI::Image> randomSelectionImg;
    Engine::Ref<Engine::UI::Image> rewardedItemUnlockImg;

    int32_t TypeId() const { return _typeId; }
    int32_t ItemId() const { return _itemId; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void LoadItem(int32_t typeId, int32_t itemId, std::shared_ptr<Engine::UI::Sprite> previewSprite,
                  Engine::Color bgColor, bool isActive, bool isUnlocked, bool isReward, bool isClaimed);
    void SetRandomSelect(bool active);
    // Claims the slot's item and selects it (wired to the gift marker in the scene).
    void ClaimItem();
    // What a tap on the slot does.
    void Select();

private:
    ItemLoaderUI* Page();

    int32_t _typeId = -1;
    int32_t _itemId = -1;
    Engine::Ref<ItemLoaderUI> _page;
    uint64_t _clickToken = 0;
};

class ItemLoaderUI final : public Engine::Component {
    DR_COMPONENT(ItemLoaderUI)
public:
    using UnlockCallback = std::function<void(bool unlocked, ItemData itemData)>;

    Engine::Color lockedColor{0.5f, 0.5f, 0.5f, 1};
    Engine::Color unlockedColor{0, 1, 1, 1};
    std::shared_ptr<Engine::UI::Sprite> comingSoonSprite;
    ItemTypePtr itemType;
    Engine::Ref<Engine::AudioSource> audioSource;
    std::shared_ptr<Engine::AudioClip> randomClip;
    std::vector<Engine::Ref<ItemViewerUI>> itemViewerUis;

    void Inject(Engine::Injector& injector) override;
    void Construct(ItemsManager* itemsManager, ItemsStorage* itemStorage, Engine::SignalBus* bus);
    void Awake() override;
    void OnDisable() override;

    const ItemTypePtr& ItemType() const { return itemType; }
    void ReloadItems();
    void SetItemActiveAndReload(int32_t typeId, int32_t itemId);
    void UnlockRandom(UnlockCallback callback);
    bool rouletteRunning() const { return _rouletteRunning; }
    const std::vector<ItemData>& itemDatas() const { return _itemDatas; }
    ItemsStorage* storage() const { return _itemStorage; }

private:
    void FindServices();
    // Draws a candidate (any of them) and lights its slot.
    const ItemData& SelectRandom();
    void LightSlot(int32_t itemId);
    void Award(const ItemData& pick, const UnlockCallback& callback);
    Engine::Routine Roulette(UnlockCallback callback);

    ItemsManager* _itemsManager = nullptr;
    ItemsStorage* _itemStorage = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    std::vector<ItemPtr> _items;
    std::vector<ItemData> _itemDatas;
    std::vector<ItemData> _lockedBuyableItems;
    int32_t _randomSelection = 0;
    bool _rouletteRunning = false;
    Engine::RoutineId _roulette{};
    ItemData _currentPick;
    UnlockCallback _pendingCallback;
};

} // namespace Korvel::Items
