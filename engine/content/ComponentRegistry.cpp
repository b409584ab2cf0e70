/*
 * Keeps the table of component types that scene files may use, and turns JSON into component
 * fields and event calls. Types are added by name through ComponentRegistry::Add; ReadFields then
 * looks up each JSON key in a type's field list. ReadAuthoredCalls resolves a call's target,
 * component, method and argument against the same table and stores a closure ready to invoke.
 * Mistakes are therefore reported while content is read, with a pointer to the faulty value and
 * often the names that would have been accepted.
 */
#include "engine/content/ComponentRegistry.h"

#include "engine/core/Assert.h"

#include <fmt/format.h>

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

const ComponentMethod* ComponentType::FindMethod(std::string_view method) const {
    for (auto& m : methods)
        if (m.name == method) return &m;
    return nullptr;
}

namespace {
const char* KindName(ArgumentKind k) {
    switch (k) {
    case ArgumentKind::None:
        return "none";
    case ArgumentKind::Bool:
        return "bool";
    case ArgumentKind::Int:
        return "int";
    case ArgumentKind::Float:
        return "float";
    case ArgumentKind::String:
        return "string";
    case ArgumentKind::Object:
        return "object";
    }
    return "?";
}

// Builds the list shown in error messages, with the argument kind only where there is one, as in
// "SetActive(bool)".
std::string ListMethods(const std::vector<ComponentMethod>& methods) {
    std::string list;
    for (auto& m : methods) {
        list += (list.empty() ? "" : ", ") + m.name;
        if (m.argument != ArgumentKind::None) list += std::string("(") + KindName(m.argument) + ")";
    }
    return list;
}

// Calls on the object itself, named with the component "GameObject".
const std::vector<ComponentMethod>& ObjectMethods() {
    static const std::vector<ComponentMethod> methods = [] {
        std::vector<ComponentMethod> m;
        // The invoke slot stays null because object calls go through InvokeObjectMethod by name. A
        // method added here needs a branch there as well, or calling it does nothing.
        m.push_back({"SetActive", ArgumentKind::Bool, nullptr});
        return m;
    }();
    return methods;
}
// An unknown name or an argument of another type is ignored.
void InvokeObjectMethod(const std::string& name, GameObject& go, const CallArgument& a) {
    if (name == "SetActive")
        if (auto* v = std::get_if<bool>(&a)) go.SetActive(*v);
}
} // namespace

std::string ComponentType::MethodList() const { return ListMethods(methods); }

// Walks the keys of the JSON, not the type's fields: unknown keys are caught, and a field the file
// leaves out is not touched. Fields before a failing one have already been written to the
// component.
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
    // The type's own check runs last because it may compare several fields. It is skipped when the
    // type has none or the context has checks turned off.
    return !check || !ctx.checks() || check(c, ctx);
}

