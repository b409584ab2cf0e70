/*
 * Turns a parsed scene or prefab document into live GameObjects in two passes over a flat list of
 * nodes, with each Step call limited by a budget. BeginScene or BeginPrefab must come first; it
 * flattens the document so that parents precede their children. The Objects pass creates objects,
 * prefab clones and components and records their ids in _ids. The Fields pass then reads component
 * fields and prefab overrides, so a reference may name something that appears later in the file.
 * _ctx carries the current JSON pointer and the first failure, which stops the build; the caller
 * can then use Discard to destroy the objects built so far.
 */
#include "engine/content/ObjectBuilder.h"
#include <cctype>

#include <algorithm>
#include <fmt/format.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentCache.h"
#include "engine/core/World.h"

namespace Engine {

using ContentDetail::Describe;

// One object of the file, plain or prefab instance. Flatten fills the first three members,
// BuildObject the rest, and BuildFields relies on both.
struct ObjectBuilder::Node {
    // Points into the document the builder holds in _document, so it stays valid only while that
    // document does.
    const Json* json = nullptr;
    std::string pointer;
    // Index into _nodes, or -1 for a top object. A parent's index is smaller than its children's.
    int parent = -1;
    // Null until the Objects pass reaches this node, and null again after Discard.
    GameObject* go = nullptr;
    // Entry i belongs to element i of the JSON array, which is how BuildFields finds the "fields"
    // of each component. A clone's own prefab components are not in here.
    std::vector<Component*> added; // from the node's "components", in order
    std::string prefabPath;        // set for a prefab instance
    // Keys carry no instance prefix: "4" here is what the rest of the file calls "10/4" when the
    // instance has id 10. Override targets are looked up in this table.
    IdTable local;                 // a prefab instance's objects by the prefab's own ids
};

namespace {

constexpr std::string_view kObjectKeys[] = {"id",     "name",      "tag",        "layer",
                                            "active", "transform", "components", "children"};
// Used when a node has a "prefab" key. "overrides" is accepted here and not in kObjectKeys, so a
// plain object that has it is refused in the Objects pass.
constexpr std::string_view kInstanceKeys[] = {"prefab", "id",        "name",       "tag",      "layer",
                                              "active", "transform", "components", "children", "overrides"};
constexpr std::string_view kComponentKeys[] = {"type", "id", "enabled", "fields"};
constexpr std::string_view kTransformKeys[] = {"position", "rotation", "scale"};
// No "components" or "children": an override changes what the prefab already has. Additions go on
// the instance node itself.
constexpr std::string_view kObjectOverrideKeys[] = {"target", "name", "tag", "layer", "active", "transform"};
constexpr std::string_view kComponentOverrideKeys[] = {"target", "enabled", "fields"};

// Refuses the first key that is not in `allowed`, so a misspelling becomes an error instead of a
// silently ignored value. A transform with "postion", for example, fails with the list "position,
// rotation, scale". The array is taken by reference so that N is deduced from the table.
template <size_t N>
bool CheckKeys(const Json& object, const std::string_view (&allowed)[N], std::string_view what,
               ReadContext& ctx) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(std::begin(allowed), std::end(allowed), it.key()) != std::end(allowed)) continue;
        std::string list;
        for (auto k : allowed)
            list += (list.empty() ? "" : ", ") + std::string(k);
        // Pushes the unknown key so that the reported pointer leads to the key itself, not to the
        // object around it.
        PointerScope scope(ctx, it.key());
        return ctx.Fail(fmt::format("a key of {} (one of {}), got unknown key \"{}\"", what, list, it.key()));
    }
    return true;
}

// Null means the key is absent. A key written as JSON null still returns a pointer, so its reader
// gets to refuse it. The result points into the document and is not a copy.
const Json* Find(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Reads "id" (a non-negative integer) and registers it, refusing a second use.
bool ReadId(const Json& node, ReadContext& ctx, const IdTable& ids, std::string& key) {
    // An absent id is fine and leaves `key` empty. The caller stores the key in _ids once the
    // object or component exists; this function only checks it.
    key.clear();
    const Json* id = Find(node, "id");
    if (!id) return true;
    PointerScope scope(ctx, "id");
    // The integer test comes first because ParseIdKey also accepts the "10/4" form, which can
    // refer to something inside an instance but cannot define an id.
    if (!id->is_number_integer() || !ContentDetail::ParseIdKey(*id, key))
        return ctx.Fail("an id: a whole number from 0, unique in this file, got " + Describe(*id));
    // Objects and components share one table, so a component cannot reuse the id of an object
    // either.
    if (ids.count(key)) return ctx.Fail(fmt::format("an id unique in this file, got {} a second time", key));
    return true;
}

// Lists an object and its descendants, parents first and siblings in order. Children are pushed in
// reverse because the stack hands back the last one first. MapInstance depends on this order being
// the same for a template and its clone.
void PreOrder(const GameObject& go, std::vector<const GameObject*>& out) {
    std::vector<const GameObject*> stack{&go};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        out.push_back(g);
        auto& children = g->transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
}

} // namespace

