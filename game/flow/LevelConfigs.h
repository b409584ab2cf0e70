#pragma once
// Names the settings assets a level scene is played with: its gameplay numbers (GameConfig) and its
// character styles (SkinConfig), by content path ("settings/GameConfig"). The composition root
// reads them when the scene's level container is made, before anything in the scene wakes; a
// level that names none, or leaves one out, gets the game's default asset of that kind. A path
// to a missing file, or a file with a bad field, refuses the scene at load with both places named.
#include <memory>

#include "engine/core/Component.h"
#include "game/enemies/SkinConfig.h"
#include "game/flow/GameConfig.h"

namespace Korvel {

class LevelConfigs final : public Engine::Component {
    DR_COMPONENT(LevelConfigs)
public:
    std::shared_ptr<GameConfig> gameConfig;
    std::shared_ptr<SkinConfig> skinConfig;
};

} // namespace Korvel
