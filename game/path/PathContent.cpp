// Authored fields of the track's components, for level scene files.
#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "game/path/FinishTrigger.h"
#include "game/path/LevelBlock.h"
#include "game/path/LevelGenerator.h"
#include "game/path/LevelRecords.h"
#include "game/path/Path.h"
#include "game/path/TapHint.h"

namespace Korvel::PathCreator {

// Binds the names used in level scene files to the members of the track's components, one block
// per component type. Path also carries a check that compares its stored samples with its node
// count and resolution, and it stops at the first mismatch. The blocks with empty braces register
// a type without authored fields.
REGISTER_COMPONENT(Path) {
    fields.Add("transitionHeight", &Path::transitionHeight)
        .Add("resolution", &Path::resolution)
        .Add("_positions", &Path::_positions)
        .Add("_normals", &Path::_normals)
        .Add("_blocks", &Path::_blocks)
        .Add("_nodes", &Path::_nodes)
        .Add("_createdNodes", &Path::_createdNodes)
        .Check([](const Path& p, Engine::ReadContext& ctx) {
            // The follower finds a sample's node as index / resolution: stored samples that do not
            // match the nodes and the resolution would divide by zero or run past the node list.
            if (p.resolution < 1) {
                Engine::PointerScope at(ctx, "resolution");
                return ctx.Fail("a resolution of at least 1 sample per node step, got " +
                                std::to_string(p.resolution));
            }
            // Each step between two neighbouring nodes holds resolution samples, so 4 nodes at
            // resolution 10 need (4 - 1) * 10 = 30. With one node or none there is no step, and
            // the list must be empty. The 64-bit type keeps a large product from overflowing an
            // int.
            const int64_t nodes = static_cast<int64_t>(p._nodes.size());
            const int64_t want = nodes > 1 ? (nodes - 1) * p.resolution : 0;
            if (static_cast<int64_t>(p._positions.size()) != want) {
                Engine::PointerScope at(ctx, "_positions");
                return ctx.Fail(fmt::format("{} samples ({} nodes at resolution {}; run create-path), got {}",
                                            want, nodes, p.resolution, p._positions.size()));
            }
            // The positions have passed by now, so equal sizes mean that both lists fit the nodes.
            if (p._normals.size() != p._positions.size()) {
                Engine::PointerScope at(ctx, "_normals");
                return ctx.Fail(fmt::format("one normal per sample ({}), got {}", p._positions.size(),
                                            p._normals.size()));
            }
            return true;
        });
}

REGISTER_COMPONENT(Node) {
    fields.Add("overrideSpeed", &Node::overrideSpeed)
        .Add("speedMultiplier", &Node::speedMultiplier)
        .Add("isTrigger", &Node::isTrigger)
        .Add("triggerIndex", &Node::triggerIndex)
        .Add("isBezier", &Node::isBezier)
        .Add("isConnector", &Node::isConnector);
}

REGISTER_COMPONENT(TapHint) { fields.Add("aimHeight", &TapHint::aimHeight); }

// The targets are not stored: Block::Start calls GetTargets for them at run time.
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
