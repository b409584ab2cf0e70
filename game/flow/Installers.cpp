/*
 * Fills the dependency containers: a global scope with settings, stores and level-flow signals,
 * and a level scope with its services, neighbour lookups and gameplay signals. A binding takes one
 * of three shapes: an object created here and handed to the container, a component found in the
 * scene hierarchy and shared, or a component looked up relative to the object that asks.
 * GameInstaller and LevelInstaller install a bus first and declare their signals on it last.
 * ItemsInstaller installs none, so it has to run on a container that already has one.
 */
#include "game/flow/Installers.h"

#include <memory>

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "engine/slicer/SliceKnife.h"
#include "game/enemies/Accessory.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemySaucerMover.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/EnemyStats.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Signals.h"
#include "game/items/ItemsManager.h"
#include "game/items/ItemsStorage.h"
#include "game/persistence/StorageManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerHand.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/FeedbackManager.h"
#include "game/services/RateGame.h"
#include "game/ui/UIUtils.h"
#include "game/weapon/KnifeSliceableAsync.h"
#include "game/weapon/SlicedObjects.h"
#include "game/weapon/WeaponShooter.h"

namespace Korvel {

using Policy = Engine::SignalBus::Policy;

void GameInstaller::InstallBindings(Engine::Container& container) {
    // Has to come first: the last step dereferences container.Bus() without a check, so the bus
    // must exist by then.
    container.InstallSignalBus();

    // The container gets a copy of the settings, so changing this installer's fields after the
    // call does not reach the objects that resolve them. The same holds for the general settings
    // below.
    container.Bind<GameSettings>()
        .FromInstance(container.Own(std::make_unique<GameSettings>(gameSettings)))
        .AsSingle();
    container.Bind<GeneralSettings>()
        .FromInstance(container.Own(std::make_unique<GeneralSettings>(generalSettings)))
        .AsSingle();
    // Created here rather than found in a scene. The container owns it, and the raw pointer that
    // comes back is used both to bind it and to queue it.
    auto* storage = container.Own(std::make_unique<StorageManager>());
    container.Bind<StorageManager>().FromInstance(storage).AsSingle();
    // Binding offers the store to others; queueing is what gets its own dependencies filled in
    // when the container is built, so it should not be put to work from within this method.
    container.QueueForInject(storage);
    // Injected with the queued objects, then initialised (subscribed) by the container's build.
    auto* rate = container.Own(std::make_unique<RateGame>());
    container.Bind<RateGame>().FromInstance(rate).AsSingle();
    container.QueueForInject(rate);
    // Looked up, not created, so the global part must contain a GameManager. LevelManager keeps
    // the flag for initialised analytics on it, because it outlives the level scenes.
    container.Bind<GameManager>().FromComponentInHierarchy().AsSingle();

    DeclareSignals(*container.Bus());
}

void AdsInstaller::InstallBindings(Engine::Container& container) {
    container.Bind<AdsManager>().FromComponentInHierarchy().AsSingle();
}

void GameExtraInstaller::InstallBindings(Engine::Container& container) {
    // LevelManager::LoadSame does not use this binding; it searches the world for a live loader
    // instead.
    container.Bind<LevelLoader>().FromComponentInHierarchy().AsSingle();
}

void GameInstaller::DeclareSignals(Engine::SignalBus& bus) {
    // The six signals that move the game from level to level are the ones declared Required.
    bus.Declare<LevelLoadSignal>(Policy::Required);
    bus.Declare<LevelStartSignal>(Policy::Required);
    bus.Declare<LevelCompleteSignal>(Policy::Required);
    bus.Declare<LevelFailSignal>(Policy::Required);
    bus.Declare<LevelLoadNextSignal>(Policy::Required);
    bus.Declare<LevelLoadSameSignal>(Policy::Required);
    // From here on the signals are Optional: they carry news for the interface and for reports,
    // and the shown level changes do not wait on them.
    bus.Declare<ProgressUpdateSignal>(Policy::Optional);
    bus.Declare<GameMessageSignal>(Policy::Optional);
    bus.Declare<GamePopupSignal>(Policy::Optional);
    bus.Declare<ScoreUpdateSignal>(Policy::Optional);
    bus.Declare<CurrencyUpdateSignal>(Policy::Optional);
    bus.Declare<EntityUpdateSignal>(Policy::Optional);
    bus.Declare<GameGestureSignal>(Policy::Optional);
    bus.Declare<CurrencyAddPopupSignal>(Policy::Optional);
    bus.Declare<CrossedWinSignal>(Policy::Optional);
    // LevelManager turns this signal and the two after it into analytics events. They are declared
    // globally although that listener lives in a level scene.
    bus.Declare<ShopItemUnlockSignal>(Policy::Optional);
    bus.Declare<RewardItemClaimSignal>(Policy::Optional);
    bus.Declare<LevelStatsSignal>(Policy::Optional);
}

void UIInstaller::InstallBindings(Engine::Container& container) {
    container.Bind<UIUtils>().FromComponentInHierarchy().AsSingle();
}

void LevelInstaller::InstallBindings(Engine::Container& container) {
    // The level has a bus of its own, so the signals declared on it below go away with the level
    // instead of gathering on the global bus.
    container.InstallSignalBus();
    // A new AnalyticsManager is made for each level container. Whatever must survive a level
    // change cannot be kept in it.
    auto* analytics = container.Own(std::make_unique<AnalyticsManager>());
    container.Bind<AnalyticsManager>().FromInstance(analytics).AsSingle();
    container.QueueForInject(analytics);
    // Copied like the global settings, but once per level container, so two levels can be played
    // with different numbers and styles.
    container.Bind<GameConfig>()
        .FromInstance(container.Own(std::make_unique<GameConfig>(gameConfig)))
        .AsSingle();
    container.Bind<SkinConfig>()
        .FromInstance(container.Own(std::make_unique<SkinConfig>(skinConfig)))
        .AsSingle();
    // This binding and the scene lookups after it are single: the whole level shares one instance
    // of each.
    container.Bind<LevelManager>().FromComponentInHierarchy().AsSingle();
    container.Bind<ConfettiTag>().FromComponentInHierarchy().AsSingle();
    // On the level's interface canvas, copied into the scene when the level starts.
    container.Bind<UIUtils>().FromComponentInHierarchy().AsSingle();
    container.Bind<Vantor::Player>().FromComponentInHierarchy().AsSingle();
    container.Bind<Vantor::WeaponShooter>().FromComponentInHierarchy().AsSingle();
    // The disc's parts: its blade (kept on an inactive child until it flies), sound and trail;
    // the rider's throwing hand below the player.
    container.Bind<Engine::SliceKnife>().FromComponentInChildren(true).AsTransient();
    // Transient, so the search starts from the object that asks. A single binding would share one
    // object's sound with all the others.
    container.Bind<Engine::AudioSource>().FromComponentSibling().AsTransient();
    container.Bind<Engine::TrailRenderer>().FromComponentSibling().AsTransient();
    // False leaves inactive children out, unlike the blade's lookup above, which has to find a
    // part that is switched off.
    container.Bind<Vantor::PlayerHand>().FromComponentInChildren(false).AsTransient();
    // Kept apart from the level's shared services, because these bindings depend on which object
    // is asking.
    BindEnemyNeighbours(container);
    DeclareSignals(*container.Bus());
}

// Each enemy component is handed its neighbours relative to its own object.
void LevelInstaller::BindEnemyNeighbours(Engine::Container& container) {
    using namespace Vantor;
    container.Bind<Enemy>().FromComponentSibling().AsTransient();
    container.Bind<EnemyCharacter>().FromComponentInChildren(false).AsTransient();
    container.Bind<EnemyStats>().FromComponentSibling().AsTransient();
    container.Bind<EnemySlice>().FromComponentSibling().AsTransient();
    // The search goes upward here: the trigger sits above the enemies that ask for it, and true
    // also accepts one on an inactive object.
    container.Bind<EnemiesTrigger>().FromComponentInParents(true).AsTransient();
    container.Bind<RagdollHolder>().FromComponentSibling().AsTransient();
    container.Bind<EnemySensor>().FromComponentSibling().AsTransient();
    // The animation playback component next to its user (the enemy clip driver, the hand).
    container.Bind<Engine::ClipPlayer>().FromComponentSibling().AsTransient();
    // Bodies, colliders and slicing parts next to their users (shots, held weapons, accessories,
    // cut props, the disc).
    container.Bind<Engine::Rigidbody>().FromComponentSibling().AsTransient();
    container.Bind<Engine::Collider>().FromComponentSibling().AsTransient();
    container.Bind<KnifeSliceableAsync>().FromComponentSibling().AsTransient();
    container.Bind<CreatedObjectSliced>().FromComponentSibling().AsTransient();
    // A list binding, since one object can have several accessories below it. Inactive accessories
    // are included, while the pickers on the next line are found only when active.
    container.BindList<AccessoryBase>().FromComponentsInChildren(true).AsTransient();
    container.BindList<AccessoryPicker>().FromComponentsInChildren(false).AsTransient();
}

void LevelInstaller::DeclareSignals(Engine::SignalBus& bus) {
    using S = GameSignals;
    // Declared on the bus that is passed in; InstallBindings passes the level's own, not the
    // global one.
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
    // Checked before the first binding, so a wrong install order logs an error and adds nothing,
    // rather than leaving the item services bound with no signal to announce changes.
    if (!bus) {
        Engine::Log::Error("ItemsInstaller: the container has no signal bus; install GameInstaller first");
        return;
    }
    // The catalogue and the records live on the global part's items object (prefabs/items/Items).
    container.Bind<IItemStorage>().FromComponentInHierarchy().AsSingle();
    container.Bind<ItemsStorage>().FromComponentInHierarchy().AsSingle();
    container.Bind<ItemsManager>().FromComponentInHierarchy().AsSingle();
    DeclareSignals(*bus);
}

void ItemsInstaller::DeclareSignals(Engine::SignalBus& bus) {
    // Names the item by two numbers, its type id and its item id, so a listener needs both to tell
    // which item is meant.
    bus.Declare<ItemSignals::ActiveItemChanged>(Policy::Optional);
}

} // namespace Items
} // namespace Korvel
