#pragma once
// One reusable offer to watch a video for a reward: a claim button that starts a rewarded video,
// and an optional skip button that appears only after a delay. The set tells its owner through two
// plain events when the reward of a video it started was paid, or when the player skipped. While a
// video plays the claim button stays off; a failed video turns it back on if another is available.
// RewardedVideoButtonsSceneEvent ties a set to actions authored in the scene.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Korvel {

class AdsManager;
struct GameConfig;

class RewardedVideoButtonsUI final : public Engine::Component {
    DR_COMPONENT(RewardedVideoButtonsUI)
public:
    RewardedVideoButtonsUI() = default;
    RewardedVideoButtonsUI(const RewardedVideoButtonsUI& other);

    void Inject(Engine::Injector& injector) override;
    void Construct(AdsManager* adsManager, GameConfig* gameConfig);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Owners call it each time they show the set.
    void Activate();
    bool ClaimInteraction() const;
    void SetClaimInteraction(bool value);
    void ShowNoButton();
    // What a tap on the claim button does.
    void Claim();

    std::string rewardedPlacementName;
    Engine::Ref<Engine::UI::Button> claimButton;
    Engine::Ref<Engine::UI::Text> claimText;
    bool hasCancel = true;
    bool overrideSkipDelay = false;
    float skipDelay = 2;
    Engine::Ref<Engine::UI::Button> cancelButton;

    Engine::Event<> rewardClaimed;
    Engine::Event<> cancelButtonClicked;

    bool showingRewardedVideo() const { return _showingRewardedVideo; }

private:
    void OnRewarded();
    void OnShowFailed();

    AdsManager* _adsManager = nullptr;
    GameConfig* _gameConfig = nullptr;
    bool _showingRewardedVideo = false;
    struct Tokens {
        uint64_t claim = 0, cancel = 0, availability = 0, rewarded = 0, failed = 0;
    } _tokens;
};

class RewardedVideoButtonsSceneEvent final : public Engine::Component {
    DR_COMPONENT(RewardedVideoButtonsSceneEvent)
public:
    RewardedVideoButtonsSceneEvent() = default;
    RewardedVideoButtonsSceneEvent(const RewardedVideoButtonsSceneEvent& other);

    void OnEnable() override;
    void OnDisable() override;

    Engine::Ref<RewardedVideoButtonsUI> rewardedVideoButtonsUI;
    Engine::SceneEvent<> onClaimEvent;
    Engine::SceneEvent<> onCancelEvent;

private:
    Engine::Ref<RewardedVideoButtonsUI> _listening;
    uint64_t _claimToken = 0, _cancelToken = 0;
};

} // namespace Korvel
