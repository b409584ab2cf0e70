/*
 * Forwards build indices to the SceneManager subsystem and keeps no state of its own.
 */
#include "game/flow/LoadScene.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneManager.h"

namespace Korvel {

REGISTER_COMPONENT(LoadScene) {}

void LoadScene::LoadSceneAdditive(int scene) {
    world().GetSubsystem<Engine::SceneManager>().LoadScene(scene, Engine::LoadSceneMode::Additive);
}

void LoadScene::LoadSceneNormal(int scene) {
    world().GetSubsystem<Engine::SceneManager>().LoadScene(scene, Engine::LoadSceneMode::Single);
}

// Nothing is handed back, so the caller gets no sign of when the scene is gone.
void LoadScene::UnloadScene(int scene) {
    world().GetSubsystem<Engine::SceneManager>().UnloadSceneAsync(scene);
}

} // namespace Korvel
