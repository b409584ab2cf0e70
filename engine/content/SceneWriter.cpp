/*
 * Turns a live object tree back into scene JSON while keeping the ids its nodes already had.
 * AssignIds fills in missing ids before a scene is built, Track remembers which object came from
 * which id, and Write compares that record with what is still alive. Write works in two passes:
 * the first settles the ids, the second emits the nodes, so a field can refer to an object that
 * comes later in the tree. The old document is still consulted for prefab instances and for fields
 * that yield no value.
 */
#include "engine/content/SceneWriter.h"

#include <algorithm>
#include <set>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace Engine {
namespace {

bool IsPrefabInstance(const Json& node) { return node.is_object() && node.contains("prefab"); }

// Visits a node before its children and does not descend into prefab instances. The children are
// looked up only after the visitor returns, so it may edit the node. A list that is not an array
// is skipped, as are entries that are not objects.
template <typename F>
void ForEachNode(Json& nodes, F&& visit) {
    if (!nodes.is_array()) return;
    for (auto& n : nodes) {
        if (!n.is_object()) continue;
        visit(n);
        if (!IsPrefabInstance(n) && n.contains("children")) ForEachNode(n["children"], visit);
    }
}

bool NumericId(const Json& j, long long& out) {
    if (!j.is_number_integer()) return false;
    out = j.get<long long>();
    return true;
}

// Nodes and components share one number space, so their integer ids go into one set. String ids
// are passed over.
void CollectIds(Json& doc, std::set<long long>& used) {
    long long id;
    ForEachNode(doc["objects"], [&](Json& n) {
        if (n.contains("id") && NumericId(n["id"], id)) used.insert(id);
        if (n.contains("components") && n["components"].is_array())
            for (auto& c : n["components"])
                if (c.is_object() && c.contains("id") && NumericId(c["id"], id)) used.insert(id);
    });
}

// Brings both id forms to one text key, so 12 and "12" are the same id. The id must be an integer
// or a string.
std::string Key(const Json& id) {
    return id.is_number_integer() ? std::to_string(id.get<long long>()) : id.get<std::string>();
}

} // namespace

void SceneWriter::AssignIds(Json& document) {
    if (!document.is_object() || !document.contains("objects")) return;
    std::set<long long> used;
    CollectIds(document, used);
    // Starting above the highest id in use avoids clashes without a search for gaps: with 3 and 7
    // taken, the first new id is 8.
    long long next = used.empty() ? 1 : *used.rbegin() + 1;
    ForEachNode(document["objects"], [&](Json& n) {
        if (!n.contains("id")) n["id"] = next++;
        // A prefab instance gets an id for itself, but nothing inside its node is numbered.
        if (IsPrefabInstance(n)) return;
        if (n.contains("components") && n["components"].is_array())
            for (auto& c : n["components"])
                if (c.is_object() && !c.contains("id")) c["id"] = next++;
    });
}

void SceneWriter::Track(const IdTable& ids) {
    _tracked.clear();
    // A key with a slash must not get in: Write parses keys with std::stoll, which would read
    // "12/3" as 12.
    for (auto& [key, obj] : ids)
        if (key.find('/') == std::string::npos && obj) _tracked.emplace(key, Ref<Object>(obj));
}

