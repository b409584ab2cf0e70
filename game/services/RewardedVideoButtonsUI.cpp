/*
 * Enabling the set refreshes the claim button from the ads manager's availability, restarts the
 * skip delay and subscribes to taps and ad events. A tap marks this set as the one showing a
 * video, and that mark decides whether a later reward or failure event belongs to it. The
 * scene-event component listens to the set's two outcomes and forwards them to authored actions.
 * Subscriptions last from OnEnable to OnDisable and are removed by their saved tokens.
 */
#include "game/services/RewardedVideoButtonsUI.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "engine/ui/Shine.h"
#include "game/flow/GameConfig.h"
#include "game/services/AdsManager.h"

namespace Korvel {

REGISTER_COMPONENT(RewardedVideoButtonsUI) {
    fields.Add("rewardedPlacementName", &RewardedVideoButtonsUI::rewardedPlacementName)
        .Add("claimButton", &RewardedVideoButtonsUI::claimButton)
        .Add("claimText", &RewardedVideoButtonsUI::claimText)
        .Add("hasCancel", &RewardedVideoButtonsUI::hasCancel)
        .Add("overrideSkipDelay", &RewardedVideoButtonsUI::overrideSkipDelay)
        .Add("skipDelay", &RewardedVideoButtonsUI::skipDelay)
        .Add("cancelButton", &RewardedVideoButtonsUI::cancelButton)
        .Method("Activate", &RewardedVideoButtonsUI::Activate);
}

REGISTER_COMPONENT(RewardedVideoButtonsSceneEvent) {
    fields.Add("rewardedVideoButtonsUI", &RewardedVideoButtonsSceneEvent::rewardedVideoButtonsUI)
        .Add("onClaimEvent", &RewardedVideoButtonsSceneEvent::onClaimEvent)
        .Add("onCancelEvent", &RewardedVideoButtonsSceneEvent::onCancelEvent);
}

// A copy is idle and listens to nothing until it is enabled.
RewardedVideoButtonsUI::RewardedVideoButtonsUI(const RewardedVideoButtonsUI& o)
    : Component(o), rewardedPlacementName(o.rewardedPlacementName), claimButton(o.claimButton),
      claimText(o.claimText), hasCancel(o.hasCancel), overrideSkipDelay(o.overrideSkipDelay),
      skipDelay(o.skipDelay), cancelButton(o.cancelButton), _adsManager(o._adsManager),
      _gameConfig(o._gameConfig) {}

void RewardedVideoButtonsUI::Inject(Engine::Injector& injector) {
    // Either may be missing: without an ads manager the claim button is turned off, and without a
    // config the skip delay falls back to a constant.
    Construct(injector.TryResolve<AdsManager>(), injector.TryResolve<GameConfig>());
}

void RewardedVideoButtonsUI::Construct(AdsManager* adsManager, GameConfig* gameConfig) {
    _adsManager = adsManager;
    _gameConfig = gameConfig;
}

void RewardedVideoButtonsUI::Awake() {
    // A label assigned in the scene wins; the search under the button only fills a gap.
    if (!claimText && claimButton) claimText = claimButton->GetComponentInChildren<Engine::UI::Text>(true);
}

bool RewardedVideoButtonsUI::ClaimInteraction() const {
    return _adsManager && _adsManager->IsRewardedVideoAvailable();
}

// Keeps the button's input, label opacity, idle animation and optional shine in step, so a
// disabled offer also looks disabled.
void RewardedVideoButtonsUI::SetClaimInteraction(bool value) {
    if (!claimButton) return;
    claimButton->interactable = value;
    if (claimText) claimText->color.a = value ? 1.0f : 0.5f;
    claimButton->SetIdleAnimation(value);
    if (auto* shine = claimButton->GetComponent<Engine::UI::Shine>()) {
        if (value)
            shine->Play();
        else
            shine->Stop();
    }
}

void RewardedVideoButtonsUI::Activate() {
    SetClaimInteraction(ClaimInteraction());
    if (!hasCancel) return;
    if (cancelButton) cancelButton->gameObject().SetActive(false);
    // The set's own delay wins if overridden, then the game config's, then 2 seconds when there is
    // no config.
    float delay = overrideSkipDelay ? skipDelay : (_gameConfig ? _gameConfig->adVariables.rvSkipDelay : 2.0f);
    // Drops a reveal still pending from an earlier call. With a 2 s delay, activating at 0 s and
    // again at 1.5 s shows the button at 3.5 s, not at 2 s.
    CancelInvoke("ShowNoButton");
    Invoke("ShowNoButton", delay, [this] { ShowNoButton(); });
}

void RewardedVideoButtonsUI::ShowNoButton() {
    if (cancelButton) cancelButton->gameObject().SetActive(true);
}

void RewardedVideoButtonsUI::OnEnable() {
    Activate();
    if (claimButton) _tokens.claim = claimButton->onClick.Add([this] { Claim(); });
    if (hasCancel && cancelButton)
        _tokens.cancel = cancelButton->onClick.Add([this] { cancelButtonClicked.Invoke(); });
    if (_adsManager) {
        _tokens.availability = _adsManager->onRewardedVideoAvailabilityChangedEvent.Add(
            [this](bool v) { SetClaimInteraction(v); });
        _tokens.rewarded = _adsManager->onRewardedVideoAdRewardedEvent.Add([this] { OnRewarded(); });
        _tokens.failed = _adsManager->onRewardedVideoAdShowFailedEvent.Add([this] { OnShowFailed(); });
    }
}

void RewardedVideoButtonsUI::OnDisable() {
    if (claimButton) claimButton->onClick.Remove(_tokens.claim);
    if (cancelButton) cancelButton->onClick.Remove(_tokens.cancel);
    if (_adsManager) {
        _adsManager->onRewardedVideoAvailabilityChangedEvent.Remove(_tokens.availability);
        _adsManager->onRewardedVideoAdRewardedEvent.Remove(_tokens.rewarded);
        _adsManager->onRewardedVideoAdShowFailedEvent.Remove(_tokens.failed);
    }
    // Cleared so that tokens of removed listeners are not used again after the next enable.
    _tokens = {};
}

void RewardedVideoButtonsUI::Claim() {
    SetClaimInteraction(false);
    // Set before the show call, so a reward or failure raised from inside that call is still
    // recognised as this set's own.
    _showingRewardedVideo = true;
    if (_adsManager) _adsManager->ShowRewardedVideo(rewardedPlacementName);
}

void RewardedVideoButtonsUI::OnRewarded() {
    // The ads manager's events reach each enabled set, so one that did not start the video ignores
    // them. It also stops a repeated event from paying twice.
    if (!_showingRewardedVideo) return;
    // Cleared before the owners are told: a handler that calls Claim again sets the flag anew, and
    // clearing it afterwards would lose that second video's reward.
    _showingRewardedVideo = false;
    rewardClaimed.Invoke();
}

void RewardedVideoButtonsUI::OnShowFailed() {
    if (!_showingRewardedVideo) return;
    // Availability is asked again, since the failed video may have been the only one loaded.
    SetClaimInteraction(ClaimInteraction());
    _showingRewardedVideo = false;
}

// The copy takes the authored links but not the live subscription or its tokens; it subscribes for
// itself when enabled.
RewardedVideoButtonsSceneEvent::RewardedVideoButtonsSceneEvent(const RewardedVideoButtonsSceneEvent& o)
    : Component(o), rewardedVideoButtonsUI(o.rewardedVideoButtonsUI), onClaimEvent(o.onClaimEvent),
      onCancelEvent(o.onCancelEvent) {}

void RewardedVideoButtonsSceneEvent::OnEnable() {
    // Remembers the set actually subscribed to, so OnDisable detaches from that one even if the
    // public field has been pointed elsewhere meanwhile.
    _listening = rewardedVideoButtonsUI;
    if (!_listening) return;
    _claimToken = _listening->rewardClaimed.Add([this] { onClaimEvent.Invoke(); });
    _cancelToken = _listening->cancelButtonClicked.Add([this] { onCancelEvent.Invoke(); });
}

void RewardedVideoButtonsSceneEvent::OnDisable() {
    if (_listening) {
        _listening->rewardClaimed.Remove(_claimToken);
        _listening->cancelButtonClicked.Remove(_cancelToken);
    }
    _listening = nullptr;
}

} // namespace Korvel
