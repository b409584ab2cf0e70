#pragma once
// The publisher SDK as the game sees it: start-up with loaded and ready events, the interstitial
// permission answer, level and design-event reports, and the privacy and tracking prompts.
// LocalPublisherSdk stands in for the real one on this platform: it raises the same events with
// a start-up delay and appends every analytics call as one JSON line to a file in the data folder,
// rotated at a set size so a long run never fills the device.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/World.h"

namespace Engine::Sdk {

class IAdMediationSdk;

class IPublisherSdk {
public:
    virtual ~IPublisherSdk() = default;
    virtual void Init() = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsReady() const = 0;
    // Whether an interstitial may be shown now; the SDK owns the pacing rules.
    virtual bool IsInterstitialAllowed() = 0;
    virtual void OnInterstitialShown() = 0;
    virtual void LevelStarted(int level) = 0;
    virtual void LevelCompleted(int level, std::function<void()> onDone) = 0;
    virtual void LevelFailed(int level, std::function<void()> onDone) = 0;
    virtual void DesignEvent(const std::string& name, const std::string& value) = 0;
    virtual void OpenPrivacySettings() = 0;
    virtual bool IsAppTrackingAuthorizationRequired() const = 0;
    virtual void RequestAppTrackingAuthorization() = 0;

    Event<bool, std::string> onLoaded; // success, error text
    Event<> onReady;
};

struct LocalPublisherSdkSettings {
    float startupDelay = 0.5f;          // real seconds from Init to the loaded event
    float readyDelay = 0.25f;           // real seconds from loaded to ready
    float interstitialCooldown = 30.0f; // real seconds between interstitials
    float firstInterstitialAfter = 45.0f;
    bool failLoad = false; // simulate a missing SDK: loaded(false) and no ready
    std::string logFileName = "analytics.jsonl";
    // The analytics file starts over once a line would take it past this size; the previous one
    // is kept beside it as "<logFileName>.1" (0: never).
    int64_t logMaxBytes = 1 << 20;
    std::string mediationAppKey = "local-app";
};

class LocalPublisherSdk final : public IPublisherSdk, public Subsystem {
public:
    explicit LocalPublisherSdk(World& world);

    void Configure(const LocalPublisherSdkSettings& settings) { _settings = settings; }
    // The publisher SDK brings the mediation SDK up when it has loaded, before its ready event.
    void SetMediation(IAdMediationSdk* mediation) { _mediation = mediation; }
    const LocalPublisherSdkSettings& settings() const { return _settings; }
    // Analytics lines go here; defaults to the data folder.
    void SetLogFile(const std::filesystem::path& path) { _logFile = path; }
    const std::filesystem::path& logFile() const;

    void Init() override;
    bool IsInitialized() const override { return _initCalled; }
    bool IsReady() const override { return _ready; }
    bool IsInterstitialAllowed() override;
    void OnInterstitialShown() override;
    void LevelStarted(int level) override;
    void LevelCompleted(int level, std::function<void()> onDone) override;
    void LevelFailed(int level, std::function<void()> onDone) override;
    void DesignEvent(const std::string& name, const std::string& value) override;
    void OpenPrivacySettings() override;
    bool IsAppTrackingAuthorizationRequired() const override { return _attRequired; }
    void RequestAppTrackingAuthorization() override;
    void SetAppTrackingAuthorizationRequired(bool v) { _attRequired = v; }

    void OnEndOfFrame() override;

    size_t linesWritten() const { return _lines; }
    // How often the game asked whether an interstitial may be shown.
    int interstitialAsks() const { return _interstitialAsks; }

private:
    void Write(const std::string& call, const std::function<void(class JsonLine&)>& fill);
    void RotateIfFull(size_t adding);

    World& _world;
    LocalPublisherSdkSettings _settings;
    mutable std::filesystem::path _logFile;
    bool _initCalled = false;
    bool _loadedRaised = false;
    bool _ready = false;
    bool _attRequired = false;
    double _initAt = 0;
    double _loadedAt = 0;
    double _lastInterstitial = -1;
    size_t _lines = 0;
    int _interstitialAsks = 0;
    IAdMediationSdk* _mediation = nullptr;
};

} // namespace Engine::Sdk
