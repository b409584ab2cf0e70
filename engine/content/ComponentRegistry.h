#pragma once
// The component types scenes and prefabs may name, each with the table of its authored fields.
//
// A component registers once, in the .cpp that defines its hooks, inside its own namespace:
//
//   // Spinner.h
//   class Spinner : public Engine::Component {
//       DR_COMPONENT(Spinner)
//   public:
//       float speed = 90;                 // construction defaults stay when a scene leaves a key out
//       Engine::Ref<Engine::Transform> pivot;
//   private:
//       std::vector<Engine::Vector3> _stops;
//       SpinMode _mode = SpinMode::Loop;  // enum named with DR_ENUM_NAMES(SpinMode, {"Loop", ...})
//   };
//
//   // Spinner.cpp
//   REGISTER_COMPONENT(Spinner) {
//       fields.Add("speed", &Spinner::speed)
//             .Add("pivot", &Spinner::pivot)     // by id: "pivot": 12
//             .Add("stops", &Spinner::_stops)    // private fields are fine: this is a member function
//             .Add("mode", &Spinner::_mode)
//             .AddProperty("turns", &Spinner::turns, &Spinner::SetTurns); // through a getter and setter
//             .Check([](const Spinner& s, Engine::ReadContext& ctx) { ... });  // rules between fields
//   }
//
// and a scene names it as {"type": "Spinner", "id": 3, "enabled": true, "fields": {"speed": 45}}.
// Field types are those of engine/content/JsonRead.h. A base class shares its fields with a template
// `template <class T> static void BaseFields(Engine::ComponentFields<T>& f)` that each derived
// REGISTER_COMPONENT calls first. Registration runs at static initialisation; a component that only
// data names (no code refers to it) needs its library linked whole, or its object file is dropped.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/content/JsonRead.h"
#include "engine/content/JsonWrite.h"

namespace Engine {

struct ComponentField {
    std::string key;
    std::function<bool(Component&, const Json&, ReadContext&)> read;
    // Empty result: the value cannot be written back (the file's value stands).
    std::function<std::optional<Json>(const Component&, WriteContext&)> write;
};

// A method scene files may call by name from an authored event (SceneEvent), with at most one
// argument of a basic kind.
struct ComponentMethod {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    std::function<void(Component&, const CallArgument&)> invoke;
};

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<ComponentField> fields;
    // Rules between fields (counts that must agree), run after a fields object is read; fails
    // through the context, at the field it names. May be empty.
    std::function<bool(const Component&, ReadContext&)> check;
    std::vector<ComponentMethod> methods;

    const ComponentMethod* FindMethod(std::string_view method) const;
    std::string MethodList() const; // "Play, SetValue(float)" for messages

    const ComponentField* FindField(std::string_view key) const;
    std::string FieldList() const; // "speed, pivot" for messages
    // Reads every key of a "fields" object into `c`; unknown keys are refused.
    bool ReadFields(Component& c, const Json& fieldsObject, ReadContext& ctx) const;
};

template <typename T>
class ComponentFields {
public:
    explicit ComponentFields(ComponentType& type) : _type(type) {}

    template <typename C, typename M>
    requires std::is_base_of_v<C, T> ComponentFields& Add(std::string_view key, M C::*member) {
        _type.fields.push_back({std::string(key),
                                [member](Component& c, const Json& j, ReadContext& ctx) {
                                    return ReadValue(j, static_cast<T&>(c).*member, ctx);
                                },
                                [member](const Component& c, WriteContext& ctx) {
                                    return WriteValue(static_cast<const T&>(c).*member, ctx);
                                }});
        return *this;
    }

    // A value a class keeps behind a setter (to keep other state in step): `get(const T&)` gives
    // the value a partial read starts from, `set(T&, value)` takes the value read.
    template <typename Get, typename Set>
    ComponentFields& AddProperty(std::string_view key, Get get, Set set) {
        using V = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;
        _type.fields.push_back({std::string(key),
                                [get, set](Component& c, const Json& j, ReadContext& ctx) {
                                    T& self = static_cast<T&>(c);
                                    V value = std::invoke(get, std::as_const(self));
                                    if (!ReadValue(j, value, ctx)) return false;
                                    std::invoke(set, self, std::move(value));
                                    return true;
                                },
                                [get](const Component& c, WriteContext& ctx) {
                                    return WriteValue(V(std::invoke(get, static_cast<const T&>(c))), ctx);
                                }});
        return *this;
    }

