#include "game/flow/LevelScenes.h"

#include "engine/content/SceneManager.h"

namespace Korvel {

int LevelSceneCount(Engine::SceneManager& scenes) {
    const Engine::BuildList* list = scenes.buildList();
    if (!list) return 0;
    int n = 0;
    while (static_cast<size_t>(n + 1) < list->scenes.size() &&
           list->scenes[static_cast<size_t>(n + 1)].name == std::to_string(n + 1))
        ++n;
    return n;
}

} // namespace Korvel