bool SceneWriter::Write(Json& document, const std::vector<GameObject*>& roots, std::string& error) {
    // Original nodes and component entries by id.
    std::unordered_map<std::string, const Json*> nodes, entries;
    std::set<long long> used;
    Json original = document; // the maps point into this copy while the document is rebuilt
    ForEachNode(original["objects"], [&](Json& n) {
        if (n.contains("id")) nodes[Key(n["id"])] = &n;
        if (IsPrefabInstance(n) || !n.contains("components")) return;
        for (auto& c : n["components"])
            if (c.contains("id")) entries[Key(c["id"])] = &c;
    });

    // Live objects keep their ids; ids of the dead are free again.
    std::unordered_map<const Object*, std::string> idOf;
    std::set<long long> freeIds;
    long long maxId = 0;
    // A reference that has gone null marks an object destroyed since Track, and its number becomes
    // reusable. Dead ids still count towards maxId, so counting up from it cannot give a number
    // that is also waiting in freeIds.
    for (auto& [key, ref] : _tracked) {
        long long n = std::stoll(key);
        maxId = std::max(maxId, n);
        if (ref)
            idOf[ref.get()] = key;
        else
            freeIds.insert(n);
    }
    CollectIds(original, used);
    if (!used.empty()) maxId = std::max(maxId, *used.rbegin());
    for (long long u : used)
        if (!_tracked.count(std::to_string(u))) freeIds.erase(u);
    // With 4 and 9 free and a highest id of 12, successive calls give 4, 9, 13 and 14.
    auto allocate = [&]() {
        if (!freeIds.empty()) {
            long long id = *freeIds.begin();
            freeIds.erase(freeIds.begin());
            return std::to_string(id);
        }
        return std::to_string(++maxId);
    };

    // Pass 1: ids for everything new, in tree order, so references can name them.
    std::vector<GameObject*> order;
    std::function<void(GameObject&)> collect = [&](GameObject& go) {
        order.push_back(&go);
        auto it = idOf.find(&go);
        // An object counts as an instance when its id leads to a prefab node in the old document.
        // It is listed itself, but its children are not, so they get no new ids.
        bool instance = it != idOf.end() && nodes.count(it->second) && IsPrefabInstance(*nodes[it->second]);
        if (instance) return; // the prefab's own objects are the prefab's business
        for (auto* child : go.transform().children())
            collect(child->gameObject());
    };
    for (auto* r : roots)
        collect(*r);
    for (auto* go : order) {
        if (!idOf.count(go)) idOf[go] = allocate();
        auto it = nodes.find(idOf[go]);
        if (it != nodes.end() && IsPrefabInstance(*it->second)) continue;
        // These filters have to agree with the ones in emit, which expects an id for each
        // component it writes. The transform needs none because it is written inside its object's
        // node.
        for (auto& c : go->components())
            if (c.get() != &go->transform() && !c->IsDestroying() && !idOf.count(c.get()) &&
                ComponentRegistry::Find(c->TypeName()))
                idOf[c.get()] = allocate();
    }

    WriteContext ctx;
    ctx.idOf = [&](const Object* o) -> std::optional<std::string> {
        // A reference to a transform is written as the id of its game object.
        if (auto* t = dynamic_cast<const Transform*>(o)) o = &t->gameObject();
        auto it = idOf.find(o);
        if (it == idOf.end()) return std::nullopt;
        return it->second;
    };

    // Pass 2: the document.
    bool ok = true;
    skipped.clear();
    std::function<Json(GameObject&)> emit = [&](GameObject& go) -> Json {
        const std::string& key = idOf[&go];
        auto found = nodes.find(key);
        // The node goes back exactly as the file had it, so live changes to an instance are not
        // saved.
        if (found != nodes.end() && IsPrefabInstance(*found->second)) return *found->second;
        Json node = Json::object();
        node["id"] = ContentDetail::IdJson(key);
        node["name"] = go.name();
        node["tag"] = go.tag();
        node["layer"] = go.layer();
        node["active"] = go.activeSelf();
        const Transform& t = go.transform();
        Json tr = Json::object();
        WriteContext none;
        tr["position"] = *WriteValue(t.localPosition(), none);
        tr["rotation"] = *WriteValue(t.localRotation(), none);
        tr["scale"] = *WriteValue(t.localScale(), none);
        node["transform"] = tr;
        Json comps = Json::array();
        for (auto& c : go.components()) {
            if (c.get() == &go.transform() || c->IsDestroying()) continue;
            const ComponentType* type = ComponentRegistry::Find(c->TypeName());
            if (!type) {
                // The file could not have held it either; commands that add one add it again.
                skipped.push_back("'" + go.name() + "': " + c->TypeName());
                continue;
            }
            const std::string& ckey = idOf[c.get()];
            auto old = entries.find(ckey);
            Json entry = Json::object();
            entry["type"] = c->TypeName();
            entry["id"] = ContentDetail::IdJson(ckey);
            entry["enabled"] = c->enabled();
            Json fields = Json::object();
            for (auto& f : type->fields) {
                // When a field has no writer, or its writer returns nothing, the value from the
                // file is kept. A component without an old entry just omits the field. Old keys
                // that the type does not list are dropped.
                std::optional<Json> v = f.write ? f.write(*c, ctx) : std::nullopt;
                if (v) {
                    fields[f.key] = std::move(*v);
                } else if (old != entries.end() && old->second->contains("fields") &&
                           (*old->second)["fields"].contains(f.key)) {
                    fields[f.key] = (*old->second)["fields"][f.key];
                }
            }
            if (!fields.empty()) entry["fields"] = std::move(fields);
            comps.push_back(std::move(entry));
        }
        if (!comps.empty()) node["components"] = std::move(comps);
        Json children = Json::array();
        for (auto* child : go.transform().children())
            children.push_back(emit(child->gameObject()));
        if (!children.empty()) node["children"] = std::move(children);
        return node;
    };
    Json objects = Json::array();
    for (auto* r : roots)
        objects.push_back(emit(*r));
    if (!ok) return false;
    // The document is first changed here, and its keys beside "objects" stay as they were.
    document["objects"] = std::move(objects);
    return true;
}

} // namespace Engine
