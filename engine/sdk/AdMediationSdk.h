#pragma once
// The ad mediation SDK as the game sees it: initialise, then load and show a banner, an
// interstitial and a rewarded video, with the events a mediation SDK raises (loaded, load failed,
// displayed, display failed, hidden, clicked, rewarded, revenue paid, rewarded availability).
//
// LocalAdMediationSdk stands in for the real one on this platform. Fill, load delay and failures
// come from its settings (content/settings/AdMediation.json), so no-fill and failure paths can be
// played. The adverts it shows are real screens over the game: a banner strip at the bottom, a
// full-screen interstitial whose close button appears when its countdown ends, and a full-screen
// rewarded video that pays when its countdown has run out and the player closes it; closed early
// it pays nothing. Every call and event is appended as one JSON line to a file in the data folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace Engine {
class GameObject;
namespace UI {
class Text;
class Image;
class Button;
} // namespace UI
} // namespace Engine

namespace Engine::Sdk {

enum class AdFormat : uint8_t { Banner, Interstitial, Rewarded };
enum class BannerSize : uint8_t { Smart, Standard };
enum class BannerPosition : uint8_t { Bottom, Top };

const char* AdFormatName(AdFormat format);

struct AdInfo {
    AdFormat format = AdFormat::Banner;
    std::string placement;
    std::string network;
    double revenue = 0; // in US dollars, per impression
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

class IAdMediationSdk {
public:
    virtual ~IAdMediationSdk() = default;

    virtual void Init(const std::string& appKey) = 0;
    virtual bool IsInitialized() const = 0;

    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void HideBanner() = 0;
    virtual void DisplayBanner() = 0;
    virtual void DestroyBanner() = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial(const std::string& placement = {}) = 0;

    // Rewarded videos load by themselves after Init and after every show.
    virtual bool IsRewardedVideoAvailable() const = 0;
    // An empty name shows the default placement.
    virtual void ShowRewardedVideo(const std::string& placement = {}) = 0;

    Event<AdInfo> onAdLoaded;
    Event<AdFormat, AdError> onAdLoadFailed;
    Event<AdInfo> onAdDisplayed;
    Event<AdInfo, AdError> onAdDisplayFailed;
    Event<AdInfo> onAdHidden; // an interstitial or rewarded video closed
    Event<AdInfo> onAdClicked;
    Event<AdInfo, AdPlacement> onAdRewarded;
    Event<AdInfo> onAdRevenuePaid;
    Event<bool> onRewardedVideoAvailabilityChanged;
};

struct LocalAdSettings {
    float fillRate = 1;            // 0..1: chance that a load finds an advert
    float loadDelay = 1;           // real seconds from a load request to its loaded or failed event
    float retryDelay = 5;          // real seconds before a rewarded video that failed to load is tried again
    float displayFailRate = 0;     // 0..1: chance that showing a loaded advert fails
    bool failInit = false;         // every load fails: the adapters never came up
    float interstitialSeconds = 5; // countdown before the interstitial can be closed
    float rewardedSeconds = 8;     // length of the rewarded video
    double bannerRevenue = 0.0005;
    double interstitialRevenue = 0.01;
    double rewardedRevenue = 0.02;
    std::string defaultPlacement = "DefaultRewardedVideo";
    std::string rewardName = "Reward";
    int rewardAmount = 1;
    uint32_t seed = 1; // fill and failure draws: the same settings give the same run
    std::string logFileName = "ads.jsonl";
};

// Reads the settings file; on a bad file returns nothing and sets `error` to the file, the JSON
// pointer of the bad field and what was expected. Fields left out keep their defaults.
std::optional<LocalAdSettings> LoadLocalAdSettings(const std::filesystem::path& file, std::string& error);

class LocalAdMediationSdk final : public IAdMediationSdk, public Subsystem {
public:
    explicit LocalAdMediationSdk(World& world);
    ~LocalAdMediationSdk() override;

    void Configure(const LocalAdSettings& settings);
    const LocalAdSettings& settings() const { return _settings; }
    void SetLogFile(const std::filesystem::path& path) { _logFile = path; }
    const std::filesystem::path& logFile() const;

    void Init(const std::string& appKey) override;
    bool IsInitialized() const override { return _initialized; }
    void LoadBanner(BannerSize size, BannerPosition position) override;
    void HideBanner() override;
    void DisplayBanner() override;
    void DestroyBanner() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return _interstitial.state == State::Ready; }
    void ShowInterstitial(const std::string& placement = {}) override;
    bool IsRewardedVideoAvailable() const override { return _rewarded.state == State::Ready; }
    void ShowRewardedVideo(const std::string& placement = {}) override;

    // What the player does on a showing advert (its buttons call these).
    void CloseShowingAd();
    void ClickShowingAd();
    void ClickBanner();

    // Which full-screen advert is up, and how many seconds its countdown still runs.
    std::optional<AdFormat> showingFormat() const;
    float secondsLeft() const;
    bool closeAvailable() const;
    bool bannerVisible() const;
    GameObject* bannerObject() const;
    GameObject* showingObject() const;

    void OnFrameStart() override;

private:
    enum class State : uint8_t { Idle, Loading, Ready, Showing };
    struct Slot {
        State state = State::Idle;
        double dueAt = 0;
    };
    struct Showing {
        AdInfo info;
        double startedAt = 0;
        float duration = 0;
        bool finished = false;
        Ref<GameObject> screen;
        Ref<UI::Text> countdown;
        Ref<UI::Image> progress;
        Ref<GameObject> closeButton;
        Ref<UI::Text> status;
        Ref<GameObject> leaveEarly;
    };

    void StartLoad(Slot& slot);
    bool Draw(float chance);
    AdInfo Info(AdFormat format, const std::string& placement) const;
    void FinishLoad(AdFormat format, Slot& slot);
    void ShowBannerScreen();
    void BuildFullScreen(Showing& s);
    void UpdateShowing(double now);
    void Write(const char* kind, const std::string& name, const std::function<void(class AdJsonLine&)>& fill);

    World& _world;
    LocalAdSettings _settings;
    mutable std::filesystem::path _logFile;
    std::mt19937 _rng;
    bool _initialized = false;
    Slot _banner, _interstitial, _rewarded;
    bool _bannerWanted = false;
    bool _bannerHidden = false;
    BannerPosition _bannerPosition = BannerPosition::Bottom;
    Ref<GameObject> _bannerScreen;
    std::optional<Showing> _showing;
    bool _lastAvailability = false;
};

} // namespace Engine::Sdk
