#include "game/flow/Installers.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"
#include "game/player/Player.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/FeedbackManager.h"
#include "game/services/RateGame.h"
#include "game/weapon/WeaponShooter.h"

namespace Korvel {

using Policy = Engine::SignalBus::Policy;

void GameInstaller::InstallBindings(Engine::Container& container) {
    container.InstallSignalBus();

    container.Bind<GameSettings>()
        .FromInstance(container.Own(std::make_unique<GameSettings>(gameSettings)))
        .AsSingle();
    container.Bind<GeneralSettings>()
        .FromInstance(container.Own(std::make_unique<GeneralSettings>(generalSettings)))
        .AsSingle();
    auto* storage = container.Own(std::make_unique<StorageManager>());
    container.Bind<StorageManager>().FromInstance(storage).AsSingle();
    container.QueueForInject(storage);
    // Injected with the queued objects, then initialised (subscribed) by the container's build.
    auto* rate = container.Own(std::make_unique<RateGame>());
    container.Bind<RateGame>().FromInstance(rate).AsSingle();
    container.QueueForInject(rate);
    container.Bind<GameManager>().FromComponentInHierarchy().AsSingle();

    DeclareSignals(*container.Bus());
}

void AdsInstaller::InstallBindings(Engine::Container& container) {
    container.Bind<AdsManager>().FromComponentInHierarchy().AsSingle();
}

void GameExtraInstaller::InstallBindings(Engine::Container& container) {
    container.Bind<LevelLoader>().FromComponentInHierarchy().AsSingle();
}

void GameInstaller::DeclareSignals(Engine::SignalBus& bus) {
    bus.Declare<LevelLoadSignal>(Policy::Required);
    bus.Declare<LevelStartSignal>(Policy::Required);
    bus.Declare<LevelCompleteSignal>(Policy::Required);
    bus.Declare<LevelFailSignal>(Policy::Required);
    bus.Declare<LevelLoadNextSignal>(Policy::Required);
    bus.Declare<LevelLoadSameSignal>(Policy::Required);
    bus.Declare<ProgressUpdateSignal>(Policy::Optional);
    bus.Declare<GameMessageSignal>(Policy::Optional);
    bus.Declare<GamePopupSignal>(Policy::Optional);
    bus.Declare<ScoreUpdateSignal>(Policy::Optional);
    bus.Declare<CurrencyUpdateSignal>(Policy::Optional);
    bus.Declare<EntityUpdateSignal>(Policy::Optional);
    bus.Declare<GameGestureSignal>(Policy::Optional);
    bus.Declare<CurrencyAddPopupSignal>(Policy::Optional);
    bus.Declare<CrossedWinSignal>(Policy::Optional);
    bus.Declare<ShopItemUnlockSignal>(Policy::Optional);
    bus.Declare<RewardItemClaimSignal>(Policy::Optional);
    bus.Declare<LevelStatsSignal>(Policy::Optional);
}

void LevelInstaller::InstallBindings(Engine::Container& container) {
    container.InstallSignalBus();
    auto* analytics = container.Own(std::make_unique<AnalyticsManager>());
    container.Bind<AnalyticsManager>().FromInstance(analytics).AsSingle();
    container.QueueForInject(analytics);
    container.Bind<GameConfig>()
        .FromInstance(container.Own(std::make_unique<GameConfig>(gameConfig)))
        .AsSingle();
    container.Bind<LevelManager>().FromComponentInHierarchy().AsSingle();
    container.Bind<ConfettiTag>().FromComponentInHierarchy().AsSingle();
    container.Bind<Vantor::Player>().FromComponentInHierarchy().AsSingle();
    container.Bind<Vantor::WeaponShooter>().FromComponentInHierarchy().AsSingle();
    DeclareSignals(*container.Bus());
}

void LevelInstaller::DeclareSignals(Engine::SignalBus& bus) {
    using S = GameSignals;
    bus.Declare<S::SplineTriggerSignal>(Policy::Optional);
    bus.Declare<S::EnemiesTriggerCompleteSignal>(Policy::Optional);
    bus.Declare<S::EnemyKilledSignal>(Policy::Optional);
    bus.Declare<S::ShootableSlicedSignal>(Policy::Optional);
    bus.Declare<S::EnemySlicedPerfectSignal>(Policy::Optional);
    bus.Declare<S::WeaponShootSignal>(Policy::Optional);
    bus.Declare<S::WeaponHitSignal>(Policy::Optional);
    bus.Declare<S::WeaponBounceSignal>(Policy::Optional);
    bus.Declare<S::PlayerGetsHitSignal>(Policy::Optional);
    bus.Declare<S::HitShieldSignal>(Policy::Optional);
    bus.Declare<S::MultiplySignal>(Policy::Optional);
    bus.Declare<S::ExplosionSignal>(Policy::Optional);
    bus.Declare<S::PortalSignal>(Policy::Optional);
}

namespace Items {

void ItemsInstaller::InstallBindings(Engine::Container& container) {
    Engine::SignalBus* bus = container.Bus();
    if (!bus) {
        Engine::Log::Error("ItemsInstaller: the container has no signal bus; install GameInstaller first");
        return;
    }
    DeclareSignals(*bus);
}

void ItemsInstaller::DeclareSignals(Engine::SignalBus& bus) {
    bus.Declare<ItemSignals::ActiveItemChanged>(Policy::Optional);
}

} // namespace Items
} // namespace Korvel
