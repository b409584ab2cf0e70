/*
 * Checks for a press of N each frame and steps through the build list directly, bypassing
 * LevelLoader, so the stored level number is not changed here.
 */
#include "game/flow/LevelLoaderCreatives.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneManager.h"
#include "engine/input/Input.h"

namespace Korvel {

REGISTER_COMPONENT(LevelLoaderCreatives) { fields.Add("levelName", &LevelLoaderCreatives::levelName); }

void LevelLoaderCreatives::Update() {
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::N)) return;
    auto& scenes = world().GetSubsystem<Engine::SceneManager>();
    scenes.LoadScene(scenes.GetActiveScene().buildIndex() + 1, Engine::LoadSceneMode::Single);
}

} // namespace Korvel