namespace ContentDetail {

// `eventValue` is the kind of value the event itself supplies, used when a call leaves out its
// argument. `out` is replaced only after every call has been read, so a failure leaves the old
// list in place.
bool ReadAuthoredCalls(const Json& j, std::vector<AuthoredCall>& out, ArgumentKind eventValue,
                       ReadContext& ctx) {
    if (!j.is_array())
        return ctx.Fail("an array of calls [{\"target\": id, \"component\": \"Type\", \"method\": \"Name\", "
                        "\"argument\": value}], got " +
                        Describe(j));
    std::vector<AuthoredCall> calls;
    for (size_t i = 0; i < j.size(); ++i) {
        PointerScope item(ctx, i);
        const Json& c = j[i];
        if (!c.is_object())
            return ctx.Fail("a call {\"target\": id, \"component\": \"Type\", \"method\": \"Name\"}, got " +
                            Describe(c));
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
                it.key() != "argument") {
                PointerScope k(ctx, it.key());
                return ctx.Fail(
                    "a key of a call (one of target, component, method, argument), got unknown key \"" +
                    it.key() + "\"");
            }
        for (const char* key : {"target", "component", "method"})
            if (!c.contains(key)) return ctx.Fail(std::string("a call with a \"") + key + "\"");
        AuthoredCall call;
        Object* target = nullptr;
        {
            PointerScope t(ctx, "target");
            if (!ReadObjectReference(c["target"], ctx, target)) return false;
            if (!target) return ctx.Fail("the id of the object the call goes to, got null");
        }
        // The target id may name an object or one of its components; either way `go` ends up as
        // the object that owns it.
        GameObject* go = dynamic_cast<GameObject*>(target);
        if (!go)
            if (auto* comp = dynamic_cast<Component*>(target)) go = &comp->gameObject();
        if (!go) return ctx.Fail("a target that is an object or a component");
        {
            PointerScope t(ctx, "component");
            if (!ReadValue(c["component"], call.component, ctx)) return false;
        }
        const std::vector<ComponentMethod>* methods = nullptr;
        const ComponentType* type = nullptr;
        // "GameObject" is not in the registry. For it `type` stays null, which later selects the
        // closure that works on the object itself.
        if (call.component == "GameObject") {
            methods = &ObjectMethods();
        } else {
            PointerScope t(ctx, "component");
            type = ComponentRegistry::Find(call.component);
            if (!type)
                return ctx.Fail("a registered component type, got unknown type " + Describe(c["component"]));
            // If the target is itself a component of the named type, that very one is used. This
            // matters when an object has two of a type; otherwise the first in the object's list
            // is taken.
            Component* found = nullptr;
            if (auto* comp = dynamic_cast<Component*>(target); comp && comp->TypeName() == call.component)
                found = comp;
            for (auto& comp : go->components())
                if (!found && call.component == comp->TypeName()) found = comp.get();
            if (!found)
                return ctx.Fail(fmt::format("a component the object \"{}\" has, got \"{}\" (it has none)",
                                            go->name(), call.component));
            call.target = found;
            methods = &type->methods;
        }
        call.object = go;
        {
            PointerScope t(ctx, "method");
            if (!ReadValue(c["method"], call.method, ctx)) return false;
        }
        const ComponentMethod* method = nullptr;
        for (auto& m : *methods)
            if (m.name == call.method) method = &m;
        if (!method) {
            PointerScope t(ctx, "method");
            std::string list = ListMethods(*methods);
            return ctx.Fail(fmt::format("a method {} offers to scene files ({}), got unknown method \"{}\"",
                                        call.component, list.empty() ? "it has none" : "one of " + list,
                                        call.method));
        }
        auto arg = c.find("argument");
        // Without an argument, the event's value is passed on, but only if the kinds agree. A
        // Float method on a Float event gets the value at call time, while the same method on an
        // event of kind None is an error.
        if (arg == c.end()) {
            if (method->argument != ArgumentKind::None) {
                if (method->argument != eventValue)
                    return ctx.Fail(fmt::format("an \"argument\" ({}) for {}.{}", KindName(method->argument),
                                                call.component, call.method));
                call.passEventValue = true;
            }
        } else {
            PointerScope a(ctx, "argument");
            // A written argument is read as the kind the method declares, whatever the event
            // supplies. A method that takes none rejects even a null here.
            switch (method->argument) {
            case ArgumentKind::None:
                return ctx.Fail(fmt::format("no argument ({}.{} takes none), got {}", call.component,
                                            call.method, Describe(*arg)));
            case ArgumentKind::Bool: {
                bool v = false;
                if (!ReadValue(*arg, v, ctx)) return false;
                call.argument = v;
                break;
            }
            case ArgumentKind::Int: {
                int v = 0;
                if (!ReadValue(*arg, v, ctx)) return false;
                call.argument = v;
                break;
            }
            case ArgumentKind::Float: {
                float v = 0;
                if (!ReadValue(*arg, v, ctx)) return false;
                call.argument = v;
                break;
            }
            case ArgumentKind::String: {
                std::string v;
                if (!ReadValue(*arg, v, ctx)) return false;
                call.argument = std::move(v);
                break;
            }
            case ArgumentKind::Object: {
                Ref<GameObject> v;
                if (!ReadValue(*arg, v, ctx)) return false;
                call.argument = v;
                break;
            }
            }
        }
        if (type) {
            // The closure gets its own copy of the function, so it doesn't depend on the method
            // entry. If handed something that is not a component, it does nothing.
            auto invoke = method->invoke;
            call.invoke = [invoke](Object& self, const CallArgument& a) {
                if (auto* comp = dynamic_cast<Component*>(&self)) invoke(*comp, a);
            };
        } else {
            // Copied out because `call` is moved into the list below, so the closure must not
            // refer to it.
            std::string name = call.method;
            call.invoke = [name](Object& self, const CallArgument& a) {
                if (auto* g = dynamic_cast<GameObject*>(&self)) InvokeObjectMethod(name, *g, a);
            };
        }
        calls.push_back(std::move(call));
    }
    // Replaces whatever the list held; an empty array clears it.
    out = std::move(calls);
    return true;
}

} // namespace ContentDetail

bool ComponentRegistry::Add(ComponentType type) {
    DR_ASSERT(type.name != "Transform", "Transform is built into every object: do not register it");
    // The key is copied from type.name before the type is moved into the entry. emplace never
    // overwrites, so under a duplicate name the first registration stays.
    auto [it, inserted] = Types().emplace(type.name, std::move(type));
    DR_ASSERT(inserted, "two component types registered under one name: rename one class");
    return inserted;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& types = Types();
    // The map's transparent comparison lets a string_view be looked up without building a string.
    // Entries don't move when others are added, so the returned pointer stays good after later
    // registrations.
    auto it = types.find(name);
    return it == types.end() ? nullptr : &it->second;
}

// Names come out in sorted order, whatever order the types were registered in.
std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (auto& [name, type] : Types())
        names.push_back(name);
    return names;
}

} // namespace Engine
