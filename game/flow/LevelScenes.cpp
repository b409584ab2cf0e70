/*
 * Counts the build's level scenes and reloads a scene by name. Both reload functions first look
 * for a loaded scene file outside the build and fall back to the build list, so they pick the same
 * source and differ only in whether the load is asynchronous.
 */
#include "game/flow/LevelScenes.h"

#include "engine/content/SceneManager.h"

namespace Korvel {

int LevelSceneCount(Engine::SceneManager& scenes) {
    const Engine::BuildList* list = scenes.buildList();
    if (!list) return 0;
    int n = 0;
    // Index 0 is never looked at, and the first gap ends the count: with "boot", "1", "2", "main"
    // the name at index 3 is not "3", so the result is 2.
    while (static_cast<size_t>(n + 1) < list->scenes.size() &&
           list->scenes[static_cast<size_t>(n + 1)].name == std::to_string(n + 1))
        ++n;
    return n;
}

namespace {

// The path of a loaded scene file outside the build list called `name`, or "".
std::string LoadedFileOutsideBuild(Engine::SceneManager& scenes, const std::string& name) {
    const Engine::BuildList* list = scenes.buildList();
    if (list && list->IndexOf(name) >= 0) return {};
    for (Engine::Scene* s : scenes.LoadedScenes())
        if (s->name() == name && s->buildIndex() < 0 && !s->path().empty()) return s->path();
    return {};
}

} // namespace

std::shared_ptr<Engine::AsyncOperation> LoadSceneAgainAsync(Engine::SceneManager& scenes,
                                                            const std::string& name) {
    // The path is held as a string of its own, because the Single load replaces the scene it was
    // read from.
    std::string file = LoadedFileOutsideBuild(scenes, name);
    if (!file.empty()) return scenes.LoadSceneFileAsync(file, Engine::LoadSceneMode::Single);
    return scenes.LoadSceneAsync(name, Engine::LoadSceneMode::Single);
}

Engine::Scene* LoadSceneAgain(Engine::SceneManager& scenes, const std::string& name) {
    std::string file = LoadedFileOutsideBuild(scenes, name);
    if (!file.empty()) return scenes.LoadSceneFile(file, Engine::LoadSceneMode::Single);
    return scenes.LoadScene(name, Engine::LoadSceneMode::Single);
}

} // namespace Korvel
