#pragma once
// An event a scene file can wire: on top of the listeners code adds (Event), it carries authored
// calls, each a method of a component on a scene object, found by name in that component type's
// table when the file loads. Invoke runs the authored calls in file order, then the listeners. A
// call whose target has been destroyed does nothing. Copying (Instantiate) copies the authored
// calls, pointed at the clone's objects, and none of the listeners.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Engine {

// The argument of an authored call: none, or one basic value, or an object.
using CallArgument = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

struct AuthoredCall {
    Ref<Component> target; // null for calls on the object itself (GameObject methods)
    Ref<GameObject> object;
    std::string component; // type name as the file wrote it ("GameObject" for the object itself)
    std::string method;
    CallArgument argument;
    // Takes the event's own value instead of a written one (a toggle's new state).
    bool passEventValue = false;
    std::function<void(Object&, const CallArgument&)> invoke;

    void Call(const CallArgument& eventValue) const {
        Object* self = target ? static_cast<Object*>(target.get()) : static_cast<Object*>(object.get());
        if (!self || !invoke || self->IsDestroying()) return;
        invoke(*self, passEventValue ? eventValue : argument);
    }
};

template <typename... Args>
class SceneEvent : public Event<Args...> {
    static_assert(sizeof...(Args) <= 1, "an authored event passes at most one value");

public:
    using IsSceneEvent = void;
    std::vector<AuthoredCall> calls;

    void Invoke(Args... args) {
        if (!calls.empty()) {
            CallArgument value;
            if constexpr (sizeof...(Args) == 1) value = CallArgument(args...);
            // A call may destroy objects or edit this list: run over a copy.
            auto snapshot = calls;
            for (auto& c : snapshot)
                c.Call(value);
        }
        Event<Args...>::Invoke(args...);
    }
    void operator()(Args... args) { Invoke(args...); }
    bool Empty() const { return calls.empty() && Event<Args...>::Empty(); }
};

} // namespace Engine
