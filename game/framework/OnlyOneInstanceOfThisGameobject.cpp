/*
 * Destroys scene objects whose name is already recorded, using one table shared by all instances.
 */
#include "game/framework/OnlyOneInstanceOfThisGameobject.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"

namespace Quillon::Lite {

// Scenes name it on the objects they must not duplicate when loaded again.
REGISTER_COMPONENT(OnlyOneInstanceOfThisGameobject) {}

// Being a function-local static, the table is built on first use.
std::unordered_map<std::string, Engine::Ref<Engine::GameObject>>&
OnlyOneInstanceOfThisGameobject::_savedInstances() {
    static std::unordered_map<std::string, Engine::Ref<Engine::GameObject>> saved;
    return saved;
}

void OnlyOneInstanceOfThisGameobject::Awake() {
    auto& saved = _savedInstances();
    if (saved.contains(name())) {
        // Leaves the record untouched: of two objects named "Music", the second to wake is
        // destroyed.
        world().Destroy(&gameObject());
        return;
    }
    saved.emplace(name(), Engine::Ref<Engine::GameObject>(&gameObject()));
}

void OnlyOneInstanceOfThisGameobject::Debug_ClearSavedInstances() { _savedInstances().clear(); }

} // namespace Quillon::Lite
