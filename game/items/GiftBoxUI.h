#pragma once
// The gift box, shown between the win screen and the next level while a gift-box item is still
// locked. Every visit adds a share of progress to one bar shared by all gift items (a rewarded
// video, the boost, adds more); a full bar unlocks the next gift item into a closed box, and a
// second video, the claim, opens it and makes the item the player's selected one. Skipping either
// video, or a boost that does not fill the bar, goes on to the next level.
//
// GiftItemView shows the item being earned filling up with the progress; GiftBoxAnimation is the box
// waiting to be opened and its opening.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/items/Item.h"
#include "game/items/ItemData.h"
#include "game/services/RewardedVideoButtonsUI.h"

namespace Engine {
class SignalBus;
}

namespace Korvel {
class StorageManager;
} // namespace Korvel

namespace Korvel::Items {

class ItemsManager;
class ItemsStorage;

class GiftItemView final : public Engine::Component {
    DR_COMPONENT(GiftItemView)
public:
    Engine::Ref<Engine::UI::Image> itemBgImage;
    Engine::Ref<Engine::UI::Image> itemFgImage;
    Engine::Ref<Engine::UI::Text> progressText;
    Engine::Ref<Engine::UI::Slider> currencySlider;
    std::shared_ptr<Engine::UI::Sprite> comingSoon;
    Engine::Ref<Engine::UI::Button> nextButton;

    void Inject(Engine::Injector& injector) override;
    void Construct(ItemsManager* itemsManager, ItemsStorage* itemStorage, StorageManager* storageManager);
    void Start() override;

    const ItemPtr& Item() const { return _item; }
    const ItemData& itemData() const { return _itemData; }
    float initProgress() const { return _initProgress; }
    float GetProgress();
    void DoProgressBy(float progressBy);
    // The bar empties for the next gift once a full one has paid out.
    void ResetProgress();
    // Animates from the progress the view started with to the stored one; `callback` when it is there.
    void ShowProgress(std::function<void()> callback);
    void UnlockItem();
    void ClaimItem(Engine::SignalBus* bus);
    void Prepare() { UnlockItem(); }

private:
    bool HasLockedGift();
    // The next gift item's pictures on the fill (its silhouette behind, its colours filling up).
    void ShowNextGiftPictures();
    static std::string Percent(float progress);

    ItemsManager* _itemsManager = nullptr;
    ItemsStorage* _itemStorage = nullptr;
    StorageManager* _storageManager = nullptr;
    float _initProgress = 0;
    ItemPtr _item;
    ItemData _itemData;
    Engine::Tween _fillTween, _sliderTween, _countTween;
};

class GiftBoxAnimation final : public Engine::Component {
    DR_COMPONENT(GiftBoxAnimation)
public:
    Engine::Ref<Engine::GameObject> fillBoxParent;
    Engine::Ref<Engine::GameObject> giftBoxParent;
    Engine::Ref<Engine::UI::Image> glow;
    Engine::Ref<Engine::UI::Image> giftTop;
    Engine::Ref<Engine::UI::Image> giftBottom;
    Engine::Ref<Engine::UI::Image> item;
    Engine::Ref<Engine::AudioSource> audioSource;
    std::shared_ptr<Engine::AudioClip> drumrollClip;
    std::shared_ptr<Engine::AudioClip> popClip;
    std::shared_ptr<Engine::AudioClip> itemArriveClip;
    std::shared_ptr<Engine::AudioClip> claimClip;

    void Init(std::shared_ptr<Engine::UI::Sprite> itemSprite);
    // The closed box, its lid wobbling while it waits.
    void Seduce();
    // The box shakes, the lid flies off and the item grows into view; `callback` at the end.
    void Claim(std::function<void()> callback);
    bool opening() const { return _sequence.IsActive(); }

private:
    void Play(const std::shared_ptr<Engine::AudioClip>& clip);

    Engine::Tween _lidLoop, _glowSpin;
    Engine::Sequence _sequence;
};

class GiftBoxUI final : public Engine::Component {
    DR_COMPONENT(GiftBoxUI)
public:
    Engine::Ref<Engine::UI::View> view;
    Engine::Ref<RewardedVideoButtonsUI> rewardedVideoButtonsBoostUI;
    Engine::Ref<RewardedVideoButtonsUI> rewardedVideoButtonsClaimUI;
    Engine::Ref<GiftBoxAnimation> giftBoxAnimation;
    float giftProgressPerLevel = 0.1f;
    float giftProgressReward = 0.2f;

    void Inject(Engine::Injector& injector) override;
    void Construct(ItemsStorage* itemStorage, Engine::SignalBus* bus);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The win screen's step to the next level while a gift item is due.
    void ShowView();
    void ShowNext();
    void ShowGift();
    void MoveToNextLevel();

    GiftItemView* giftItemView() const { return _giftItemView.get(); }
    bool HasRewardedLockedItem();

private:
    void ShowSet(const Engine::Ref<RewardedVideoButtonsUI>& set, bool shown);

    ItemsStorage* _itemStorage = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    Engine::Ref<GiftItemView> _giftItemView;
    bool _leaving = false;
    struct Tokens {
        uint64_t boost = 0, claim = 0, boostSkip = 0, claimSkip = 0;
    } _tokens;
    Engine::Ref<RewardedVideoButtonsUI> _boostListening, _claimListening;
};

} // namespace Korvel::Items
