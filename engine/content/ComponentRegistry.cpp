#include "engine/content/ComponentRegistry.h"

#include "engine/core/Assert.h"

namespace Engine {
namespace {
// A function-local map: registrations run during static initialisation in any order.
std::map<std::string, ComponentType, std::less<>>& Types() {
    static std::map<std::string, ComponentType, std::less<>> types;
    return types;
}
} // namespace

const ComponentField* ComponentType::FindField(std::string_view key) const {
    for (auto& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

std::string ComponentType::FieldList() const {
    std::string list;
    for (auto& f : fields)
        list += (list.empty() ? "" : ", ") + f.key;
    return list;
}

bool ComponentType::ReadFields(Component& c, const Json& fieldsObject, ReadContext& ctx) const {
    if (!fieldsObject.is_object())
        return ctx.Fail("an object of " + name + " fields, got " + ContentDetail::Describe(fieldsObject));
    for (auto it = fieldsObject.begin(); it != fieldsObject.end(); ++it) {
        PointerScope scope(ctx, it.key());
        const ComponentField* field = FindField(it.key());
        if (!field) {
            std::string known = FieldList();
            return ctx.Fail("a field of " + name + " (" +
                            (known.empty() ? "it has none" : "one of " + known) + "), got unknown field \"" +
                            it.key() + "\"");
        }
        if (!field->read(c, it.value(), ctx)) return false;
    }
    return !check || !ctx.checks() || check(c, ctx);
}

bool ComponentRegistry::Add(ComponentType type) {
    DR_ASSERT(type.name != "Transform", "Transform is built into every object: do not register it");
    auto [it, inserted] = Types().emplace(type.name, std::move(type));
    DR_ASSERT(inserted, "two component types registered under one name: rename one class");
    return inserted;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (auto& [name, type] : Types())
        names.push_back(name);
    return names;
}

} // namespace Engine