ObjectBuilder::ObjectBuilder(ContentCache& cache, std::string file, Transform& parent)
    : _cache(cache), _ctx(std::move(file), &cache, nullptr), _parent(parent) {
    // The context keeps the address of _ids, not a copy, so ids registered during the Objects pass
    // are visible to the Fields pass without another call.
    _ctx.SetIds(&_ids);
}

// Defined here because deleting a std::unique_ptr<Node> needs the complete Node type. The nodes
// hold plain pointers, so freeing them does not destroy the GameObjects.
ObjectBuilder::~ObjectBuilder() = default;

bool ObjectBuilder::BeginScene(std::shared_ptr<const Json> document) {
    // Kept for the builder's later steps, since the nodes store pointers into this document. It
    // must not be null.
    _document = std::move(document);
    const Json& doc = *_document;
    if (!doc.is_object()) return _ctx.Fail("a scene: an object {\"objects\": [...]}, got " + Describe(doc));
    static constexpr std::string_view kSceneKeys[] = {"objects"};
    if (!CheckKeys(doc, kSceneKeys, "a scene", _ctx)) return false;
    const Json* objects = Find(doc, "objects");
    // A scene without "objects" is valid and empty: no nodes are added, and the first Step
    // finishes it.
    if (!objects) return true;
    PointerScope scope(_ctx, "objects");
    if (!objects->is_array()) return _ctx.Fail("an array of objects, got " + Describe(*objects));
    return Flatten(*objects, true);
}

// A prefab document is itself the root node, with the empty pointer, so there is no wrapper to
// check. Flatten refuses a root that is not an object.
bool ObjectBuilder::BeginPrefab(std::shared_ptr<const Json> document) {
    _document = std::move(document);
    return Flatten(*_document, false);
}

// Fills _nodes from the raw JSON without creating any object. It checks only that nodes are
// objects, that "children" is an array and that the depth is within the limit; the other keys wait
// for BuildObject.
bool ObjectBuilder::Flatten(const Json& top, bool isArray) {
    // Pre-order, iteratively: a hostile file may nest deeper than the stack would like.
    struct Pending {
        const Json* json;
        std::string pointer;
        int parent;
        int depth;
    };
    std::vector<Pending> stack;
    if (isArray) {
        // Pushed last to first so that they pop in file order. `i-- > 0` tests before it
        // decrements, which lets the unsigned index stop at 0 without wrapping.
        for (size_t i = top.size(); i-- > 0;)
            stack.push_back({&top[i], _ctx.pointer() + "/" + std::to_string(i), -1, 1});
    } else {
        // Depth counts from 1, so a top object is level 1 and its children are level 2.
        stack.push_back({&top, "", -1, 1});
    }
    while (!stack.empty()) {
        Pending p = std::move(stack.back());
        stack.pop_back();
        _ctx.Reset(p.pointer);
        if (!p.json->is_object())
            return _ctx.Fail("an object node {\"name\": ..., ...}, got " + Describe(*p.json));
        if (p.depth > kMaxDepth) return _ctx.Fail(fmt::format("at most {} levels of children", kMaxDepth));
        auto node = std::make_unique<Node>();
        node->json = p.json;
        node->pointer = p.pointer;
        node->parent = p.parent;
        // Taken before the push, so it is this node's own position, which its children store as
        // their parent.
        int index = static_cast<int>(_nodes.size());
        _nodes.push_back(std::move(node));
        if (const Json* children = Find(*p.json, "children")) {
            if (!children->is_array()) {
                PointerScope scope(_ctx, "children");
                return _ctx.Fail("an array of child objects, got " + Describe(*children));
            }
            // Reversed for the same reason as the top objects. Child 1 of the node at "/objects/0"
            // gets the pointer "/objects/0/children/1".
            for (size_t i = children->size(); i-- > 0;)
                stack.push_back(
                    {&(*children)[i], p.pointer + "/children/" + std::to_string(i), index, p.depth + 1});
        }
    }
    _ctx.Reset("");
    return true;
}

