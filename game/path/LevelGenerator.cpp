/*
 * Links the path's trigger nodes to enemy encounters by writing the same number into both.
 * TriggerPairing gathers the two lists and judges their sizes; AssignTriggers then pairs them by
 * position, first node with first encounter, and parks the leftover encounters on a number that no
 * node holds. The lists come from what Path has stored, so its nodes and blocks must be collected
 * before this runs.
 */
#include "game/path/LevelGenerator.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/path/Path.h"

namespace Korvel::PathCreator {

using namespace Engine;

// Encounters are searched below each block, active ones only, and not on the block's own object.
// Their order decides which node each one is paired with.
TriggerPairing TriggerPairing::Of(const Path& path) {
    TriggerPairing out;
    for (auto* n : path.Nodes())
        if (n && n->isTrigger) out.nodes.push_back(n);
    for (auto* b : path.Blocks()) {
        if (!b) continue;
        for (auto* child : b->transform().children())
            for (auto* e : child->gameObject().GetComponentsInChildren<Vantor::EnemiesTrigger>(false))
                out.encounters.push_back(e);
    }
    return out;
}

std::string TriggerPairing::Problem() const {
    // Drawing distinct identifiers from 50 values would never end with more than 50 nodes, and
    // surplus nodes would stop the rider for good: both are authoring errors.
    if (static_cast<int>(nodes.size()) <= LevelGenerator::kMaxTriggerNodes &&
        encounters.size() >= nodes.size())
        return {};
    // Three nodes with five encounters pass, three nodes with two do not, and a level without
    // trigger nodes passes.
    return fmt::format("{} trigger nodes and {} encounter triggers; a level needs at most {} trigger nodes "
                       "and at least one encounter trigger per trigger node",
                       nodes.size(), encounters.size(), LevelGenerator::kMaxTriggerNodes);
}

bool LevelGenerator::AssignTriggers() {
    Path* path = gameObject().scene()->FindObjectOfType<Path>(true);
    if (!path) {
        Log::Error("LevelGenerator: no Path in the level scene");
        return false;
    }
    TriggerPairing pairing = TriggerPairing::Of(*path);
    std::string problem = pairing.Problem();
    // Stays 0 when pairing is refused, so the parking step below then covers every encounter.
    size_t paired = 0;
    if (!problem.empty()) {
        Log::ErrorF("LevelGenerator: level '{}' has {}", gameObject().scene()->name(), problem);
    } else {
        std::vector<int> ids;
        ids.reserve(pairing.nodes.size());
        // Draws again on a repeat. The loop can end because Problem has already capped the node
        // count at the number of distinct values.
        while (ids.size() < pairing.nodes.size()) {
            int id = Random::Range(0, kMaxTriggerNodes);
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        for (size_t i = 0; i < pairing.nodes.size(); ++i) {
            pairing.nodes[i]->triggerIndex = ids[i];
            pairing.encounters[i]->SetTrigger(ids[i]);
        }
        paired = pairing.nodes.size();
    }
    // An encounter keeping its old identifier (0 by default) would wake at whichever stop drew it.
    if (paired < pairing.encounters.size()) {
        std::set<int> taken;
        for (auto* n : pairing.nodes)
            taken.insert(n->triggerIndex);
        // Drawn identifiers are never negative, so after a successful pairing -1 is free at once.
        // After a refusal the nodes still hold their earlier indices; if one of those is -1, the
        // search moves on to -2.
        int unused = -1;
        while (taken.contains(unused))
            --unused;
        for (size_t i = paired; i < pairing.encounters.size(); ++i)
            pairing.encounters[i]->SetTrigger(unused);
    }
    return problem.empty();
}

void LevelGenerator::GenerateConnectorNodes() {
    if (Path* path = gameObject().scene()->FindObjectOfType<Path>(true)) path->GenerateConnectorNodes();
}

} // namespace Korvel::PathCreator
