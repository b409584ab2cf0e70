#include "game/flow/LoadGameScene.h"

#include <filesystem>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentCache.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/video/VideoPlayer.h"

namespace Korvel {

REGISTER_COMPONENT(LoadGameScene) {
    fields.Add("_videoPlayer", &LoadGameScene::_videoPlayer)
        .Add("_loadSceneMode", &LoadGameScene::_loadSceneMode)
        .Add("_sceneToLoad", &LoadGameScene::_sceneToLoad)
        .Add("_waitTimeAfterVideoHasEnded", &LoadGameScene::_waitTimeAfterVideoHasEnded)
        .Add("_forceLoadTime", &LoadGameScene::_forceLoadTime)
        .Add("_loaderConfigContainer", &LoadGameScene::_loaderConfigContainer);
}

namespace {
// The clip is content, named like every other content path: relative to the content folder and
// unable to leave it. An absolute path, "..", or a protocol prefix of the video library
// ("concat:", "http:") is refused and logged, and the video does not play (the forced activation
// still hands over).
void ResolveContentPath(Engine::VideoPlayer& player) {
    if (player.path.empty()) return;
    static constexpr std::string_view kVideo[] = {".mp4", ".webm", ".mkv", ".mov", ".ogv"};
    std::string inside, why;
    if (!Engine::ContentCache::NormalizeAssetPath(player.path, kVideo, inside, why)) {
        Engine::Log::ErrorF("LoadGameScene: video path \"{}\": expected {}", player.path, why);
        player.path.clear();
        return;
    }
    player.path = (player.world().GetSubsystem<Engine::ContentCache>().root() / inside).string();
}
} // namespace

void LoadGameScene::Start() {
    if (auto* player = _videoPlayer.get()) {
        _endToken = player->endReached.Add([this](Engine::VideoPlayer& v) { EndReached(v); });
        ResolveContentPath(*player);
        player->Play();
    }
    Invoke("ForceLoadScene", _forceLoadTime, [this] { ForceLoadScene(); });
}

void LoadGameScene::OnDestroy() {
    if (auto* player = _videoPlayer.get()) player->endReached.Remove(_endToken);
}

void LoadGameScene::Update() {
    if (!_sceneLoad && _videoPlayer && _videoPlayer->isPlaying()) LoadScene(true);
}

void LoadGameScene::LoadScene(bool loadAsync) {
    auto& scenes = world().GetSubsystem<Engine::SceneManager>();
    if (!loadAsync) {
        scenes.LoadScene(_sceneToLoad, _loadSceneMode);
        return;
    }
    _sceneLoad = scenes.LoadSceneAsync(_sceneToLoad, _loadSceneMode);
    _sceneLoad->allowSceneActivation = false;
    if (_loadSceneMode == Engine::LoadSceneMode::Additive) {
        int index = _sceneToLoad;
        Engine::World* w = &world();
        // Runs after this scene may be gone, so it holds nothing of it.
        _sceneLoad->completed.Add([index, w](Engine::AsyncOperation&) {
            auto& sm = w->GetSubsystem<Engine::SceneManager>();
            if (Engine::Scene* s = sm.GetSceneByBuildIndex(index)) sm.SetActiveScene(*s);
        });
    }
}

void LoadGameScene::EndReached(Engine::VideoPlayer&) {
    Invoke("ActivateScene", _waitTimeAfterVideoHasEnded, [this] { ActivateScene(); });
}

void LoadGameScene::ActivateScene() {
    if (!_sceneLoad) return;
    _sceneLoad->allowSceneActivation = true;
    CancelInvoke("ForceLoadScene");
}

void LoadGameScene::ForceLoadScene() {
    // A video that never started has started no load; start it here so the boot always ends.
    if (!_sceneLoad) LoadScene(true);
    _sceneLoad->allowSceneActivation = true;
    CancelInvoke("ActivateScene");
}

} // namespace Korvel
