#pragma once
// The main scene: 0.1 s after it starts it picks the first level of the run (the stored level
// below 20, else a random scene from 1 to 20, a bound of its own), loads it with activation held
// behind the loading screen, and releases it at once - or, with the publisher SDK module on, when
// the SDK reports ready.
#include <memory>

#include "engine/content/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "game/flow/LoadUI.h"
#include "game/flow/OrrinInitializer.h"

namespace Engine::Sdk {
class IPublisherSdk;
}

namespace Korvel {
class StorageManager;
struct GameSettings;
} // namespace Korvel

namespace Quillon::Lite {

class QuillonMainScene : public Engine::Component {
    DR_COMPONENT(QuillonMainScene)
public:
    // The first level of a run: the stored level while it is below the build's level count
    // (levels below 1 start at 1), else a draw from 1 to that count.
    static int ChooseFirstLevel(int storedLevel, int levelSceneCount);

    QuillonMainScene() = default;
    // Settings only: a copy starts with no SDK wrapper and no load.
    QuillonMainScene(const QuillonMainScene& o);

    void Inject(Engine::Injector& injector) override;
    void Start() override;

    std::shared_ptr<Engine::AsyncOperation> InitializeGame();
    std::shared_ptr<Engine::AsyncOperation> LoadScene();
    void ActivateGameScene(const std::shared_ptr<Engine::AsyncOperation>& load);

    int sceneToLoad() const { return _sceneToLoad; }
    const std::shared_ptr<Engine::AsyncOperation>& sceneLoad() const { return _load; }
    OrrinInitializer* orrinInitializer() const { return _orrinInitializer.get(); }

    Engine::Ref<Korvel::LoadUI> _loadUI;
    Engine::LoadSceneMode _loadSceneMode = Engine::LoadSceneMode::Single;
    Engine::Ref<Engine::GameObject> _loaderConfigContainer; // no reader
    Engine::Ref<Engine::UI::Image> _loadingBarFill;         // no reader

private:
    void OnTimer();

    Korvel::StorageManager* _storageManager = nullptr;
    Korvel::GameSettings* _gameSettings = nullptr;
    Engine::Sdk::IPublisherSdk* _sdk = nullptr;
    int _sceneToLoad = 1;
    std::unique_ptr<OrrinInitializer> _orrinInitializer;
    std::shared_ptr<Engine::AsyncOperation> _load;
};

} // namespace Quillon::Lite
