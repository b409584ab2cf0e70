/*
 * Drives the gift box screen from the progress bar to the opened item. GiftBoxUI adds the
 * progress, picks which video buttons are offered and chains the steps through callbacks:
 * GiftItemView animates the bar, unlocks and claims, while GiftBoxAnimation plays the waiting box
 * and its opening. The stored progress in StorageManager is what decides between boost and claim;
 * the view keeps the earlier value only to animate from. UnlockItem must run before ClaimItem,
 * because it fills in the item that is claimed. Both the skips and the normal ends leave through
 * MoveToNextLevel.
 */
#include "game/items/GiftBoxUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "game/flow/Signals.h"
#include "game/items/ItemsManager.h"
#include "game/items/ItemsStorage.h"
#include "game/persistence/StorageManager.h"
#include "game/services/RewardedVideoButtonsUI.h"

namespace Korvel::Items {

REGISTER_COMPONENT(GiftItemView) {
    fields.Add("itemBgImage", &GiftItemView::itemBgImage)
        .Add("itemFgImage", &GiftItemView::itemFgImage)
        .Add("progressText", &GiftItemView::progressText)
        .Add("currencySlider", &GiftItemView::currencySlider)
        .Add("comingSoon", &GiftItemView::comingSoon)
        .Add("nextButton", &GiftItemView::nextButton)
        .Method("Prepare", &GiftItemView::Prepare);
}

REGISTER_COMPONENT(GiftBoxAnimation) {
    fields.Add("fillBoxParent", &GiftBoxAnimation::fillBoxParent)
        .Add("giftBoxParent", &GiftBoxAnimation::giftBoxParent)
        .Add("glow", &GiftBoxAnimation::glow)
        .Add("giftTop", &GiftBoxAnimation::giftTop)
        .Add("giftBottom", &GiftBoxAnimation::giftBottom)
        .Add("item", &GiftBoxAnimation::item)
        .Add("audioSource", &GiftBoxAnimation::audioSource)
        .Add("drumrollClip", &GiftBoxAnimation::drumrollClip)
        .Add("popClip", &GiftBoxAnimation::popClip)
        .Add("itemArriveClip", &GiftBoxAnimation::itemArriveClip)
        .Add("claimClip", &GiftBoxAnimation::claimClip)
        .Method("Seduce", &GiftBoxAnimation::Seduce);
}

REGISTER_COMPONENT(GiftBoxUI) {
    fields.Add("view", &GiftBoxUI::view)
        .Add("rewardedVideoButtonsBoostUI", &GiftBoxUI::rewardedVideoButtonsBoostUI)
        .Add("rewardedVideoButtonsClaimUI", &GiftBoxUI::rewardedVideoButtonsClaimUI)
        .Add("giftBoxAnimation", &GiftBoxUI::giftBoxAnimation)
        .Add("giftProgressPerLevel", &GiftBoxUI::giftProgressPerLevel)
        .Add("giftProgressReward", &GiftBoxUI::giftProgressReward)
        .Method("ShowView", &GiftBoxUI::ShowView)
        .Method("MoveToNextLevel", &GiftBoxUI::MoveToNextLevel);
}

// ----- progress view -----

void GiftItemView::Inject(Engine::Injector& injector) {
    Construct(injector.TryResolve<ItemsManager>(), injector.TryResolve<ItemsStorage>(),
              injector.TryResolve<StorageManager>());
}

void GiftItemView::Construct(ItemsManager* itemsManager, ItemsStorage* itemStorage,
                             StorageManager* storageManager) {
    _itemsManager = itemsManager;
    _itemStorage = itemStorage;
    _storageManager = storageManager;
}

// Asked afresh each time rather than cached, because unlocking the last gift item changes the
// answer while the screen is in use.
bool GiftItemView::HasLockedGift() { return _itemStorage && _itemStorage->HasRewardedLockedItem(); }

void GiftItemView::Start() {
    // Read once, so it stays the starting point of the animation while the stored progress grows.
    // It remains 0 when no gift is left.
    if (HasLockedGift()) _initProgress = GetProgress();
    ShowNextGiftPictures();
    if (itemFgImage) itemFgImage->fillAmount = std::clamp(_initProgress, 0.0f, 1.0f);
    if (currencySlider) currencySlider->SetValue(std::clamp(_initProgress, 0.0f, 1.0f), false);
    if (progressText && HasLockedGift()) progressText->text = Percent(_initProgress);
}

void GiftItemView::ShowNextGiftPictures() {
    if (!HasLockedGift() || !_itemsManager) return;
    ItemPtr next = _itemsManager->GetItem(_itemStorage->GetNextRewardedLockedItem());
    // With no matching catalogue item the pictures already on the images stay.
    if (!next) return;
    if (itemBgImage) itemBgImage->sprite = next->previewBg;
    if (itemFgImage) itemFgImage->sprite = next->previewFg;
}

// The answer is 0 whenever no gift item is locked, whatever is stored. ShowView therefore takes
// its unfilled branch then, and ShowProgress shows the "coming soon" state.
float GiftItemView::GetProgress() {
    if (!HasLockedGift()) {
        Engine::Log::Info("Does not have rewarded locked item");
        return 0;
    }
    return _storageManager ? _storageManager->GiftProgress() : 0;
}

void GiftItemView::ResetProgress() {
    if (_storageManager) _storageManager->SetGiftProgress(0);
}

// Adds to the stored value and caps it at 1, so what goes beyond a full bar is dropped: 0.9 plus
// 0.2 is stored as 1. The view is not touched; ShowProgress has to follow for the player to see
// the change.
void GiftItemView::DoProgressBy(float progressBy) {
    if (!_storageManager) return;
    // Single precision, as stored: ten shares of 0.1 reach 1.
    float next = _storageManager->GiftProgress() + progressBy;
    _storageManager->SetGiftProgress(next >= 1.0f ? 1.0f : next);
}

// Rounds to the nearest whole percent after clamping, so 0.3 gives "30%" and a value above 1 still
// gives "100%".
std::string GiftItemView::Percent(float progress) {
    return std::to_string(int(std::lround(std::clamp(progress, 0.0f, 1.0f) * 100))) + "%";
}

// Runs three tweens side by side: the number counts for half a second, the slider and the
// picture's fill take a full one. The callback hangs on the fill, the step the caller waits for.
// Where there is nothing to animate, because no gift is locked or no fill image is set, it is
// called at once, before this method returns, so callers must have their own state ready
// beforehand.
void GiftItemView::ShowProgress(std::function<void()> callback) {
    if (!HasLockedGift()) {
        if (itemBgImage) itemBgImage->sprite = comingSoon;
        if (progressText) progressText->text = "COMING SOON!";
        if (callback) callback();
        return;
    }
    float p = GetProgress();
    if (progressText) progressText->text = Percent(p);
    // The count runs in whole percents, rounded as in Percent, so that it starts and ends on the
    // same figures: from 0.2 to 0.3 it goes from 20 to 30.
    const float from = std::round(std::clamp(_initProgress, 0.0f, 1.0f) * 100);
    const float to = std::round(std::clamp(p, 0.0f, 1.0f) * 100);
    // The getter and setter are separate lambdas that need one running value, and it must outlive
    // this call; hence the shared pointer.
    auto counted = std::make_shared<float>(from);
    Engine::UI::Text* text = progressText.get();
    // A count still running from an earlier call would write to the same text, so it is stopped
    // first. The fill and slider tweens are treated alike below.
    _countTween.Kill();
    if (text)
        _countTween = Engine::Tween::To(
            text, [counted] { return *counted; },
            [counted, text](float v) {
                *counted = v;
                text->text = std::to_string(int(std::lround(v))) + "%";
            },
            to, 0.5f);
    const float target = std::clamp(p, 0.0f, 1.0f);
    _fillTween.Kill();
    _sliderTween.Kill();
    if (currencySlider) {
        Engine::UI::Slider* slider = currencySlider.get();
        // Set back to the starting value first, because the tween reads its start from the slider
        // itself.
        slider->SetValue(_initProgress, false);
        _sliderTween = Engine::Tween::To(
            slider, [slider] { return slider->value(); }, [slider](float v) { slider->SetValue(v, false); },
            target, 1.0f);
    }
    if (itemFgImage) {
        Engine::UI::Image* fill = itemFgImage.get();
        fill->fillAmount = std::clamp(_initProgress, 0.0f, 1.0f);
        _fillTween = Engine::Tween::Fill(
                         fill, [fill] { return fill->fillAmount; }, [fill](float v) { fill->fillAmount = v; },
                         target, 1.0f)
                         .OnComplete([callback] {
                             if (callback) callback();
                         });
    } else if (callback) {
        callback();
    }
}

// Unlocks the next gift item and keeps its record and catalogue item for ClaimItem. When no gift
// is locked it hides the fill picture and offers the next button instead.
void GiftItemView::UnlockItem() {
    if (HasLockedGift()) {
        // Copied before the unlock, because afterwards this record is no longer the next locked
        // one. The copy still says locked, which is why the flag is cleared by hand below.
        _itemData = _itemStorage->GetNextRewardedLockedItem();
        _itemStorage->UnlockNextRewardedLockedItem();
        _itemData.itemLocked = false;
        _item = _itemsManager ? _itemsManager->GetItem(_itemData) : nullptr;
        if (itemFgImage) itemFgImage->fillAmount = _initProgress;
        return;
    }
    if (itemFgImage) itemFgImage->SetEnabled(false);
    if (nextButton) nextButton->gameObject().SetActive(true);
}

// Works on what UnlockItem kept and does nothing if no item was found there. The claim is stored
// first, then announced, and last the item is made the active one of its type.
void GiftItemView::ClaimItem(Engine::SignalBus* bus) {
    if (!_itemStorage || !_item) return;
    _itemStorage->ClaimItem(_itemData);
    if (bus) bus->Fire(RewardItemClaimSignal{_itemData.typeId, _itemData.itemId});
    _itemStorage->SetActiveItem(_item->TypeId(), _item->itemIndex);
}

// ----- the box -----

void GiftBoxAnimation::Play(const std::shared_ptr<Engine::AudioClip>& clip) {
    // All the box's sounds share one source, so each new clip cuts off the one before. A missing
    // source or clip just leaves that step silent.
    if (!audioSource || !clip) return;
    if (audioSource->isPlaying()) audioSource->Stop();
    audioSource->clip = clip;
    audioSource->Play();
}

void GiftBoxAnimation::Init(std::shared_ptr<Engine::UI::Sprite> itemSprite) {
    if (item) item->sprite = std::move(itemSprite);
}

// Sets up the waiting state: the filling picture gives way to the box, and the item is shrunk to
// nothing so that Claim can grow it. The lid's wobble and the glow's spin loop without end, so
// each old loop is killed before a new one starts.
void GiftBoxAnimation::Seduce() {
    if (item) item->transform().SetLocalScale(Engine::Vector3{0});
    if (glow) glow->gameObject().SetActive(true);
    if (fillBoxParent) fillBoxParent->SetActive(false);
    if (giftBoxParent) giftBoxParent->SetActive(true);
    _lidLoop.Kill();
    if (giftTop)
        _lidLoop = Engine::Tween::PunchRotation(giftTop->transform(), {0, 0, 20}, 1, 10, 1)
                       .SetLoops(-1, Engine::LoopType::Restart)
                       .SetUpdate(true);
    _glowSpin.Kill();
    if (glow)
        _glowSpin = Engine::Tween::LocalRotate(glow->transform(), Engine::Vector3{0, 0, 360}, 8,
                                               Engine::RotateMode::FastBeyond360)
                        .SetRelative()
                        .SetEase(Engine::Ease::Linear)
                        .SetLoops(-1, Engine::LoopType::Restart)
                        .SetUpdate(true);
}

// Builds the opening as one sequence of shake, lid and item, each part added only if its object is
// set. The sequence is kept in a member, so a second call stops the first, and opening() can tell
// whether it is still running.
void GiftBoxAnimation::Claim(std::function<void()> callback) {
    _lidLoop.Kill();
    // The wobble may have been stopped in mid-swing, so the lid is straightened before it shakes
    // and turns away.
    if (giftTop) giftTop->transform().SetLocalEulerAngles({0, 0, 0});
    if (item) item->transform().SetLocalScale(Engine::Vector3{0});
    Play(drumrollClip);
    _sequence.Kill();
    _sequence = Engine::Sequence::Create().SetUpdate(true);
    if (giftBoxParent)
        _sequence.Append(
            Engine::Tween::ShakeScale(giftBoxParent->transform(), 1, Engine::Vector3{1}, 10, 90, true));
    if (giftTop) {
        _sequence.Append(
            Engine::Tween::LocalMoveY(giftTop->transform(), 1500, 0.5f).OnStart([this] { Play(popClip); }));
        // Joined rather than appended, so the lid turns while it flies up instead of after it.
        _sequence.Join(Engine::Tween::LocalRotate(giftTop->transform(), Engine::Vector3{0, 0, 90}, 1));
    }
    if (item)
        _sequence.Append(Engine::Tween::Scale(item->transform(), Engine::Vector3{1}, 1)
                             .SetEase(Engine::Ease::OutBack)
                             .OnStart([this] { Play(itemArriveClip); }));
    // Lid and bottom fade out alongside the step before them, so the box disappears while the item
    // appears. A part that is not set is skipped.
    for (const auto& part : {giftTop, giftBottom})
        if (Engine::UI::Image* img = part.get())
            _sequence.Join(Engine::Tween::Fade(
                img, [img] { return img->color; }, [img](Engine::Color c) { img->color = c; }, 0, 0.5f));
    // The callback waits for the whole sequence; ShowGift uses it to time the way to the next
    // level.
    _sequence.OnComplete([this, callback] {
        Play(claimClip);
        if (callback) callback();
    });
}

// ----- screen -----

void GiftBoxUI::Inject(Engine::Injector& injector) {
    Construct(injector.TryResolve<ItemsStorage>(), injector.TryResolve<Engine::SignalBus>());
}

void GiftBoxUI::Construct(ItemsStorage* itemStorage, Engine::SignalBus* bus) {
    _itemStorage = itemStorage;
    _signalBus = bus;
}

void GiftBoxUI::Awake() {
    // A view already set is kept; only an empty field is filled from this object.
    if (!view) view = GetComponent<Engine::UI::View>();
    _giftItemView = GetComponentInChildren<GiftItemView>(true);
}

// The two button sets are remembered as they are now, so that OnDisable removes the handlers from
// the same objects even if the public fields have been changed in between.
void GiftBoxUI::OnEnable() {
    _boostListening = rewardedVideoButtonsBoostUI;
    _claimListening = rewardedVideoButtonsClaimUI;
    if (auto* boost = _boostListening.get()) {
        _tokens.boost = boost->rewardClaimed.Add([this] { ShowNext(); });
        _tokens.boostSkip = boost->cancelButtonClicked.Add([this] { MoveToNextLevel(); });
    }
    if (auto* claim = _claimListening.get()) {
        _tokens.claim = claim->rewardClaimed.Add([this] { ShowGift(); });
        _tokens.claimSkip = claim->cancelButtonClicked.Add([this] { MoveToNextLevel(); });
    }
}

void GiftBoxUI::OnDisable() {
    if (auto* boost = _boostListening.get()) {
        boost->rewardClaimed.Remove(_tokens.boost);
        boost->cancelButtonClicked.Remove(_tokens.boostSkip);
    }
    if (auto* claim = _claimListening.get()) {
        claim->rewardClaimed.Remove(_tokens.claim);
        claim->cancelButtonClicked.Remove(_tokens.claimSkip);
    }
    // Clearing tokens and references means a repeated OnDisable finds nothing to remove.
    _tokens = {};
    _boostListening = _claimListening = nullptr;
}

bool GiftBoxUI::HasRewardedLockedItem() { return _itemStorage && _itemStorage->HasRewardedLockedItem(); }

void GiftBoxUI::ShowSet(const Engine::Ref<RewardedVideoButtonsUI>& set, bool shown) {
    if (!set) return;
    set->gameObject().SetActive(shown);
    // Activated only after its object has been switched on; hiding a set needs no further call.
    if (shown) set->Activate();
}

// Starts a visit: adds the visit's share, then offers the boost or, with a full bar, the claim.
// With the default share of 0.1, a stored 0.5 becomes 0.6 and leads to the boost, while 0.95 is
// capped at 1 and leads straight to the claim.
void GiftBoxUI::ShowView() {
    // Cleared on every visit, since MoveToNextLevel would otherwise ignore all taps after the
    // first visit.
    _leaving = false;
    if (view) view->Show();
    GiftItemView* progress = _giftItemView.get();
    if (!progress) return;
    progress->DoProgressBy(giftProgressPerLevel);
    if (progress->GetProgress() < 1) {
        ShowSet(rewardedVideoButtonsClaimUI, false);
        ShowSet(rewardedVideoButtonsBoostUI, true);
        progress->ShowProgress(nullptr);
        return;
    }
    ShowSet(rewardedVideoButtonsBoostUI, false);
    ShowSet(rewardedVideoButtonsClaimUI, true);
    // The callback may run after this screen is gone, so it holds a reference it can test instead
    // of using this directly.
    Engine::Ref<GiftBoxUI> self = this;
    progress->ShowProgress([self] {
        GiftBoxUI* ui = self.get();
        if (!ui || !ui->_giftItemView) return;
        ui->_giftItemView->UnlockItem();
        ui->_giftItemView->ResetProgress();
        if (ui->giftBoxAnimation) ui->giftBoxAnimation->Seduce();
    });
}

// Handles a watched boost. The boost buttons are hidden before the bar moves, so the boost is not
// offered again during the animation. With the default 0.2, a bar at 0.6 ends at 0.8 and goes on
// to the next level; one at 0.8 fills up and leads to the box and the claim buttons.
void GiftBoxUI::ShowNext() {
    GiftItemView* progress = _giftItemView.get();
    if (!progress) return;
    progress->DoProgressBy(giftProgressReward);
    // Taken before the animation and captured, so the decision in the callback rests on the value
    // the bar was sent to.
    const float p = progress->GetProgress();
    ShowSet(rewardedVideoButtonsBoostUI, false);
    Engine::Ref<GiftBoxUI> self = this;
    progress->ShowProgress([self, p] {
        GiftBoxUI* ui = self.get();
        if (!ui || !ui->_giftItemView) return;
        if (p < 1) {
            ui->MoveToNextLevel();
            return;
        }
        ui->_giftItemView->UnlockItem();
        ui->ShowSet(ui->rewardedVideoButtonsClaimUI, true);
        if (ui->giftBoxAnimation) ui->giftBoxAnimation->Seduce();
    });
}

void GiftBoxUI::ShowGift() {
    ShowSet(rewardedVideoButtonsClaimUI, false);
    GiftItemView* progress = _giftItemView.get();
    if (!progress) return;
    // The item is claimed before the opening plays, so the player has it even if the animation is
    // cut short or there is none.
    progress->ClaimItem(_signalBus);
    if (!giftBoxAnimation) {
        MoveToNextLevel();
        return;
    }
    giftBoxAnimation->Init(progress->Item() ? progress->Item()->previewFg : nullptr);
    Engine::Ref<GiftBoxUI> self = this;
    giftBoxAnimation->Claim([self] {
        // Leaves the opened item on view for a moment, with a delay of 1, before moving on.
        if (GiftBoxUI* ui = self.get()) ui->Invoke("MoveToNextLevel", 1, [ui] { ui->MoveToNextLevel(); });
    });
}

void GiftBoxUI::MoveToNextLevel() {
    // One way out per visit: a skip tapped twice, or a skip during the box's opening, loads one level.
    if (_leaving) return;
    // Set before the signal is fired, so a listener that calls back into this method is stopped as
    // well.
    _leaving = true;
    if (_signalBus) _signalBus->Fire(LevelLoadNextSignal{});
}

} // namespace Korvel::Items
