#pragma once
// Builds the objects of a scene or prefab file under a parent transform, in two passes so that any
// reference can point anywhere in the file: first every object and component (ids registered),
// then every authored field and prefab override. The parent is inactive while building, so nothing
// wakes; the caller decides when the objects go live. Work can be spread over frames with Step.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/JsonRead.h"

namespace Engine {

class ContentCache;

class ObjectBuilder {
public:
    // Deeper trees are refused: they only come from broken or hostile files.
    static constexpr int kMaxDepth = 128;

    ObjectBuilder(ContentCache& cache, std::string file, Transform& parent);
    ~ObjectBuilder();

    // A scene document {"objects": [nodes]} or a prefab document (one node). False on a bad shape.
    bool BeginScene(std::shared_ptr<const Json> document);
    bool BeginPrefab(std::shared_ptr<const Json> document);

    // Builds up to `budget` nodes (an object or prefab instance each, per pass). Returns true once
    // finished, successfully or not.
    bool Step(size_t budget);
    bool finished() const { return failed() || _phase == Phase::Done; }
    bool failed() const { return !_ctx.ok(); }
    float progress() const;
    const ContentError& error() const { return _ctx.error(); }
    // Rules between a component's fields (on by default); see ReadContext::SetChecks.
    void SetChecks(bool on) { _ctx.SetChecks(on); }

    const IdTable& ids() const { return _ids; }
    // Objects of the top-level nodes, in file order.
    std::vector<GameObject*> TopObjects() const;
    // Destroys everything built so far (after a failure).
    void Discard();

private:
    struct Node;
    enum class Phase { Objects, Fields, Done };
    bool Flatten(const Json& top, bool isArray);
    bool BuildObject(Node& node);
    bool BuildFields(Node& node);
    bool ApplyObjectProperties(GameObject& go, const Json& json);
    bool ApplyOverride(Node& node, const Json& entry);
    bool MapInstance(Node& node, const GameObject& templateRoot, const std::string& idKey);

    ContentCache& _cache;
    ReadContext _ctx;
    Transform& _parent;
    std::shared_ptr<const Json> _document;
    std::vector<std::unique_ptr<Node>> _nodes;
    IdTable _ids;
    Phase _phase = Phase::Objects;
    size_t _next = 0;
};

} // namespace Engine
