#pragma once
// The dependency-injection container. Installers fill it with bindings (what object a consumer
// gets for a type, and whether it is shared or looked up anew per consumer); components receive
// them in Inject(Injector&), which the World runs right before Awake. A child container (one per
// level scene) sends the lookups it cannot satisfy to its parent, and its signal bus forwards the
// classes it has not declared to the parent's bus.
//
// Sources: an instance; the first component found in the container's scenes (inactive included);
// relative to the consumer: sibling, in children, all in children (itself excluded), in parents.
// A lookup that finds nothing logs an error naming the type and the consumer and yields null.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeName.h"
#include "engine/di/SignalBus.h"

namespace Engine {

class Container;
class Injector;
class World;

enum class Lifetime { Single, Transient };

// Run by Container::Build after every queued object is injected.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};
// Run when the container is torn down, in reverse order of binding.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

namespace Detail {
struct Binding {
    std::string typeName;
    const char* source = "instance";
    Lifetime lifetime = Lifetime::Single;
    std::function<void*(const Container& owner, Component* context)> find;
    std::function<std::vector<void*>(Component* context)> findAll;
    // The single object once found, with its handle when it is an engine object so that a
    // destroyed target is looked up again instead of handed out dangling.
    std::function<std::shared_ptr<ObjectHandle>(void*)> handleOf;
    bool hasCache = false;
    void* cached = nullptr;
    std::shared_ptr<ObjectHandle> cachedHandle;
};

template <typename T>
void* Erase(T* p) {
    return const_cast<void*>(static_cast<const void*>(p));
}
} // namespace Detail

template <typename T>
class BindingBuilder {
public:
    explicit BindingBuilder(Detail::Binding& b) : _b(b) {}

    BindingBuilder& FromInstance(T* instance) {
        _b.source = "instance";
        _b.find = [instance](const Container&, Component*) { return Detail::Erase(instance); };
        return *this;
    }
    BindingBuilder& FromMethod(std::function<T*(Injector&)> make);
    // First component of type T among the objects of the container's scenes, inactive included.
    BindingBuilder& FromComponentInHierarchy();
    BindingBuilder& FromComponentSibling() {
        _b.source = "sibling";
        _b.find = [](const Container&, Component* c) {
            return c ? Detail::Erase(c->gameObject().GetComponent<T>()) : nullptr;
        };
        return *this;
    }
    BindingBuilder& FromComponentInChildren(bool includeInactive = false) {
        _b.source = "in children";
        _b.find = [includeInactive](const Container&, Component* c) {
            return c ? Detail::Erase(c->gameObject().GetComponentInChildren<T>(includeInactive)) : nullptr;
        };
        return *this;
    }
    BindingBuilder& FromComponentInParents(bool includeInactive = true) {
        _b.source = "in parents";
        _b.find = [includeInactive](const Container&, Component* c) {
            return c ? Detail::Erase(c->gameObject().GetComponentInParent<T>(includeInactive)) : nullptr;
        };
        return *this;
    }
    BindingBuilder& AsSingle() {
        _b.lifetime = Lifetime::Single;
        return *this;
    }
    BindingBuilder& AsTransient() {
        _b.lifetime = Lifetime::Transient;
        return *this;
    }

private:
    Detail::Binding& _b;
};

// A list binding ("all in children"): every T below the consumer's object, the object excluded.
template <typename T>
class ListBindingBuilder {
public:
    explicit ListBindingBuilder(Detail::Binding& b) : _b(b) {}
    ListBindingBuilder& FromComponentsInChildren(bool includeInactive = false) {
        _b.source = "all in children";
        _b.lifetime = Lifetime::Transient;
        _b.findAll = [includeInactive](Component* c) {
            std::vector<void*> out;
            if (!c) return out;
            GameObject& self = c->gameObject();
            for (T* t : self.GetComponentsInChildren<T>(includeInactive)) {
                auto* comp = dynamic_cast<Component*>(t);
                if (comp && &comp->gameObject() == &self) continue;
                out.push_back(Detail::Erase(t));
            }
            return out;
        };
        return *this;
    }
    ListBindingBuilder& AsTransient() { return *this; }

private:
    Detail::Binding& _b;
};

class Container {
public:
    explicit Container(Container* parent = nullptr, std::string name = "container");
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;
    ~Container();

    Container* parent() const { return _parent; }
    const std::string& name() const { return _name; }

    // Creates this container's bus (child of the nearest ancestor's) and binds it.
    SignalBus& InstallSignalBus();
    // The nearest bus: this container's, else an ancestor's; null when none is installed.
    SignalBus* Bus() const;

    // The scene's objects belong to this container ("in hierarchy" lookups search them).
    void AddScene(Scene& scene);
    // AddScene, and the scene's components are injected from this container before they wake.
    void Attach(Scene& scene);

