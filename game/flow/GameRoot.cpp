/*
 * Wires the game together: it loads the settings, fills the global container, creates the objects
 * that last for the whole run, and then gives each new scene a container as the scene manager
 * reports it. BuildGlobal has to come before the first scene load, because the scene handler
 * ignores scenes until _built is set. Containers of level and interface scenes are kept in
 * _levels, keyed by scene address and checked by handle, and are swept out once their scene is
 * gone.
 */
#include "game/flow/GameRoot.h"

#include <charconv>

#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/sdk/ReviewService.h"
#include "engine/ui/Build.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/flow/GameManager.h"
#include "game/flow/Installers.h"
#include "game/flow/LevelConfigs.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/LoadUI.h"
#include "game/flow/SettingsJson.h"
#include "game/framework/DebugOptions.h"
#include "game/framework/GameNameInstaller.h"
#include "game/persistence/StorageManager.h"
#include "game/services/AdsManager.h"
#include "game/services/FeedbackManager.h"
#include "game/services/PublisherSdkSettings.h"
#include "game/ui/UIUtils.h"

namespace Korvel {
namespace {

constexpr const char* kItemsPrefab = "prefabs/items/Items";
// The game feel every level shares: feedback manager, win sparkles and confetti.
constexpr const char* kLevelFeedbackPrefab = "prefabs/flow/LevelFeedback";

// Picks the settings in order of precedence: the record given in the options, then the file, then
// the defaults of T. A given record means the file is not even opened, and falling to the defaults
// is logged as a warning.
template <typename T>
T LoadOr(const std::optional<T>& given, const std::filesystem::path& file) {
    if (given) return *given;
    if (auto loaded = LoadSettingsFile<T>(file)) return *loaded;
    Engine::Log::WarningF("{}: using the built-in defaults", file.string());
    return T{};
}

} // namespace

GameRoot::GameRoot(Engine::World& world) : _world(world) {
    auto& scenes = world.GetSubsystem<Engine::SceneManager>();
    // The handlers capture a weak pointer because they may be called after this root is destroyed:
    // _alive has then gone, the lock fails, and they return before touching any member.
    std::weak_ptr<bool> alive = _alive;
    scenes.onSceneCreated.Add([this, alive](Engine::Scene& scene) {
        // Scenes created before BuildGlobal are passed over, as the global container has no
        // bindings to offer yet.
        if (alive.lock() && _built) AttachScene(scene);
    });
    scenes.sceneUnloaded.Add([this, alive](const std::string&, int) {
        if (!alive.lock()) return;
        DropUnloadedLevels();
        _global.PruneScenes();
    });
}

GameRoot::~GameRoot() {
    *_alive = false;
    // Level containers are children of the global one: they go first.
    _levels.clear();
    // BuildGlobal handed the debug options the GameManager and the save system; they must let go
    // of them here, before the members that own or reach these are destroyed.
    if (_built) Quillon::Lite::DebugOptions::ForgetDependencies();
}

void GameRoot::LoadSettings(const GameRootOptions& options) {
    auto folder = _world.GetSubsystem<Engine::ContentCache>().root() / options.settingsFolder;
    _gameSettings = LoadOr(options.gameSettings, folder / "GameSettings.json");
    _generalSettings = LoadOr(options.generalSettings, folder / "GeneralSettings.json");
    _gameConfig = LoadOr(options.gameConfig, folder / "GameConfig.json");
    _skinConfig = LoadOr(options.skinConfig, folder / "SkinConfig.json");
    std::error_code ec;
    // This file is optional: when it is absent the SDK keeps its own settings and nothing is
    // logged, unlike the four above, which warn.
    if (std::filesystem::exists(folder / "PublisherSdk.json", ec))
        if (auto sdk = LoadSettingsFile<PublisherSdkSettings>(folder / "PublisherSdk.json"))
            _world.GetSubsystem<Engine::Sdk::LocalPublisherSdk>().Configure(sdk->local);
}

void GameRoot::BuildGlobal(const GameRootOptions& options) {
    if (_built) {
        Engine::Log::Warning(
            "GameRoot: the global part is built once per run; the second request is ignored");
        return;
    }
    // From here on the scene handler attaches new scenes, and another call is turned away above.
    _built = true;
    LoadSettings(options);

    // Bindings and signals first, then the queued plain objects, then the objects that wake.
    GameInstaller game;
    game.gameSettings = _gameSettings;
    game.generalSettings = _generalSettings;
    game.InstallBindings(_global);
    _framework.InstallBindings(_global);
    AdsInstaller().InstallBindings(_global);
    GameExtraInstaller().InstallBindings(_global);
    Items::ItemsInstaller().InstallBindings(_global);
    Engine::Sdk::IPublisherSdk* sdk = &_world.GetSubsystem<Engine::Sdk::LocalPublisherSdk>();
    // The SDK, the adverts and the review service are subsystems of the world; the container is
    // given pointers to them and does not create them. They are bound before Build so that the
    // global objects can resolve them.
    _global.Bind<Engine::Sdk::IPublisherSdk>().FromInstance(sdk).AsSingle();
    auto& ads = _world.GetSubsystem<Engine::Sdk::LocalAdMediationSdk>();
    {
        auto file =
            _world.GetSubsystem<Engine::ContentCache>().root() / options.settingsFolder / "AdMediation.json";
        std::string error;
        if (auto s = Engine::Sdk::LoadLocalAdSettings(file, error))
            ads.Configure(*s);
        else
            Engine::Log::WarningF("{}; the advert stand-in uses its built-in defaults", error);
    }
    _world.GetSubsystem<Engine::Sdk::LocalPublisherSdk>().SetMediation(&ads);
    _global.Bind<Engine::Sdk::IAdMediationSdk>().FromInstance(&ads).AsSingle();
    Engine::Sdk::IReviewService* review = &_world.GetSubsystem<Engine::Sdk::LocalReviewService>();
    _global.Bind<Engine::Sdk::IReviewService>().FromInstance(review).AsSingle();

    // The lasting scene is attached and the container built before the scene gets its global
    // objects, so that GameManager and the rest find their bindings when they are injected.
    Engine::Scene& lasting = _world.DontDestroyOnLoadScene();
    _global.Attach(lasting);
    _global.Build();

    // Holds back waking until the batch ends, so that the manager, the loader, the items and the
    // loading screen all exist and have their fields set before the first of them runs.
    _world.BeginActivationBatch();
    Engine::GameObject* global = lasting.CreateGameObject("Global");
    GameManager* gameManager = global->AddComponent<GameManager>();
    global->AddComponent<LevelLoader>();
    global->AddComponent<AdsManager>();
    _globalObject = global;
    // The item catalogue and the player's item records, kept for the whole run.
    Engine::ContentError itemsError;
    if (Engine::GameObject* items =
            Engine::Resources::Load<Engine::GameObject>(_world, kItemsPrefab, &itemsError))
        _world.Instantiate(*items, &global->transform());
    BuildLoadingScreen(lasting);
    _world.EndActivationBatch();
    // The debug options reach the level flow and the save data through these.
    Quillon::Lite::DebugOptions::AddGameDependencies(gameManager);
    Quillon::Lite::DebugOptions::AddFrameworkLiteDependencies(_framework.saveSystem());
}

// Builds the loading screen in code, so it needs no prefab: a full background, a bar and a fill
// inside it. LoadUI gets the group, to show and hide the whole screen, and the fill, to show
// progress. Called inside the activation batch, so both are set before LoadUI wakes.
void GameRoot::BuildLoadingScreen(Engine::Scene& scene) {
    using namespace Engine::UI;
    Engine::GameObject* go = scene.CreateGameObject("LoadUI");
    RequireRect(*go);
    Canvas* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = 1000; // over every screen of the game
    CanvasGroup* group = go->AddComponent<CanvasGroup>();
    // Hidden and see-through for the pointer until the first load is shown.
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;

    RectTransform& root = canvas->rectTransform();
    RectTransform& bg = CreateElement(root, "Background");
    bg.Stretch();
    bg.gameObject().AddComponent<Image>()->color = Engine::Color{0.08f, 0.09f, 0.14f, 1};

    RectTransform& track =
        CreateElement(root, "Bar", {0.5f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.5f}, {0, 0}, {720, 48});
    Image* trackImage = track.gameObject().AddComponent<Image>();
    trackImage->shape = Shape::RoundedRectangle;
    // Half of the bar's height of 48, which makes its ends full half circles; change both
    // together.
    trackImage->cornerRadius = 24;
    trackImage->color = Engine::Color{1, 1, 1, 0.18f};

    RectTransform& fillRect = CreateElement(track, "Fill");
    fillRect.Stretch();
    Image* fill = fillRect.gameObject().AddComponent<Image>();
    fill->shape = Shape::RoundedRectangle;
    fill->cornerRadius = 24;
    fill->color = Engine::Color{1.0f, 0.8f, 0.25f, 1};
    // The rectangle always spans the whole bar and fillAmount decides how much of it is drawn,
    // from 0 for none to 1 for all, so progress needs no change of layout.
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;

    LoadUI* load = go->AddComponent<LoadUI>();
    load->canvas = group;
    load->loadingBarFill = fill;
    _loadUI = load;
}

void GameRoot::Boot(const GameRootOptions& options) {
    // Must come before the load, or scene 0 would be created without a container. On a second Boot
    // this only warns, and the scene is still loaded again.
    BuildGlobal(options);
    _world.GetSubsystem<Engine::SceneManager>().LoadScene(0, Engine::LoadSceneMode::Single);
}

// Tells a level by its LevelManagerBase, inactive ones included, or else by a name that is wholly
// a positive number. The search needs the scene's objects to exist already, though not to be
// awake.
bool GameRoot::IsLevelScene(const Engine::Scene& scene) {
    // A level is what the scene holds, not what it is called: a LoopMain level may have any name.
    if (scene.FindObjectOfType<LevelManagerBase>(true)) return true;
    const std::string& name = scene.name();
    int value = 0;
    auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The whole name has to be used up: "12" gives 12 and passes, while "12a" stops early, "0" and
    // "-3" are not positive, and a number too large for int sets err; all of these are refused.
    return !name.empty() && err == std::errc() && end == name.data() + name.size() && value > 0;
}

// The level test goes first, so a level scene that also holds UIUtils counts as a level and gets a
// level container.
bool GameRoot::IsInterfaceScene(const Engine::Scene& scene) {
    return !IsLevelScene(scene) && scene.FindObjectOfType<UIUtils>(true);
}

Engine::Container& GameRoot::AttachScene(Engine::Scene& scene) {
    // Clears out gone scenes first, since a new scene may be given the address of an old one, and
    // the address is the key in _levels.
    DropUnloadedLevels();
    _global.PruneScenes();
    if (IsLevelScene(scene)) return AttachLevel(scene);
    if (IsInterfaceScene(scene)) return AttachInterface(scene);
    // Any other scene shares the global container and gets no entry in _levels, so both container
    // lookups return null for it.
    _global.Attach(scene);
    return _global;
}

// Makes the scene's container in a fixed order: choose the configs, install the bindings, attach
// the scene, build. The entry in _levels then owns the container, and the feedback is added last
// so that its objects meet a finished one.
Engine::Container& GameRoot::AttachLevel(Engine::Scene& scene) {
    auto container = std::make_unique<Engine::Container>(&_global, "level " + scene.name());
    LevelInstaller installer;
    installer.gameConfig = _gameConfig;
    installer.skinConfig = _skinConfig;
    // The scene's own assets, already read (and checked) with the scene file.
    if (const LevelConfigs* own = scene.FindObjectOfType<LevelConfigs>(true)) {
        // Each asset is replaced on its own: a scene that names only a skin config still plays
        // with the default game config.
        if (own->gameConfig) installer.gameConfig = *own->gameConfig;
        if (own->skinConfig) installer.skinConfig = *own->skinConfig;
    }
    installer.InstallBindings(*container);
    container->Attach(scene);
    container->Build();
    // Taken before the move below; moving the unique_ptr leaves the container at the same address,
    // so the reference stays good for as long as the entry does.
    Engine::Container& out = *container;
    _levels[&scene] = LevelEntry{scene.handle(), std::move(container), false};
    // A scene with its own FeedbackManager, even an inactive one, keeps it; adding the shared
    // prefab too would give the level two.
    if (!scene.FindObjectOfType<FeedbackManager>(true)) AddLevelFeedback(scene);
    return out;
}

void GameRoot::AddLevelFeedback(Engine::Scene& scene) {
    Engine::ContentError error;
    Engine::GameObject* feedback =
        Engine::Resources::Load<Engine::GameObject>(_world, kLevelFeedbackPrefab, &error);
    // Not fatal: the level keeps its container and goes on without the effects.
    if (!feedback) {
        Engine::Log::WarningF("{}; the level plays without its feedback", error.Message());
        return;
    }
    // Under the camera, so the confetti bursts in view wherever the level ends.
    Engine::Camera* camera = scene.FindObjectOfType<Engine::Camera>(true);
    // With no camera, an empty object made in the same scene is the parent, which ties the
    // feedback to the level's lifetime and not to the run.
    Engine::Transform* parent =
        camera ? &camera->transform() : &scene.CreateGameObject("(level feedback)")->transform();
    _world.Instantiate(*feedback, parent);
}

Engine::Container& GameRoot::AttachInterface(Engine::Scene& scene) {
    auto container = std::make_unique<Engine::Container>(&_global, "interface " + scene.name());
    UIInstaller().InstallBindings(*container);
    container->Attach(scene);
    container->Build();
    Engine::Container& out = *container;
    // Shares the map with the levels so that one sweep clears both kinds; the true flag is what
    // keeps LevelContainer from returning this one.
    _levels[&scene] = LevelEntry{scene.handle(), std::move(container), true};
    return out;
}

// Keeps an entry only if a scene in the world matches both its address and its handle. If a scene
// with handle 7 is gone and a new one with handle 9 sits at its address, the address alone would
// match, but 7 differs from 9 and the old container is dropped.
void GameRoot::DropUnloadedLevels() {
    for (auto it = _levels.begin(); it != _levels.end();) {
        bool live = false;
        for (const auto& s : _world.Scenes())
            if (s.get() == it->first && s->handle() == it->second.handle) live = true;
        // erase returns the next entry, so the loop goes on without using the iterator it has just
        // invalidated.
        it = live ? std::next(it) : _levels.erase(it);
    }
}

// Sweeps once more at the end of the frame, for entries whose scene has left the world since the
// last scene event.
void GameRoot::OnEndOfFrame() {
    if (!_levels.empty()) DropUnloadedLevels();
}

Engine::SignalBus& GameRoot::bus() { return *_global.Bus(); }

Engine::Container* GameRoot::LevelContainer(const Engine::Scene& scene) const {
    auto it = _levels.find(&scene);
    // The handle is compared here too, so a scene that reuses an address is not given its
    // predecessor's container before the sweep has run.
    if (it == _levels.end() || it->second.handle != scene.handle() || it->second.interface) return nullptr;
    return it->second.container.get();
}

Engine::Container* GameRoot::InterfaceContainer(const Engine::Scene& scene) const {
    auto it = _levels.find(&scene);
    if (it == _levels.end() || it->second.handle != scene.handle() || !it->second.interface) return nullptr;
    return it->second.container.get();
}

// Null before BuildGlobal, when nothing is bound yet.
StorageManager* GameRoot::storageManager() { return _built ? _global.TryResolve<StorageManager>() : nullptr; }
// Looked up on the global object at each call, not stored; null until BuildGlobal has made that
// object.
GameManager* GameRoot::gameManager() const {
    return _globalObject ? _globalObject->GetComponent<GameManager>() : nullptr;
}
LevelLoader* GameRoot::levelLoader() const {
    return _globalObject ? _globalObject->GetComponent<LevelLoader>() : nullptr;
}
LoadUI* GameRoot::loadUI() const { return _loadUI.get(); }

} // namespace Korvel
