/*
 * Collects the nodes of a path from its blocks and samples them into positions and normals.
 * CreatePath drives this: GetNodes refills the block and node lists in hierarchy order, then
 * GeneratePointsAndNormals walks the nodes, blending straight between neighbours or curving
 * through a bezier node. GenerateConnectorNodes adds such bezier nodes where one block meets the
 * next; they join the stored list at the next GetNodes, so the path has to be created again to
 * include them.
 */
#include "game/path/Path.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Korvel::PathCreator {

using namespace Engine;

namespace {
// Dead references are dropped, so a position in the result can differ from the position in the
// stored list.
template <typename T>
std::vector<T*> Live(const std::vector<Ref<T>>& refs) {
    std::vector<T*> out;
    out.reserve(refs.size());
    for (auto& r : refs)
        if (r) out.push_back(r.get());
    return out;
}

// Components of type T strictly below `root`, active ones only, in hierarchy order.
template <typename T>
std::vector<T*> ActiveBelow(const GameObject& root) {
    std::vector<T*> out;
    for (auto* child : root.transform().children())
        for (auto* t : child->gameObject().GetComponentsInChildren<T>(false))
            out.push_back(t);
    return out;
}
} // namespace

// ---- Path ----

std::vector<Block*> Path::Blocks() const { return Live(_blocks); }
std::vector<Node*> Path::Nodes() const { return Live(_nodes); }
bool Path::HasBlock() const { return !_blocks.empty(); }

void Path::GetNodes() {
    _blocks.clear();
    _nodes.clear();
    for (auto* b : ActiveBelow<Block>(gameObject()))
        _blocks.emplace_back(b);
    // Concatenates the blocks' own lists, so path order is block order first, then node order
    // within the block. A node outside any block is not collected.
    for (auto& b : _blocks) {
        b->GetNodes();
        for (auto& n : b->_nodes)
            _nodes.push_back(n);
    }
}

void Path::CreatePath() {
    _positions.clear();
    _normals.clear();
    GetNodes();
    GeneratePointsAndNormals(Nodes());
}

void Path::GeneratePointsAndNormals(const std::vector<Node*>& nodes) {
    // Makes GetLerpedPoint and GetNormal index the same list as `i` here. Once it is cleared, they
    // fall back to the live stored nodes.
    _sampling = nodes;
    const int n = static_cast<int>(nodes.size());
    int i = 0;
    while (i < n - 1) {
        _isBezier = false;
        // A bezier node needs a node after it to end the curve, so as the last node it is reached
        // by a straight segment.
        if (i < n - 2 && nodes[static_cast<size_t>(i + 1)]->isBezier)
            GetBezierMiddlePoint(nodes[static_cast<size_t>(i + 2)]->Position(),
                                 nodes[static_cast<size_t>(i + 1)]->Position(),
                                 nodes[static_cast<size_t>(i)]->Position());
        // A curve spans two node steps and gets twice the samples, which keeps `resolution`
        // samples per step; GetNode's division relies on that. With resolution 10 and four nodes,
        // the second one bezier, the curve gives 20 samples and the last step 10. The final node's
        // own position is not sampled, as t stays below 1.
        _updatedResolution = _isBezier ? resolution * 2 : resolution;
        for (int j = 0; j < _updatedResolution; ++j) {
            _positions.push_back(_isBezier ? GetBezierPoint(j) : GetLerpedPoint(i, j));
            _normals.push_back(GetNormal(i, j, _isBezier));
        }
        i += _isBezier ? 2 : 1;
    }
    _sampling.clear();
}

Vector3 Path::GetBezierMiddlePoint(const Vector3& p0, const Vector3& pt, const Vector3& p2) {
    _p0 = p0;
    _pt = pt;
    _p2 = p2;
    // Solves the quadratic curve for the control point that makes it pass through `pt` at t = 0.5.
    // With both ends at height 0 and `pt` at 2, the control point lies at 4.
    _p1 = (pt - 0.25f * p0 - 0.25f * p2) / 0.5f;
    _isBezier = true;
    return _p1;
}

Vector3 Path::GetBezierPoint(int j) const {
    float t = static_cast<float>(j) / static_cast<float>(_updatedResolution);
    float u = 1.0f - t;
    // The caller passes the far node as _p0 and the near one as _p2, so t = 0 gives the near node
    // and the samples run forward along the path.
    return t * t * _p0 + 2.0f * t * u * _p1 + u * u * _p2;
}

Vector3 Path::GetLerpedPoint(int i, int j) const {
    const auto& nodes = _sampling.empty() ? Nodes() : _sampling;
    DR_ASSERT(i >= 0 && i + 1 < static_cast<int>(nodes.size()),
              "GetLerpedPoint needs a node step inside Nodes");
    float t = static_cast<float>(j) / static_cast<float>(_updatedResolution);
    return glm::mix(nodes[static_cast<size_t>(i)]->Position(), nodes[static_cast<size_t>(i + 1)]->Position(),
                    t);
}

