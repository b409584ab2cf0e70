#pragma once
// Keeps the first scene object of a given name alive across scene loads: at wake-up, an object
// whose name was already seen this run is destroyed. Names are never forgotten, so a name once
// recorded blocks every later object of that name, even after the first is gone.
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"

namespace Quillon::Lite {

class OnlyOneInstanceOfThisGameobject : public Engine::Component {
    DR_COMPONENT(OnlyOneInstanceOfThisGameobject)
public:
    void Awake() override;

    // Test entry point: forgets every recorded name (a new run).
    static void Debug_ClearSavedInstances();

private:
    static std::unordered_map<std::string, Engine::Ref<Engine::GameObject>>& _savedInstances();
};

} // namespace Quillon::Lite