    template <typename T>
    BindingBuilder<T> Bind() {
        Detail::Binding& b = NewBinding(typeid(T), TypeNameOf<T>());
        if constexpr (std::is_polymorphic_v<T>)
            b.handleOf = [](void* p) -> std::shared_ptr<ObjectHandle> {
                auto* o = dynamic_cast<Object*>(static_cast<T*>(p));
                return o ? o->Handle() : nullptr;
            };
        return BindingBuilder<T>(b);
    }
    template <typename T>
    ListBindingBuilder<T> BindList() {
        return ListBindingBuilder<T>(NewBinding(typeid(std::vector<T*>), TypeNameOf<std::vector<T*>>()));
    }
    // An object the container keeps alive for its own lifetime.
    template <typename T>
    T* Own(std::unique_ptr<T> obj) {
        T* raw = obj.get();
        _owned.emplace_back(std::shared_ptr<T>(std::move(obj)));
        RegisterLifecycle(raw);
        return raw;
    }
    // Creates T, keeps it, binds it as a single instance (and runs its Initialize/Dispose if it has them).
    template <typename T>
    T* BindNew() {
        T* raw = Own(std::make_unique<T>());
        Bind<T>().FromInstance(raw).AsSingle();
        return raw;
    }
    // A plain object (not a component) whose Inject(Injector&) runs in Build.
    template <typename T>
    void QueueForInject(T* obj) {
        _queued.push_back([obj](Injector& inj) { obj->Inject(inj); });
    }
    // Injects the queued objects, then initialises the initialisables, in that order.
    void Build();

    // Null and an error in the log when nothing is bound or found.
    template <typename T>
    T* Resolve(Component* context = nullptr) {
        return static_cast<T*>(ResolveRaw(typeid(T), TypeNameOf<T>(), context, true));
    }
    // Null, silently, when nothing is bound or found.
    template <typename T>
    T* TryResolve(Component* context = nullptr) {
        return static_cast<T*>(ResolveRaw(typeid(T), TypeNameOf<T>(), context, false));
    }
    template <typename T>
    std::vector<T*> ResolveAll(Component* context) {
        std::vector<T*> out;
        for (void* p : ResolveListRaw(typeid(std::vector<T*>), TypeNameOf<std::vector<T*>>(), context))
            out.push_back(static_cast<T*>(p));
        return out;
    }
    template <typename T>
    bool HasBinding() const {
        return FindBinding(typeid(T)) != nullptr;
    }

    void Inject(Component& component);
    // Visits the live scenes of this container (not of its parents).
    void ForEachScene(const std::function<void(Scene&)>& visit) const;
    // Forgets the scenes that have unloaded, so a container that outlives many scenes (the global
    // one) keeps a list as long as the scenes now loaded. Returns how many went.
    size_t PruneScenes();
    // Scenes added and not yet pruned (live or not).
    size_t sceneCount() const { return _scenes.size(); }

private:
    template <typename T>
    void RegisterLifecycle(T* raw) {
        if constexpr (std::is_base_of_v<IInitializable, T>) _initializables.push_back(raw);
        if constexpr (std::is_base_of_v<IDisposable, T>) _disposables.push_back(raw);
    }
    Detail::Binding& NewBinding(std::type_index type, const std::string& name);
    const Detail::Binding* FindBinding(std::type_index type) const;
    void* ResolveRaw(std::type_index type, const std::string& name, Component* context, bool report);
    std::vector<void*> ResolveListRaw(std::type_index type, const std::string& name, Component* context);

    struct SceneEntry {
        Scene* scene;
        uint64_t handle;
    };

    Container* _parent;
    std::string _name;
    std::unique_ptr<SignalBus> _bus;
    std::unordered_map<std::type_index, std::unique_ptr<Detail::Binding>> _bindings;
    std::vector<std::unique_ptr<Detail::Binding>> _rejected;
    std::vector<SceneEntry> _scenes;
    std::vector<std::function<void(Injector&)>> _queued;
    std::vector<IInitializable*> _initializables;
    size_t _initialized = 0;
    std::vector<IDisposable*> _disposables;
    std::vector<std::shared_ptr<void>> _owned;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// What a component's Inject hook receives: the container and the component being injected, so
// that sibling, children and parents bindings resolve relative to it.
class Injector {
public:
    Injector(Container& container, Component* context) : _container(container), _context(context) {}

    template <typename T>
    T* Resolve() {
        return _container.Resolve<T>(_context);
    }
    template <typename T>
    T* TryResolve() {
        return _container.TryResolve<T>(_context);
    }
    template <typename T>
    std::vector<T*> ResolveAll() {
        return _container.ResolveAll<T>(_context);
    }
    SignalBus* Bus() { return Resolve<SignalBus>(); }

    Container& container() const { return _container; }
    Component* context() const { return _context; }

private:
    Container& _container;
    Component* _context;
};

template <typename T>
BindingBuilder<T>& BindingBuilder<T>::FromMethod(std::function<T*(Injector&)> make) {
    _b.source = "method";
    _b.find = [make = std::move(make)](const Container& owner, Component* c) {
        Injector inj(const_cast<Container&>(owner), c);
        return Detail::Erase(make(inj));
    };
    return *this;
}

template <typename T>
BindingBuilder<T>& BindingBuilder<T>::FromComponentInHierarchy() {
    _b.source = "in hierarchy";
    _b.find = [](const Container& owner, Component*) {
        T* found = nullptr;
        owner.ForEachScene([&](Scene& scene) {
            for (GameObject* root : scene.GetRootGameObjects()) {
                if (found) return;
                found = root->GetComponentInChildren<T>(true);
            }
        });
        return Detail::Erase(found);
    };
    return *this;
}

} // namespace Engine