// Handles up to `budget` nodes and returns whether the build has finished. Each node costs one
// unit per pass: a file with 3 objects needs 6 in all, for example two calls of Step(3).
bool ObjectBuilder::Step(size_t budget) {
    for (;;) {
        // Pass changes cost nothing, so a pass that has run out of nodes moves on at once.
        while (!failed() && _phase != Phase::Done && _next >= _nodes.size()) {
            _phase = _phase == Phase::Objects ? Phase::Fields : Phase::Done;
            _next = 0;
        }
        // Tested after the pass change, so the call that handles the last node also reaches Done
        // instead of needing one more call. An empty file is even finished by Step(0).
        if (failed() || _phase == Phase::Done || budget == 0) break;
        Node& node = *_nodes[_next++];
        // The pointer is set anew for each node because neighbours in the flat list may sit at
        // different depths. BuildObject and BuildFields push their keys on top of it.
        _ctx.Reset(node.pointer);
        if (_phase == Phase::Objects)
            BuildObject(node);
        else
            BuildFields(node);
        --budget;
    }
    return finished();
}

// Each node counts twice, once per pass. With 3 nodes, one of them through the Fields pass, this
// gives (3 + 1) / 6, about 0.67. Without nodes it is 0 until Step reaches Done.
float ObjectBuilder::progress() const {
    if (_phase == Phase::Done) return 1.0f;
    size_t total = 2 * _nodes.size();
    if (total == 0) return 0.0f;
    size_t done = (_phase == Phase::Fields ? _nodes.size() : 0) + _next;
    return static_cast<float>(done) / static_cast<float>(total);
}

std::vector<GameObject*> ObjectBuilder::TopObjects() const {
    std::vector<GameObject*> out;
    // Top nodes not built yet have no object and are left out, so the list is also usable after a
    // failure halfway through.
    for (auto& n : _nodes)
        if (n->parent < 0 && n->go) out.push_back(n->go);
    return out;
}

void ObjectBuilder::Discard() {
    World& world = _cache.world();
    for (auto* go : TopObjects())
        world.DestroyImmediate(go);
    // Children's pointers are cleared as well, and the id table is emptied, so that neither is
    // left naming destroyed objects.
    for (auto& n : _nodes)
        n->go = nullptr;
    _ids.clear();
}

