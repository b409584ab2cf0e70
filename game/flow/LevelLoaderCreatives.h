#pragma once
// Debug and capture builds: key N loads the scene one build index above the active one, at once,
// replacing every loaded scene. A scene index past the build list is refused and logged.
#include <string>

#include "engine/core/Component.h"

namespace Korvel {

class LevelLoaderCreatives : public Engine::Component {
    DR_COMPONENT(LevelLoaderCreatives)
public:
    std::string levelName; // no reader

    void Update() override;
};

} // namespace Korvel
