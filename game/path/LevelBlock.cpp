/*
 * Measures a block's floor and lays out its path nodes and encounter trigger from that length.
 * SetupTile picks the longest active mesh below the block and stores its length in zLength, which
 * AddNodesAndTrigger then reads to place the end node. So the measuring step has to run first, and
 * again after the floor changes.
 */
#include "game/path/LevelBlock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/path/Path.h"

namespace Korvel::PathCreator {

using namespace Engine;

namespace {
constexpr int kFloorLayer = 10;
}

void LevelBlock::SetupTile() {
    MeshRenderer* tile = nullptr;
    float best = 0.0f;
    for (auto* child : transform().children())
        for (auto* r : child->gameObject().GetComponentsInChildren<MeshRenderer>(false)) {
            if (!r->GetMesh()) continue;
            float length = r->GetMesh()->bounds().size().z * r->transform().localScale().z;
            // Starting from 0 with a strict comparison, equal lengths keep the first tile found,
            // and a mesh with no depth is not picked. A mesh 10 deep at local z scale 2 measures
            // 20.
            if (length > best) {
                best = length;
                tile = r;
            }
        }
    // Stored before the tile check, so a failed search resets zLength to 0 instead of keeping an
    // old length.
    zLength = best;
    if (!tile) {
        Log::Error("Tile not found!");
        return;
    }
    GameObject& go = tile->gameObject();
    go.SetTag("Floor");
    go.SetLayer(kFloorLayer);
    if (!go.GetComponent<Collider>()) {
        go.AddComponent<MeshCollider>()->sharedMesh = tile->GetMesh();
        Log::Warning(
            "No collider found on tile!!Added a mesh collider. Please replace it with basic colliders if "
            "possible!");
    }
}

void LevelBlock::AddNodesAndTrigger() {
    World& w = world();
    // Collected first and destroyed afterwards, because destroying inside the loops would change
    // the child lists being walked. Clearing old nodes and triggers lets the command be repeated
    // without piling up duplicates.
    std::vector<GameObject*> doomed;
    for (auto* child : transform().children()) {
        for (auto* n : child->gameObject().GetComponentsInChildren<Node>(false))
            doomed.push_back(&n->gameObject());
        for (auto* t : child->gameObject().GetComponentsInChildren<Vantor::EnemiesTrigger>(false))
            doomed.push_back(&t->gameObject());
    }
    // An object can be listed twice, or go away with a listed parent; the Ref then tests false and
    // is skipped.
    std::vector<Ref<GameObject>> refs(doomed.begin(), doomed.end());
    for (auto& r : refs)
        if (r) w.DestroyImmediate(r.get());

    Vector3 origin = transform().position();
    GameObject* start = w.CreateGameObject("NodeStart", &transform());
    start->AddComponent<Node>()->isTrigger = true;
    GameObject* end = w.CreateGameObject("NodeEnd", &transform());
    end->AddComponent<Node>();
    // With zLength 30 and paddings 1 and 5, the nodes land 1 and 25 units ahead of the block's
    // origin.
    start->transform().SetPosition(origin + Math::Forward * startNodePadding);
    end->transform().SetPosition(origin + Math::Forward * (zLength - endNodePadding));

    GameObject* trigger = w.CreateGameObject("Trigger", &transform());
    trigger->transform().SetLocalPosition(Math::Zero);
    trigger->AddComponent<Vantor::EnemiesTrigger>();
}

} // namespace Korvel::PathCreator
