#include "game/path/LevelGenerator.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/path/Path.h"

namespace Korvel::PathCreator {

using namespace Engine;

bool LevelGenerator::AssignTriggers() {
    Path* path = gameObject().scene()->FindObjectOfType<Path>(true);
    if (!path) {
        Log::Error("LevelGenerator: no Path in the level scene");
        return false;
    }
    std::vector<Node*> triggerNodes;
    for (auto* n : path->Nodes())
        if (n->isTrigger) triggerNodes.push_back(n);
    std::vector<Vantor::EnemiesTrigger*> encounters;
    for (auto* b : path->Blocks())
        for (auto* child : b->transform().children())
            for (auto* e : child->gameObject().GetComponentsInChildren<Vantor::EnemiesTrigger>(false))
                encounters.push_back(e);

    // Drawing distinct identifiers from 50 values would never end with more than 50 nodes, and
    // surplus nodes would stop the rider for good: both are authoring errors, refused up front.
    if (static_cast<int>(triggerNodes.size()) > kMaxTriggerNodes || encounters.size() < triggerNodes.size()) {
        Log::ErrorF(
            "LevelGenerator: level '{}' has {} trigger nodes and {} encounter triggers; a level needs at "
            "most {} trigger nodes and at least one encounter trigger per trigger node",
            gameObject().scene()->name(), triggerNodes.size(), encounters.size(), kMaxTriggerNodes);
        return false;
    }

    std::vector<int> ids;
    ids.reserve(triggerNodes.size());
    while (ids.size() < triggerNodes.size()) {
        int id = Random::Range(0, kMaxTriggerNodes);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    for (size_t i = 0; i < triggerNodes.size(); ++i) {
        triggerNodes[i]->triggerIndex = ids[i];
        encounters[i]->SetTrigger(ids[i]);
    }
    return true;
}

void LevelGenerator::GenerateConnectorNodes() {
    if (Path* path = gameObject().scene()->FindObjectOfType<Path>(true)) path->GenerateConnectorNodes();
}

} // namespace Korvel::PathCreator
