#pragma once
// Pairs the track's trigger nodes with the blocks' encounters when a level starts, by giving each
// pair the same freshly drawn identifier (0..49, all distinct).
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Vantor {
class EnemiesTrigger;
}

namespace Korvel::PathCreator {

class Node;
class Path;

// What trigger assignment pairs: the path's trigger nodes in path order, and the encounters of its
// blocks in block and hierarchy order.
struct TriggerPairing {
    std::vector<Node*> nodes;
    std::vector<Vantor::EnemiesTrigger*> encounters;

    static TriggerPairing Of(const Path& path);
    // Empty when the level can be paired; else why not, naming both counts.
    std::string Problem() const;
};

class LevelGenerator : public Engine::Component {
    DR_COMPONENT(LevelGenerator)
public:
    static constexpr int kMaxTriggerNodes = 50;

    void Start() override { AssignTriggers(); }

    // False (with an authoring error in the log naming the level and the counts) when the level
    // has more trigger nodes than identifiers or fewer encounters than trigger nodes; then no node
    // is assigned. Either way every encounter left without a node gets an identifier no node
    // holds, so no stop wakes it.
    bool AssignTriggers();
    void GenerateConnectorNodes();

    // Kept for the level tools; they have nothing to do at play time.
    void GenerateLevel() {}
    void GenerateCharacters() {}
    void ClearGenerated() {}
    void* GeneratePath() { return nullptr; }
};

} // namespace Korvel::PathCreator