// Objects pass for one node: creates the object or clones the prefab, sets its properties, then
// attaches its components. "fields" and "overrides" are left alone here because the ids they refer
// to may belong to later nodes.
bool ObjectBuilder::BuildObject(Node& node) {
    const Json& n = *node.json;
    const Json* prefab = Find(n, "prefab");
    if (prefab ? !CheckKeys(n, kInstanceKeys, "a prefab instance", _ctx)
               : !CheckKeys(n, kObjectKeys, "an object", _ctx))
        return false;
    // The parent comes earlier in _nodes and a failure stops Step, so its object already exists
    // here. Children of a prefab instance hang under the root of the clone.
    Transform& parent =
        node.parent >= 0 ? _nodes[static_cast<size_t>(node.parent)]->go->transform() : _parent;

    std::string idKey;
    // Checked before anything is created. The key goes into _ids further down, where there is an
    // object to map it to.
    if (!ReadId(n, _ctx, _ids, idKey)) return false;

    if (prefab) {
        PointerScope scope(_ctx, "prefab");
        if (!prefab->is_string()) return _ctx.Fail("the path of a prefab, got " + Describe(*prefab));
        ContentError inner;
        GameObject* templateRoot = _cache.LoadPrefab(prefab->get_ref<const std::string&>(), inner);
        if (!templateRoot) return _ctx.FailNested(inner);
        node.prefabPath = prefab->get<std::string>();
        node.go = _cache.world().Instantiate(*templateRoot, &parent, false);
        // Runs before the instance's own components are attached, while the clone still has the
        // template's shape.
        if (!MapInstance(node, *templateRoot, idKey)) return false;
    } else {
        std::string name = "GameObject";
        // A name that is not a string is passed over here and refused by ApplyObjectProperties,
        // which reports it at the "name" pointer. Without a name the default stays.
        if (const Json* nm = Find(n, "name"); nm && nm->is_string()) name = nm->get<std::string>();
        node.go = parent.gameObject().scene()->CreateGameObject(std::move(name), &parent);
        if (!idKey.empty()) _ids[idKey] = node.go;
    }
    // For an instance, the keys written on the node replace the values that the clone root took
    // from the prefab.
    if (!ApplyObjectProperties(*node.go, n)) return false;

    const Json* components = Find(n, "components");
    if (!components) return true;
    PointerScope scope(_ctx, "components");
    if (!components->is_array()) return _ctx.Fail("an array of components, got " + Describe(*components));
    for (size_t i = 0; i < components->size(); ++i) {
        PointerScope item(_ctx, i);
        const Json& c = (*components)[i];
        if (!c.is_object())
            return _ctx.Fail("a component {\"type\": \"Name\", \"fields\": {...}}, got " + Describe(c));
        if (!CheckKeys(c, kComponentKeys, "a component", _ctx)) return false;
        const Json* type = Find(c, "type");
        if (!type) return _ctx.Fail("a component with a \"type\"");
        const ComponentType* entry = nullptr;
        {
            PointerScope typeScope(_ctx, "type");
            if (!type->is_string()) return _ctx.Fail("the name of a component type, got " + Describe(*type));
            const auto& typeName = type->get_ref<const std::string&>();
            if (typeName == "Transform")
                return _ctx.Fail("a component type other than Transform (every object has one: set it with "
                                 "\"transform\")");
            entry = ComponentRegistry::Find(typeName);
            if (!entry) {
                // With every game component registered a full list would bury the message; name the
                // registered types that share the unknown name's first letter instead.
                std::string unknown = type->is_string() ? type->get<std::string>() : std::string();
                std::string near;
                for (auto& name : ComponentRegistry::Names())
                    if (!unknown.empty() && !name.empty() &&
                        std::tolower(name[0]) == std::tolower(unknown[0]))
                        near += (near.empty() ? "" : ", ") + name;
                return _ctx.Fail(fmt::format("a registered component type{}, got unknown type {}",
                                             near.empty() ? "" : " (" + near + "?)", Describe(*type)));
            }
        }
        std::string componentKey;
        if (!ReadId(c, _ctx, _ids, componentKey)) return false;
        auto component = entry->create();
        if (const Json* enabled = Find(c, "enabled")) {
            PointerScope en(_ctx, "enabled");
            bool value = true;
            if (!ReadValue(*enabled, value, _ctx)) return false;
            // Set before attaching, so the component already has its authored state when the
            // object receives it.
            component->SetEnabled(value);
        }
        // Ownership moves to the object; the raw pointer is kept for the Fields pass and the id
        // table.
        Component* raw = node.go->AttachComponent(std::move(component));
        node.added.push_back(raw);
        if (!componentKey.empty()) _ids[componentKey] = raw;
    }
    return true;
}

// Carries the prefab's own ids over to the clone. If the prefab gives id 4 to a component and the
// instance has id 10, the copy is stored as "4" in node.local and as "10/4" in _ids. An instance
// without an id fills only node.local: its overrides still work, but references cannot reach
// inside it.
bool ObjectBuilder::MapInstance(Node& node, const GameObject& templateRoot, const std::string& idKey) {
    if (!idKey.empty()) _ids[idKey] = node.go;
    const IdTable* ids = _cache.TemplateIds(&templateRoot);
    // Without template ids node.local stays empty, and overrides have to use a path target.
    if (!ids || ids->empty()) return true;
    // The clone has the template's shape: walking both in the same order pairs every object and
    // component with its copy.
    std::vector<const GameObject*> originals, clones;
    PreOrder(templateRoot, originals);
    PreOrder(*node.go, clones);
    // Pairing goes by index, so a different count would match originals with the wrong copies.
    if (originals.size() != clones.size()) return _ctx.Fail("a prefab that clones to its own shape");
    std::unordered_map<const Object*, Object*> copyOf;
    copyOf.reserve(originals.size() * 3);
    for (size_t i = 0; i < originals.size(); ++i) {
        // PreOrder returns const pointers, but the clone is the builder's own mutable object, so
        // casting the const away is allowed.
        copyOf[originals[i]] = const_cast<GameObject*>(clones[i]);
        auto& oc = originals[i]->components();
        auto& cc = clones[i]->components();
        for (size_t k = 0; k < oc.size() && k < cc.size(); ++k)
            copyOf[oc[k].get()] = cc[k].get();
    }
    for (auto& [key, original] : *ids) {
        auto it = copyOf.find(original);
        // An id whose original has no counterpart in the clone is skipped without an error; an
        // override that names it fails later.
        if (it == copyOf.end()) continue;
        node.local[key] = it->second;
        if (!idKey.empty()) _ids[idKey + "/" + key] = it->second;
    }
    return true;
}