Vector3 Path::GetNormal(int i, int j, bool isBezier) const {
    const auto& nodes = _sampling.empty() ? Nodes() : _sampling;
    // On a curve the normal blends from the first node to the one two steps on; the bezier node's
    // own normal is not used.
    int end = i + (isBezier ? 2 : 1);
    DR_ASSERT(i >= 0 && end < static_cast<int>(nodes.size()), "GetNormal needs a segment inside Nodes");
    float t = static_cast<float>(j) / static_cast<float>(_updatedResolution);
    return glm::mix(nodes[static_cast<size_t>(i)]->Normal(), nodes[static_cast<size_t>(end)]->Normal(), t);
}

void Path::GenerateConnectorNodes() {
    Log::Info("Generating Connector Node");
    // Must come before the node list is read, or the old connectors would count as neighbours and
    // get new ones beside them.
    ClearCreatedNodes();
    if (_nodes.empty()) return;
    // Connectors removed just now leave holes in the stored list; pairing the surviving nodes keeps
    // a second run from losing the boundary the old connector sat on.
    std::vector<Node*> nodes;
    for (auto& r : _nodes)
        if (r && !r->IsDestroying()) nodes.push_back(r.get());
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        Node* a = nodes[i];
        Node* b = nodes[i + 1];
        Block* block = a->GetBlock();
        // Only a pair of neighbours in different blocks marks a boundary; a first node without a
        // block is skipped, as the connector would have no parent.
        if (!block || block == b->GetBlock()) continue;
        Vector3 pa = a->Position(), pb = b->Position();
        Vector3 mid = (pa + pb) * 0.5f;
        // Measured from the higher node: heights 2 and 5 with a transitionHeight of 1 put the
        // connector at 6, halfway between the nodes in x and z.
        float y = (pb.y > pa.y ? pb.y : pa.y) + transitionHeight;
        Quaternion rot = Math::Lerp(a->transform().rotation(), b->transform().rotation(), 0.5f);
        _createdNodes.emplace_back(CreateBezierNode(*block, {mid.x, y, mid.z}, rot));
    }
}

Node* Path::CreateBezierNode(Block& block, const Vector3& position, const Quaternion& rotation) {
    GameObject* go = world().CreateGameObject("Node [Procedural]");
    go->transform().SetPosition(position);
    go->transform().SetRotation(rotation);
    go->transform().SetParent(&block.transform(), true);
    auto* node = go->AddComponent<Node>();
    // This flag makes the sampler curve through the node instead of stopping at it.
    node->isBezier = true;
    node->isConnector = true;
    return node;
}

void Path::ClearCreatedNodes() {
    // Touches the nodes this path created and still tracks, not authored ones. A reference may
    // already be empty if its block was removed in between.
    for (auto& n : _createdNodes)
        if (n) world().DestroyImmediate(&n->gameObject());
    _createdNodes.clear();
}

// Closeness is measured to nodes, not to the block's own position, and a tie goes to the earlier
// node. Returns null when there is no live node or no block lists the nearest one.
Block* Path::GetClosestBlock(const Vector3& position) const {
    Node* best = nullptr;
    float bestDistance = 0;
    for (auto* n : Nodes()) {
        float d = Math::Distance(n->Position(), position);
        if (!best || d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    if (!best) return nullptr;
    for (auto* b : Blocks())
        for (auto* n : b->Nodes())
            if (n == best) return b;
    return nullptr;
}

Node* Path::GetNode(int pathIndex) const {
    // Integer division maps a sample to the node its step starts at: with resolution 10, sample 25
    // gives node 2. It indexes the stored list directly, since dropping dead entries would shift
    // the numbering.
    int k = pathIndex / resolution;
    DR_ASSERT(k >= 0 && k < static_cast<int>(_nodes.size()),
              "GetNode needs a sample index below Positions' count");
    return _nodes[static_cast<size_t>(k)].get();
}

Node* Path::GetNextNode(const Node* node) const {
    // Null for the last node and for a node that is not on the path.
    for (size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].get() == node) return i + 1 < _nodes.size() ? _nodes[i + 1].get() : nullptr;
    return nullptr;
}

// ---- Node ----

Path* Node::GetPath() const {
    if (!_path) _path = GetComponentInParent<Path>(true);
    return _path.get();
}

Block* Node::GetBlock() const {
    // Looked up on first use and kept while that block lives, so moving the node under another
    // block does not refresh it.
    if (!_block) _block = GetComponentInParent<Block>(true);
    return _block.get();
}

Vector3 Node::Position() const { return transform().position(); }
Vector3 Node::Normal() const { return transform().up(); }

// ---- Block ----

void Block::GetNodes() {
    _nodes.clear();
    for (auto* n : ActiveBelow<Node>(gameObject()))
        _nodes.emplace_back(n);
}

// Separate from GetNodes, which leaves the targets alone; call it again after targets are added or
// removed.
void Block::GetTargets() {
    _targets.clear();
    for (auto* t : ActiveBelow<Target>(gameObject()))
        _targets.emplace_back(t);
}

std::vector<Node*> Block::Nodes() const { return Live(_nodes); }

Path* Block::GetPath() const {
    if (!_path) _path = GetComponentInParent<Path>(true);
    return _path.get();
}

} // namespace Korvel::PathCreator
