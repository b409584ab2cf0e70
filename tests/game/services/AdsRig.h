#pragma once
// The global part's view of advertising for tests: the bus with the global signals, both SDK
// stand-ins brought up the way the publisher does it (fast loads, short adverts, no pacing), and
// the ads manager on an object of its own, its outcomes counted.
#include "engine/di/SignalBus.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/flow/Installers.h"
#include "game/services/AdsManager.h"
#include "support/TestWorld.h"

namespace AdsTest {

using namespace Korvel;
using namespace Engine::Sdk;

struct AdsRig {
    explicit AdsRig(float fillRate = 1, float interstitialCooldown = 0) {
        GameInstaller::DeclareSignals(bus);
        publisher.SetLogFile(dir.File("analytics.jsonl"));
        LocalPublisherSdkSettings ps;
        ps.startupDelay = 0.05f;
        ps.readyDelay = 0.05f;
        ps.firstInterstitialAfter = 0;
        ps.interstitialCooldown = interstitialCooldown;
        publisher.Configure(ps);
        ads.SetLogFile(dir.File("ads.jsonl"));
        LocalAdSettings as;
        as.fillRate = fillRate;
        as.loadDelay = 0.1f;
        as.retryDelay = 0.5f;
        as.interstitialSeconds = 1;
        as.rewardedSeconds = 2;
        ads.Configure(as);
        publisher.SetMediation(&ads);
        // Injected before it wakes, as the container does it.
        auto* go = tw.Create("Ads");
        go->SetActive(false);
        manager = go->AddComponent<AdsManager>();
        manager->Construct(&bus, &ads, &publisher);
        go->SetActive(true);
        manager->onRewardedVideoAdRewardedEvent.Add([this] { ++paid; });
        manager->onRewardedVideoAdShowFailedEvent.Add([this] { ++failed; });
        publisher.Init();
        tw.StepSeconds(0.5f); // ready, banner and interstitial loaded, a rewarded video loaded
    }

    TempDir dir;
    TestWorld tw;
    LocalPublisherSdk& publisher = tw.world().GetSubsystem<LocalPublisherSdk>();
    LocalAdMediationSdk& ads = tw.world().GetSubsystem<LocalAdMediationSdk>();
    Engine::SignalBus bus;
    AdsManager* manager = nullptr;
    int paid = 0, failed = 0;
};

} // namespace AdsTest
