// Authored fields of the track's components, for level scene files.
#include "engine/content/ComponentRegistry.h"
#include "game/path/FinishTrigger.h"
#include "game/path/LevelBlock.h"
#include "game/path/LevelGenerator.h"
#include "game/path/LevelRecords.h"
#include "game/path/Path.h"

namespace Korvel::PathCreator {

REGISTER_COMPONENT(Path) {
    fields.Add("transitionHeight", &Path::transitionHeight)
        .Add("resolution", &Path::resolution)
        .Add("_positions", &Path::_positions)
        .Add("_normals", &Path::_normals)
        .Add("_blocks", &Path::_blocks)
        .Add("_nodes", &Path::_nodes)
        .Add("_createdNodes", &Path::_createdNodes);
}

REGISTER_COMPONENT(Node) {
    fields.Add("overrideSpeed", &Node::overrideSpeed)
        .Add("speedMultiplier", &Node::speedMultiplier)
        .Add("isTrigger", &Node::isTrigger)
        .Add("triggerIndex", &Node::triggerIndex)
        .Add("isBezier", &Node::isBezier)
        .Add("isConnector", &Node::isConnector);
}

REGISTER_COMPONENT(Block) { fields.Add("_nodes", &Block::_nodes); }
REGISTER_COMPONENT(Target) {}

REGISTER_COMPONENT(LevelBlock) {
    fields.Add("zLength", &LevelBlock::zLength)
        .Add("startNodePadding", &LevelBlock::startNodePadding)
        .Add("endNodePadding", &LevelBlock::endNodePadding);
}

REGISTER_COMPONENT(LevelItem) {}
REGISTER_COMPONENT(LevelPainter) {}
REGISTER_COMPONENT(SimpleWorld) {}
REGISTER_COMPONENT(LevelGenerator) {}
REGISTER_COMPONENT(FinishTrigger) {}

} // namespace Korvel::PathCreator