// Shared by file nodes and object overrides. A missing key leaves the object's current value,
// which for a clone is the prefab's. Unknown keys are not checked here; both callers do that first
// with their own list.
bool ObjectBuilder::ApplyObjectProperties(GameObject& go, const Json& n) {
    if (const Json* v = Find(n, "name")) {
        PointerScope scope(_ctx, "name");
        std::string name;
        if (!ReadValue(*v, name, _ctx)) return false;
        go.SetName(std::move(name));
    }
    if (const Json* v = Find(n, "tag")) {
        PointerScope scope(_ctx, "tag");
        std::string tag;
        if (!ReadValue(*v, tag, _ctx)) return false;
        go.SetTag(std::move(tag));
    }
    if (const Json* v = Find(n, "layer")) {
        PointerScope scope(_ctx, "layer");
        // Compared as 64 bits before narrowing to int; otherwise 4294967296 could become 0 and
        // pass as a valid layer. A value such as 3.0 is refused because it is not stored as an
        // integer.
        if (!v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > 31)
            return _ctx.Fail("a layer from 0 to 31, got " + Describe(*v));
        go.SetLayer(static_cast<int>(v->get<int64_t>()));
    }
    if (const Json* v = Find(n, "active")) {
        PointerScope scope(_ctx, "active");
        bool active = true;
        if (!ReadValue(*v, active, _ctx)) return false;
        go.SetActive(active);
    }
    if (const Json* t = Find(n, "transform")) {
        PointerScope scope(_ctx, "transform");
        if (!t->is_object())
            return _ctx.Fail(
                "a transform {\"position\": [x, y, z], \"rotation\": [...], \"scale\": [...]}, got " +
                Describe(*t));
        if (!CheckKeys(*t, kTransformKeys, "a transform", _ctx)) return false;
        Transform& tr = go.transform();
        if (const Json* p = Find(*t, "position")) {
            PointerScope s(_ctx, "position");
            Vector3 v;
            if (!ReadValue(*p, v, _ctx)) return false;
            tr.SetLocalPosition(v);
        }
        if (const Json* r = Find(*t, "rotation")) {
            PointerScope s(_ctx, "rotation");
            Quaternion q;
            if (!ReadValue(*r, q, _ctx)) return false;
            tr.SetLocalRotation(q);
        }
        if (const Json* sc = Find(*t, "scale")) {
            PointerScope s(_ctx, "scale");
            Vector3 v;
            if (!ReadValue(*sc, v, _ctx)) return false;
            tr.SetLocalScale(v);
        }
    }
    return true;
}

// Fields pass for one node. By now the Objects pass has run for the whole file, so references
// resolve in either direction.
bool ObjectBuilder::BuildFields(Node& node) {
    const Json& n = *node.json;
    if (const Json* components = Find(n, "components")) {
        PointerScope scope(_ctx, "components");
        for (size_t i = 0; i < components->size() && i < node.added.size(); ++i) {
            const Json& c = (*components)[i];
            const Json* fields = Find(c, "fields");
            // Without "fields" the component keeps the values it was constructed with.
            if (!fields) continue;
            PointerScope item(_ctx, i);
            PointerScope fieldsScope(_ctx, "fields");
            const ComponentType* type = ComponentRegistry::Find(node.added[i]->TypeName());
            if (!type) return _ctx.Fail("a registered component");
            if (!type->ReadFields(*node.added[i], *fields, _ctx)) return false;
        }
    }
    const Json* overrides = Find(n, "overrides");
    if (!overrides) return true;
    PointerScope scope(_ctx, "overrides");
    if (!overrides->is_array()) return _ctx.Fail("an array of overrides, got " + Describe(*overrides));
    // Applied in array order, so when two entries set the same property the later one wins.
    for (size_t i = 0; i < overrides->size(); ++i) {
        PointerScope item(_ctx, i);
        if (!ApplyOverride(node, (*overrides)[i])) return false;
    }
    return true;
}

