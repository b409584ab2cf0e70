#pragma once
// A component: behaviour attached to a GameObject. The engine calls its hooks in this order:
//
//   Inject(Injector&)  once, right before Awake, from the scene's container (if it has one)
//   Awake              once, when its object is first active in the hierarchy (even if disabled)
//   OnEnable           each time enabled && activeInHierarchy becomes true
//   Start              once, before its first FixedUpdate or Update, when it is enabled
//   FixedUpdate        every physics step, after the step and its trigger/collision callbacks
//   Update             every frame; then routines, delayed calls and tweens run
//   LateUpdate         every frame, after tweens
//   OnDisable          each time enabled && activeInHierarchy becomes false (also before destroy)
//   OnDestroy          once, when destroyed (only if Awake ran)
//
// Parents before children: activating or destroying a subtree walks it parent first, and each
// object's components in the order they were added. Objects that activate together (a scene load
// or an Instantiate) are all injected before any of them wakes, then wake and enable in tree order.
// Per-frame hooks run in component creation order. Components created during a frame get their
// Start and first Update in the next frame's update phase at the latest.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/ComponentClass.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class World;
class Injector;
class Collider;
struct Collision;
template <typename T>
class ComponentFields;

enum FrameHook : uint8_t { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4, kHookAll = 7 };

// The hooks among the three member pointers' types that are not Component's own.
template <typename Fixed, typename Update, typename Late>
constexpr uint8_t FrameHooksOf();

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    virtual const char* TypeName() const = 0;
    // Copies the authored fields and working state; Instantiate remaps references into the clone.
    virtual std::unique_ptr<Component> Clone() const = 0;

    virtual void Inject(Injector&) {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    // Which of FixedUpdate, Update and LateUpdate (kHook* bits) the component's type overrides, so
    // the frame loop passes over the others without touching them. `actual` is typeid(*this): a
    // type that does not declare itself with DR_COMPONENT gets every hook, as its own overrides
    // cannot be told from here.
    virtual uint8_t FrameHooks(const std::type_info& actual) const;

    GameObject& gameObject() const { return *_gameObject; }
    inline Transform& transform() const;
    World& world() const;
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // enabled and the object is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // This component as T, or null: what dynamic_cast answers, learned once per class (see
    // ComponentClass.h), for walks that test every component they pass.
    template <typename T>
    T* As() {
        return _type ? _type->Cast<T>(this) : dynamic_cast<T*>(this);
    }
    template <typename T>
    const T* As() const {
        return const_cast<Component*>(this)->As<const T>();
    }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    // Delayed calls by name, on scaled time; they die with this component.
    void Invoke(std::string_view name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string_view name, float first, float period, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke(); // all of this component's
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    bool awoken() const { return _awoken; }
    bool started() const { return _started; }

private:
    friend class GameObject;
    friend class World;
    friend class InvokeScheduler;
    friend class RoutineScheduler;
    GameObject* _gameObject = nullptr;
    // Its class's record, set when it is attached; a clone starts from its original's.
    const ComponentClass* _type = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false; // OnEnable ran without a matching OnDisable
    bool _destroyed = false;
    bool _inStartQueue = false;
    bool _injected = false;
    bool _registered = false;
    size_t _slot = 0; // index in the world's behaviour list
    int _invokeCount = 0;
    int _routineCount = 0;
};

// Declares the boilerplate every concrete component needs. DescribeFields is only declared: a
// component that scenes may author defines it with REGISTER_COMPONENT (engine/content).
#define DR_COMPONENT(Type)                                                                                   \
public:                                                                                                      \
    const char* TypeName() const override { return #Type; }                                                  \
    std::unique_ptr<Engine::Component> Clone() const override { return std::make_unique<Type>(*this); }      \
    uint8_t FrameHooks(const std::type_info& actual) const override {                                        \
        return actual == typeid(Type)                                                                        \
                   ? ::Engine::FrameHooksOf<decltype(&Type::FixedUpdate), decltype(&Type::Update),           \
                                            decltype(&Type::LateUpdate)>()                                   \
                   : uint8_t(::Engine::kHookAll);                                                            \
    }                                                                                                        \
    static void DescribeFields(::Engine::ComponentFields<Type>& fields);                                     \
                                                                                                             \
private:

template <typename Fixed, typename Update, typename Late>
constexpr uint8_t FrameHooksOf() {
    using Own = void (Component::*)();
    return uint8_t((std::is_same_v<Fixed, Own> ? 0 : kHookFixedUpdate) |
                   (std::is_same_v<Update, Own> ? 0 : kHookUpdate) |
                   (std::is_same_v<Late, Own> ? 0 : kHookLateUpdate));
}

} // namespace Engine

// Component's lookups are defined after GameObject.
#include "engine/core/GameObject.h"
