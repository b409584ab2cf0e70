#pragma once
// The state of one level scene. Transitions are made by LevelManagerBase from the level-flow
// signals and are not guarded: the last signal wins.
#include <cstdint>

namespace Korvel {

enum class GameState : int32_t { WaitingToStart = 0, Running = 1, Complete = 2, Fail = 3 };

} // namespace Korvel
