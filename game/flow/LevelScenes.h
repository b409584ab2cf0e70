#pragma once
// The level scenes of the build: build indices 1..N, the scene at index n named "n". Every load
// that turns a level number into a build index folds it into this range, so no stored number,
// however large, small or stale, can pick the boot, main or interface scene.
#include <string>

namespace Engine {
class SceneManager;
}

namespace Korvel {

// N above; 0 when the build list is refused or holds no level at index 1.
int LevelSceneCount(Engine::SceneManager& scenes);

} // namespace Korvel
