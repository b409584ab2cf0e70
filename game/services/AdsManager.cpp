/*
 * Connects the signal bus, the mediation SDK and the publisher SDK to the game's ad offers.
 * Injection stores the three pointers, OnEnable hooks handlers to them and OnDisable takes the
 * same hooks off, so injection has to come before enabling. Level signals start a short coroutine
 * that asks for an interstitial, and closing one loads the next. A rewarded video runs from
 * ShowRewardedVideo through the reward, close and display-failure callbacks, which share
 * _rewardedEarned and end in one of two outcome events.
 */
#include "game/services/AdsManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/flow/Signals.h"

namespace Korvel {

using namespace Engine::Sdk;

REGISTER_COMPONENT(AdsManager) {}

// Copies the component base only: pointers, tokens and flags start at their defaults, so a copy
// needs its own injection and never removes the original's hooks.
AdsManager::AdsManager(const AdsManager& other) : Component(other) {}

void AdsManager::Inject(Engine::Injector& injector) {
    // Both SDKs are optional, which is why each use of them below is guarded by a null check.
    Construct(injector.Resolve<Engine::SignalBus>(), injector.TryResolve<IAdMediationSdk>(),
              injector.TryResolve<IPublisherSdk>());
}

void AdsManager::Construct(Engine::SignalBus* signalBus, IAdMediationSdk* ads, IPublisherSdk* publisher) {
    _signalBus = signalBus;
    _ads = ads;
    _publisher = publisher;
}

void AdsManager::OnEnable() {
    if (_signalBus) {
        _signalBus->Subscribe<LevelLoadNextSignal>(this, &AdsManager::LevelEnd);
        _signalBus->Subscribe<LevelLoadSameSignal>(this, &AdsManager::LevelRestart);
    }
    // The lambda captures this, so its token is kept for OnDisable to remove it by.
    if (_publisher) _tokens.ready = _publisher->onReady.Add([this] { OnCalderReadyEvent(); });
    if (_ads) {
        _tokens.loadFailed = _ads->onAdLoadFailed.Add([this](AdFormat f, AdError e) {
            if (f == AdFormat::Banner) OnBannerAdLoadFailed(e);
        });
        _tokens.hidden = _ads->onAdHidden.Add([this](AdInfo info) {
            if (info.format == AdFormat::Interstitial) OnInterstitialAdClosedEvent();
            if (info.format == AdFormat::Rewarded) RewardedVideoAdClosedEvent();
        });
        _tokens.displayed = _ads->onAdDisplayed.Add([this](AdInfo info) {
            // The publisher SDK is told of the showing because it is also the one asked for
            // permission before an interstitial.
            if (info.format == AdFormat::Interstitial && _publisher) _publisher->OnInterstitialShown();
        });
        _tokens.displayFailed = _ads->onAdDisplayFailed.Add([this](AdInfo info, AdError) {
            if (info.format == AdFormat::Rewarded) RewardedVideoAdShowFailed();
        });
        _tokens.availability = _ads->onRewardedVideoAvailabilityChanged.Add(
            [this](bool v) { OnRewardedVideoAvailabilityChangedEvent(v); });
        _tokens.rewarded =
            _ads->onAdRewarded.Add([this](AdInfo, AdPlacement p) { RewardedVideoAdRewardedEvent(p); });
    }
    // Enabled after the SDK came up (a scene placed later than the start-up): start now.
    if (_publisher && _publisher->IsReady() && !_started) OnCalderReadyEvent();
}

void AdsManager::OnDisable() {
    if (_signalBus) {
        _signalBus->Unsubscribe<LevelLoadNextSignal>(this, &AdsManager::LevelEnd);
        _signalBus->Unsubscribe<LevelLoadSameSignal>(this, &AdsManager::LevelRestart);
    }
    if (_publisher) _publisher->onReady.Remove(_tokens.ready);
    if (_ads) {
        _ads->onAdLoadFailed.Remove(_tokens.loadFailed);
        _ads->onAdHidden.Remove(_tokens.hidden);
        _ads->onAdDisplayed.Remove(_tokens.displayed);
        _ads->onAdDisplayFailed.Remove(_tokens.displayFailed);
        _ads->onRewardedVideoAvailabilityChanged.Remove(_tokens.availability);
        _ads->onAdRewarded.Remove(_tokens.rewarded);
    }
    _tokens = {};
}

void AdsManager::OnCalderReadyEvent() {
    // Set even without a mediation SDK and not reset afterwards, so disabling and enabling again
    // does not load the banner a second time.
    _started = true;
    if (!_ads) return;
    _ads->LoadBanner(BannerSize::Smart, BannerPosition::Bottom);
    _ads->LoadInterstitial();
}

void AdsManager::OnBannerAdLoadFailed(const AdError& error) {
    Engine::Log::Warning("Banner Loading Failed with error msg: " + error.message);
}

void AdsManager::OnInterstitialAdClosedEvent() {
    if (_ads) _ads->LoadInterstitial();
}

bool AdsManager::IsRewardedVideoAvailable() const { return _ads && _ads->IsRewardedVideoAvailable(); }

void AdsManager::ShowRewardedVideo(const std::string& placementName) {
    // A reward left over from an earlier video must not pay for this one.
    _rewardedEarned = false;
    if (!_ads) {
        // No SDK at all is a video that could not be shown.
        onRewardedVideoAdShowFailedEvent.Invoke();
        return;
    }
    if (placementName.empty())
        _ads->ShowRewardedVideo();
    else
        _ads->ShowRewardedVideo(placementName);
}

void AdsManager::RewardedVideoAdRewardedEvent(const AdPlacement&) { _rewardedEarned = true; }

void AdsManager::RewardedVideoAdClosedEvent() {
    if (_rewardedEarned) {
        // Cleared before the event goes out, so that a listener asking for the next video from
        // inside it does not have its state wiped afterwards.
        _rewardedEarned = false;
        onRewardedVideoAdRewardedEvent.Invoke();
        return;
    }
    // The close came before any reward, so the decision is put off instead of failing at once.
    StartRoutine(RecheckReward());
}

void AdsManager::RewardedVideoAdShowFailed() {
    // A video that never opened never closes either: without this the offer would wait forever.
    _rewardedEarned = false;
    onRewardedVideoAdShowFailedEvent.Invoke();
}

// Settles a close that came without a reward. A reward 0.1 s after the close has set the flag by
// the time of the check and succeeds; with none by then, the failure event goes out.
Engine::Routine AdsManager::RecheckReward() {
    co_await Engine::WaitForSecondsRealtime{0.2f};
    if (_rewardedEarned) {
        _rewardedEarned = false;
        onRewardedVideoAdRewardedEvent.Invoke();
    } else {
        onRewardedVideoAdShowFailedEvent.Invoke();
    }
}

void AdsManager::OnRewardedVideoAvailabilityChangedEvent(bool available) {
    // Stored before the event, so a listener that reads the field sees the new value.
    // IsRewardedVideoAvailable asks the SDK and does not use this field.
    rewardedAdsAvailable = available;
    onRewardedVideoAvailabilityChangedEvent.Invoke(available);
}

void AdsManager::TryShowInterstitial() { StartRoutine(TryShowInterstitialAfterDelay()); }
void AdsManager::LevelEnd() { StartRoutine(TryShowInterstitialAfterDelay()); }
void AdsManager::LevelRestart() { StartRoutine(TryShowInterstitialAfterDelay()); }

Engine::Routine AdsManager::TryShowInterstitialAfterDelay() {
    for (int i = 0; i < 5; ++i)
        co_await Engine::NextFrame{};
    // Permission is asked after the wait, so the answer belongs to the frame in which the ad would
    // show.
    if (_publisher && _publisher->IsInterstitialAllowed() && _ads) _ads->ShowInterstitial();
}

void AdsManager::ShowInterstitialDummy() { Engine::Log::Info("Showing interstitial Dummy"); }

void AdsManager::PlayRewardedVideo() { StartRoutine(PlayRewardedVideoRoutine()); }

// Plays out a video without any SDK: pressing C during the first second fails it, otherwise it
// succeeds. With frames of 0.25 s, elapsed reaches 1.0, where neither test holds, and the loop
// ends at 1.25.
Engine::Routine AdsManager::PlayRewardedVideoRoutine() {
    Engine::Log::Info("Showing rewarded video...");
    float elapsed = 0;
    for (;;) {
        if (elapsed < 1 && Engine::Input::GetKeyDown(Engine::KeyCode::C)) {
            onRewardedVideoAdShowFailedEvent.Invoke();
            co_return;
        }
        if (elapsed > 1) break;
        co_await Engine::NextFrame{};
        elapsed += Engine::Time::deltaTime();
    }
    Engine::Log::Info("Reward video successful!");
    onRewardedVideoAdRewardedEvent.Invoke();
}

} // namespace Korvel