    // The component's rule between fields; `rule(const T&, ReadContext&)` returns false through
    // ctx.Fail, with a PointerScope at the field it blames.
    template <typename Rule>
    ComponentFields& Check(Rule rule) {
        _type.check = [rule](const Component& c, ReadContext& ctx) {
            return rule(static_cast<const T&>(c), ctx);
        };
        return *this;
    }

    // A method authored events may call: `void Name()` or `void Name(A)` with A one of bool, int,
    // float, std::string (or const&) and GameObject*; the return value, if any, is dropped.
    template <typename C, typename R, typename... A>
    requires(std::is_base_of_v<C, T> && sizeof...(A) <= 1) ComponentFields& Method(std::string_view name,
                                                                                   R (C::*fn)(A...)) {
        return AddMethod<A...>(name,
                               [fn](T& self, auto&&... a) { (self.*fn)(std::forward<decltype(a)>(a)...); });
    }
    // The same through a function of the component, for calls that are not one member function.
    template <typename A = void, typename F>
    ComponentFields& MethodFn(std::string_view name, F fn) {
        if constexpr (std::is_void_v<A>)
            return AddMethod<>(name, [fn](T& self) { fn(self); });
        else
            return AddMethod<A>(name, [fn](T& self, auto&& a) { fn(self, std::forward<decltype(a)>(a)); });
    }

private:
    template <typename... A, typename F>
    ComponentFields& AddMethod(std::string_view name, F call) {
        ComponentMethod m;
        m.name = std::string(name);
        if constexpr (sizeof...(A) == 0) {
            m.argument = ArgumentKind::None;
            m.invoke = [call](Component& c, const CallArgument&) { call(static_cast<T&>(c)); };
        } else {
            using V = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
            if constexpr (std::is_same_v<V, bool>) {
                m.argument = ArgumentKind::Bool;
                m.invoke = [call](Component& c, const CallArgument& a) {
                    if (auto* v = std::get_if<bool>(&a)) call(static_cast<T&>(c), *v);
                };
            } else if constexpr (std::is_integral_v<V>) {
                m.argument = ArgumentKind::Int;
                m.invoke = [call](Component& c, const CallArgument& a) {
                    if (auto* v = std::get_if<int>(&a)) call(static_cast<T&>(c), static_cast<V>(*v));
                };
            } else if constexpr (std::is_floating_point_v<V>) {
                m.argument = ArgumentKind::Float;
                m.invoke = [call](Component& c, const CallArgument& a) {
                    if (auto* v = std::get_if<float>(&a)) call(static_cast<T&>(c), static_cast<V>(*v));
                };
            } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>) {
                m.argument = ArgumentKind::String;
                m.invoke = [call](Component& c, const CallArgument& a) {
                    if (auto* v = std::get_if<std::string>(&a)) call(static_cast<T&>(c), V(*v));
                };
            } else if constexpr (std::is_same_v<V, GameObject*>) {
                m.argument = ArgumentKind::Object;
                m.invoke = [call](Component& c, const CallArgument& a) {
                    if (auto* v = std::get_if<Ref<GameObject>>(&a)) call(static_cast<T&>(c), v->get());
                };
            } else {
                static_assert(ContentDetail::kAlwaysFalse<V>,
                              "an authored call passes bool, int, float, std::string or GameObject*");
            }
        }
        _type.methods.push_back(std::move(m));
        return *this;
    }

    ComponentType& _type;
};

class ComponentRegistry {
public:
    template <typename T>
    static bool Register(const char* name, void (*describe)(ComponentFields<T>&)) {
        ComponentType type;
        type.name = name;
        type.create = [] { return std::make_unique<T>(); };
        ComponentFields<T> fields(type);
        if (describe) describe(fields);
        return Add(std::move(type));
    }

    static const ComponentType* Find(std::string_view name);
    static std::vector<std::string> Names();

private:
    static bool Add(ComponentType type);
};

} // namespace Engine

#define DR_CONTENT_CONCAT_(a, b) a##b
#define DR_CONTENT_CONCAT(a, b) DR_CONTENT_CONCAT_(a, b)

// Registers `Type` (a DR_COMPONENT class in the current namespace) under its class name and opens
// the body of its field table; the body sees `fields`, a ComponentFields<Type>&.
#define REGISTER_COMPONENT(Type)                                                                             \
    [[maybe_unused]] static const bool DR_CONTENT_CONCAT(drRegistered_, Type) =                              \
        ::Engine::ComponentRegistry::Register<Type>(#Type, &Type::DescribeFields);                           \
    void Type::DescribeFields([[maybe_unused]] ::Engine::ComponentFields<Type>& fields)
