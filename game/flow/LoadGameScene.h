#pragma once
// The boot scene's hand-over: the splash video plays while the next scene loads with its
// activation held; the scene goes live _waitTimeAfterVideoHasEnded after the video ends, or
// _forceLoadTime after start, whichever comes first (each cancels the other). The load starts in
// the first frame the video is playing - or, when the video never starts (missing or undecodable
// file), at the forced activation itself, so the game never stays on the boot scene.
#include <memory>

#include "engine/content/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/video/VideoPlayer.h"

namespace Korvel {

class LoadGameScene : public Engine::Component {
    DR_COMPONENT(LoadGameScene)
public:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void LoadScene(bool loadAsync);
    void EndReached(Engine::VideoPlayer& videoPlayer);
    void ActivateScene();
    void ForceLoadScene();

    const std::shared_ptr<Engine::AsyncOperation>& sceneLoad() const { return _sceneLoad; }

    Engine::Ref<Engine::VideoPlayer> _videoPlayer;
    Engine::LoadSceneMode _loadSceneMode = Engine::LoadSceneMode::Single;
    int _sceneToLoad = 1;
    float _waitTimeAfterVideoHasEnded = 0.1f;
    float _forceLoadTime = 5.0f;
    Engine::Ref<Engine::GameObject> _loaderConfigContainer; // no reader

private:
    std::shared_ptr<Engine::AsyncOperation> _sceneLoad;
    uint64_t _endToken = 0;
};

} // namespace Korvel
