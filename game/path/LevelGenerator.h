#pragma once
// Pairs the track's trigger nodes with the blocks' encounters when a level starts, by giving each
// pair the same freshly drawn identifier (0..49, all distinct).
#include <string>

#include "engine/core/Component.h"

namespace Korvel::PathCreator {

class LevelGenerator : public Engine::Component {
    DR_COMPONENT(LevelGenerator)
public:
    static constexpr int kMaxTriggerNodes = 50;

    void Start() override { AssignTriggers(); }

    // False (with an authoring error in the log naming the level and the counts) when the level
    // has more trigger nodes than identifiers or fewer encounters than trigger nodes; then nothing
    // is assigned.
    bool AssignTriggers();
    void GenerateConnectorNodes();

    // Kept for the level tools; they have nothing to do at play time.
    void GenerateLevel() {}
    void GenerateCharacters() {}
    void ClearGenerated() {}
    void* GeneratePath() { return nullptr; }
};

} // namespace Korvel::PathCreator
