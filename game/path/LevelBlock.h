#pragma once
// Authoring commands of one block: measure its floor tile, then lay out its start node (a trigger
// node), end node and encounter trigger along world z.
#include "engine/core/Component.h"

namespace Korvel::PathCreator {

class LevelBlock : public Engine::Component {
    DR_COMPONENT(LevelBlock)
public:
    float zLength = 0.0f;
    float startNodePadding = 1.0f;
    float endNodePadding = 5.0f;

    float ZLength() const { return zLength; }
    void SetZLength(float v) { zLength = v; }

    void SetupTile();
    void AddNodesAndTrigger();
    void DefaultSetup() {
        SetupTile();
        AddNodesAndTrigger();
    }
};

// Markers of level scenes, with no data and no behaviour.
class LevelItem : public Engine::Component {
    DR_COMPONENT(LevelItem)
};
class LevelPainter : public Engine::Component {
    DR_COMPONENT(LevelPainter)
};

} // namespace Korvel::PathCreator
