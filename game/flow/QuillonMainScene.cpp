/*
 * Picks the first level from the stored progress, loads it with activation held and shows the
 * loading screen meanwhile. A short timer set in Start runs the whole sequence. With Orrin enabled
 * the scene is released by the wrapper's onGameReady, otherwise right after the load is set up.
 */
#include "game/flow/QuillonMainScene.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/ui/Image.h"
#include "game/flow/FindLive.h"
#include "game/flow/GameSettings.h"
#include "game/flow/LevelScenes.h"
#include "game/flow/LoadUI.h"
#include "game/persistence/StorageManager.h"

namespace Quillon::Lite {

REGISTER_COMPONENT(QuillonMainScene) {
    fields.Add("_loadUI", &QuillonMainScene::_loadUI)
        .Add("_loadSceneMode", &QuillonMainScene::_loadSceneMode)
        .Add("_loaderConfigContainer", &QuillonMainScene::_loaderConfigContainer)
        .Add("_loadingBarFill", &QuillonMainScene::_loadingBarFill);
}

// Copies only the four registered fields. The injected pointers, the SDK wrapper and the load are
// left out, so a copy does not share a start-up already under way.
QuillonMainScene::QuillonMainScene(const QuillonMainScene& o)
    : Component(o), _loadUI(o._loadUI), _loadSceneMode(o._loadSceneMode),
      _loaderConfigContainer(o._loaderConfigContainer), _loadingBarFill(o._loadingBarFill) {}

void QuillonMainScene::Inject(Engine::Injector& injector) {
    _storageManager = injector.Resolve<Korvel::StorageManager>();
    _gameSettings = injector.Resolve<Korvel::GameSettings>();
    // The SDK is optional here, and the wrapper accepts a null one.
    _sdk = injector.TryResolve<Engine::Sdk::IPublisherSdk>();
}

void QuillonMainScene::Start() {
    Invoke("InitializeTimer", 0.1f, [this] { OnTimer(); });
}

void QuillonMainScene::OnTimer() {
    // The order matters: InitializeGame subscribes to the wrapper's onGameReady, so the wrapper
    // must exist first, and Init comes last because it can raise that event before it returns.
    _orrinInitializer = std::make_unique<OrrinInitializer>(_sdk);
    auto load = InitializeGame();
    bool orrin = _gameSettings && _gameSettings->moduleSettings.enableOrrin;
    if (orrin)
        _orrinInitializer->Init();
    else
        ActivateGameScene(load);
}

std::shared_ptr<Engine::AsyncOperation> QuillonMainScene::InitializeGame() {
    int level = _storageManager ? _storageManager->CurrentLevel() : 1;
    int count = Korvel::LevelSceneCount(world().GetSubsystem<Engine::SceneManager>());
    // The null return also skips the loading screen, and ActivateGameScene ignores it.
    if (count < 1) {
        Engine::Log::Error("QuillonMainScene: the build list holds no level scene (\"1\" at build index 1)");
        return nullptr;
    }
    _sceneToLoad = ChooseFirstLevel(level, count);
    auto load = LoadScene();
    if (_gameSettings && _gameSettings->moduleSettings.enableOrrin && _orrinInitializer) {
        // The wrapper belongs to this component, so the subscription ends with it.
        std::weak_ptr<Engine::AsyncOperation> weak = load;
        // The weak pointer keeps this handler from extending the load's life; if the load is
        // already gone, ready does nothing.
        _orrinInitializer->onGameReady.Add([weak] {
            if (auto l = weak.lock()) l->allowSceneActivation = true;
        });
    }
    // The loading screen is part of the global part; a scene cannot name it, so it is found.
    if (!_loadUI) _loadUI = Korvel::FindLive<Korvel::LoadUI>(world());
    if (_loadUI) _loadUI->Show(load);
    return load;
}

// With 10 level scenes, a stored 0 gives 1 and a stored 9 gives 9, while 10 or more gives a random
// pick. The stored number is compared with "less than", so the last level is reached only through
// that pick.
int QuillonMainScene::ChooseFirstLevel(int storedLevel, int levelSceneCount) {
    if (storedLevel < 1) return 1;
    if (storedLevel < levelSceneCount) return storedLevel;
    return Engine::Random::Range(1, levelSceneCount + 1);
}

std::shared_ptr<Engine::AsyncOperation> QuillonMainScene::LoadScene() {
    auto& scenes = world().GetSubsystem<Engine::SceneManager>();
    _load = scenes.LoadSceneAsync(_sceneToLoad, _loadSceneMode);
    // Held so that the scene waits for onGameReady or ActivateGameScene, even when loading
    // finishes earlier.
    _load->allowSceneActivation = false;
    if (_loadSceneMode == Engine::LoadSceneMode::Additive) {
        int index = _sceneToLoad;
        Engine::World* w = &world();
        // An additive load leaves the current scene active, so the new one is made active on
        // completion. The handler captures the index and the world, not this component, and does
        // nothing if the scene is not found.
        _load->completed.Add([index, w](Engine::AsyncOperation&) {
            auto& sm = w->GetSubsystem<Engine::SceneManager>();
            if (Engine::Scene* s = sm.GetSceneByBuildIndex(index)) sm.SetActiveScene(*s);
        });
    }
    return _load;
}

void QuillonMainScene::ActivateGameScene(const std::shared_ptr<Engine::AsyncOperation>& load) {
    if (load) load->allowSceneActivation = true;
}

} // namespace Quillon::Lite
