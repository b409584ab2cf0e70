#pragma once
// The level scenes of the build: build indices 1..N, the scene at index n named "n". Every load
// that turns a level number into a build index folds it into this range, so no stored number,
// however large, small or stale, can pick the boot, main or interface scene.
#include <memory>
#include <string>

namespace Engine {
class AsyncOperation;
class Scene;
class SceneManager;
} // namespace Engine

namespace Korvel {

// N above; 0 when the build list is refused or holds no level at index 1.
int LevelSceneCount(Engine::SceneManager& scenes);

// Loads the scene called `name` again, replacing every loaded scene: through the build list, or,
// when the build has no such scene but a scene file outside it is loaded under that name (a test
// level played on its own), from that file. Anything else is refused as the build list refuses it.
std::shared_ptr<Engine::AsyncOperation> LoadSceneAgainAsync(Engine::SceneManager& scenes,
                                                            const std::string& name);
Engine::Scene* LoadSceneAgain(Engine::SceneManager& scenes, const std::string& name);

} // namespace Korvel