// Finds the target inside the instance, by prefab id or by path, then applies the keys that suit
// its kind. The target has to be resolved first because objects and components accept different
// keys.
bool ObjectBuilder::ApplyOverride(Node& node, const Json& entry) {
    if (!entry.is_object())
        return _ctx.Fail(
            "an override {\"target\": id or {\"path\": \"a/b\", \"component\": \"Type\"}, ...}, got " +
            Describe(entry));
    const Json* target = Find(entry, "target");
    if (!target) return _ctx.Fail("an override with a \"target\"");
    Object* found = nullptr;
    {
        PointerScope scope(_ctx, "target");
        std::string key;
        if (ContentDetail::ParseIdKey(*target, key)) {
            // The search covers node.local and not _ids, so an id here means the prefab's own
            // numbering, even if the scene uses the same number elsewhere.
            auto it = node.local.find(key);
            if (it == node.local.end()) {
                std::vector<std::string> keys;
                for (auto& [k, v] : node.local)
                    keys.push_back(k);
                // The table is unordered; sorting keeps the message the same from run to run. Keys
                // sort as text, so "10" comes before "2".
                std::sort(keys.begin(), keys.end());
                std::string list;
                for (auto& k : keys)
                    list += (list.empty() ? "" : ", ") + k;
                return _ctx.Fail(fmt::format("an id inside the prefab {} ({}), got {}", node.prefabPath,
                                             list.empty() ? "it has no ids" : "one of " + list,
                                             Describe(*target)));
            }
            found = it->second;
        } else if (target->is_object()) {
            static constexpr std::string_view kTargetKeys[] = {"path", "component"};
            if (!CheckKeys(*target, kTargetKeys, "an override target", _ctx)) return false;
            std::string path, component;
            if (const Json* p = Find(*target, "path")) {
                PointerScope s(_ctx, "path");
                if (!ReadValue(*p, path, _ctx)) return false;
            }
            // A missing or empty path means the root of the instance, so {"component": "Type"}
            // alone targets a component on the root.
            Transform* t = path.empty() ? &node.go->transform() : node.go->transform().Find(path);
            if (!t)
                return _ctx.Fail(fmt::format(
                    "a path of child names inside the instance, got \"{}\" (no such child)", path));
            found = &t->gameObject();
            if (const Json* c = Find(*target, "component")) {
                PointerScope s(_ctx, "component");
                if (!ReadValue(*c, component, _ctx)) return false;
                // Cleared so that a missing component is reported instead of the override landing
                // on the object that was just found.
                found = nullptr;
                // Takes the first component of that type, so a second one of the same type needs
                // an id target. Transform is passed over: it is changed through the "transform"
                // key of an object override.
                for (auto& comp : t->gameObject().components())
                    if (component == comp->TypeName() && !dynamic_cast<Transform*>(comp.get())) {
                        found = comp.get();
                        break;
                    }
                if (!found)
                    return _ctx.Fail(
                        fmt::format("a component the object \"{}\" has, got \"{}\"", path, component));
            }
        } else {
            return _ctx.Fail("an id inside the prefab or {\"path\": \"a/b\", \"component\": \"Type\"}, got " +
                             Describe(*target));
        }
    }
    if (auto* go = dynamic_cast<GameObject*>(found)) {
        if (!CheckKeys(entry, kObjectOverrideKeys, "an object override", _ctx)) return false;
        return ApplyObjectProperties(*go, entry);
    }
    auto* component = dynamic_cast<Component*>(found);
    if (!component) return _ctx.Fail("an override target that is an object or a component");
    // This is where "name" or "transform" on a component target is refused, and "fields" on an
    // object target fails in the check above.
    if (!CheckKeys(entry, kComponentOverrideKeys, "a component override", _ctx)) return false;
    if (const Json* enabled = Find(entry, "enabled")) {
        PointerScope scope(_ctx, "enabled");
        bool value = true;
        if (!ReadValue(*enabled, value, _ctx)) return false;
        component->SetEnabled(value);
    }
    if (const Json* fields = Find(entry, "fields")) {
        PointerScope scope(_ctx, "fields");
        // Looked up by the component's own type name, since an override entry does not state a
        // type when it targets an id.
        const ComponentType* type = ComponentRegistry::Find(component->TypeName());
        if (!type)
            return _ctx.Fail(
                fmt::format("a component with authored fields, got a {}", component->TypeName()));
        if (!type->ReadFields(*component, *fields, _ctx)) return false;
    }
    return true;
}

} // namespace Engine
