#pragma once
// The game's only gateway to advertising. When the publisher SDK is ready it loads the banner
// (smart size, bottom; never hidden by the game) and the first interstitial. Every next-level
// and every retry request offers an interstitial five frames later; the publisher SDK alone
// decides whether it shows. Rewarded videos pass their reward on only once the video has closed:
// a reward callback that comes up to 0.2 s of real time after the close still counts, anything
// else is a failure. The outcome reaches the rewarded-video buttons through three plain events.
// Lives in the global part, so the interstitial attempt outlives the level reload it rides on.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/di/SignalBus.h"

namespace Engine::Sdk {
class IAdMediationSdk;
class IPublisherSdk;
struct AdInfo;
struct AdError;
struct AdPlacement;
} // namespace Engine::Sdk

namespace Korvel {

struct LevelLoadNextSignal;
struct LevelLoadSameSignal;

class AdsManager final : public Engine::Component {
    DR_COMPONENT(AdsManager)
public:
    AdsManager() = default;
    AdsManager(const AdsManager& other);

    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, Engine::Sdk::IAdMediationSdk* ads,
                   Engine::Sdk::IPublisherSdk* publisher);

    void OnEnable() override;
    void OnDisable() override;

    bool IsRewardedVideoAvailable() const;
    void ShowRewardedVideo(const std::string& placementName);
    void TryShowInterstitial();
    void LevelEnd();
    void LevelRestart();
    // Development substitutes, not called by the game.
    void ShowInterstitialDummy();
    void PlayRewardedVideo();

    bool rewardedAdsAvailable = false;
    Engine::Event<bool> onRewardedVideoAvailabilityChangedEvent;
    Engine::Event<> onRewardedVideoAdRewardedEvent;
    Engine::Event<> onRewardedVideoAdShowFailedEvent;

    bool rewardedEarned() const { return _rewardedEarned; }

private:
    void OnCalderReadyEvent();
    void OnBannerAdLoadFailed(const Engine::Sdk::AdError& error);
    void OnInterstitialAdClosedEvent();
    void OnRewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdRewardedEvent(const Engine::Sdk::AdPlacement& placement);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdShowFailed();
    Engine::Routine TryShowInterstitialAfterDelay();
    Engine::Routine RecheckReward();
    Engine::Routine PlayRewardedVideoRoutine();

    Engine::SignalBus* _signalBus = nullptr;
    Engine::Sdk::IAdMediationSdk* _ads = nullptr;
    Engine::Sdk::IPublisherSdk* _publisher = nullptr;
    bool _rewardedEarned = false;
    bool _started = false; // the ready event has been handled
    struct Tokens {
        uint64_t ready = 0, loadFailed = 0, displayed = 0, displayFailed = 0, hidden = 0, rewarded = 0,
                 availability = 0;
    } _tokens;
};

} // namespace Korvel
