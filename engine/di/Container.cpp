/*
 * Stores bindings by type and answers lookups by walking from a container up through its parents;
 * the nearest container that has the type decides the result. NewBinding registers a binding, and
 * ResolveRaw runs its find function and caches the result for single lifetimes. Inject and Build
 * wrap the container in an Injector, whose Resolve calls come back into ResolveRaw. Scenes are
 * remembered as pointer plus handle and matched against the current World before use. A parent
 * must outlive its children, which hold a raw pointer to it.
 */
#include "engine/di/Container.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

Container::Container(Container* parent, std::string name) : _parent(parent), _name(std::move(name)) {}

// Dispose calls run before any owned object is released, so a disposable may still use owned
// objects. The bus and the bindings are members and outlast this whole body.
Container::~Container() {
    *_alive = false;
    for (auto it = _disposables.rbegin(); it != _disposables.rend(); ++it)
        (*it)->Dispose();
    // Popped one at a time because a vector does not promise the order in which it destroys its
    // elements; this way the newest goes first.
    while (!_owned.empty())
        _owned.pop_back();
}

SignalBus& Container::InstallSignalBus() {
    if (!_bus) {
        // The parent bus is looked up once, here. A bus installed on an ancestor later is not
        // linked to this one, so ancestors must install theirs first.
        _bus = std::make_unique<SignalBus>(_parent ? _parent->Bus() : nullptr);
        Bind<SignalBus>().FromInstance(_bus.get()).AsSingle();
    }
    return *_bus;
}

SignalBus* Container::Bus() const {
    for (const Container* c = this; c; c = c->_parent)
        if (c->_bus) return c->_bus.get();
    return nullptr;
}

void Container::AddScene(Scene& scene) {
    // The handle is compared too, because a new scene can be allocated at the address of an
    // unloaded one and must then get its own entry.
    for (auto& e : _scenes)
        if (e.scene == &scene && e.handle == scene.handle()) return;
    _scenes.push_back({&scene, scene.handle()});
}

void Container::Attach(Scene& scene) {
    AddScene(scene);
    // The hook may outlive this container (a scene kept after its level container went).
    std::weak_ptr<bool> alive = _alive;
    scene.SetInjector([alive, this](Component& c) {
        // The flag is tested as well as the lock: it turns false when the destructor starts, while
        // the shared pointer still exists during the Dispose calls.
        if (auto a = alive.lock(); a && *a) Inject(c);
    });
}

void Container::ForEachScene(const std::function<void(Scene&)>& visit) const {
    World* world = World::CurrentOrNull();
    if (!world) return;
    // Scenes are checked against the world's list, so an unloaded one is skipped, never touched.
    for (const auto& e : _scenes)
        for (const auto& live : world->Scenes())
            if (live.get() == e.scene && live->handle() == e.handle) {
                visit(*live);
                break;
            }
}

size_t Container::PruneScenes() {
    World* world = World::CurrentOrNull();
    if (!world) return 0; // nothing to check against
    const size_t before = _scenes.size();
    std::erase_if(_scenes, [world](const SceneEntry& e) {
        for (const auto& live : world->Scenes())
            if (live.get() == e.scene && live->handle() == e.handle) return false;
        return true;
    });
    return before - _scenes.size();
}

Detail::Binding& Container::NewBinding(std::type_index type, const std::string& name) {
    auto b = std::make_unique<Detail::Binding>();
    b->typeName = name;
    auto& slot = _bindings[type];
    if (slot) {
        Log::ErrorF("Container {}: {} is already bound; the second binding is ignored", _name, name);
        // The caller's builder still needs a binding to write to, so the rejected one is kept
        // alive here, where no lookup searches.
        _rejected.push_back(std::move(b));
        return *_rejected.back();
    }
    slot = std::move(b);
    return *slot;
}

const Detail::Binding* Container::FindBinding(std::type_index type) const {
    for (const Container* c = this; c; c = c->_parent) {
        auto it = c->_bindings.find(type);
        if (it != c->_bindings.end()) return it->second.get();
    }
    return nullptr;
}

void* Container::ResolveRaw(std::type_index type, const std::string& name, Component* context, bool report) {
    for (Container* c = this; c; c = c->_parent) {
        auto it = c->_bindings.find(type);
        if (it == c->_bindings.end()) continue;
        Detail::Binding& b = *it->second;
        // A binding with no find function ends the walk: parents are not asked, and the lookup is
        // reported as unbound.
        if (!b.find) break;
        // A cached object without a handle is reused for good; one with a handle only while the
        // handle still points to it.
        if (b.lifetime == Lifetime::Single && b.hasCache && (!b.cachedHandle || b.cachedHandle->ptr))
            return b.cached;
        // The find function gets the container that holds the binding, not the one asked, so a
        // hierarchy lookup searches the scenes of the binding's container. A null result is not
        // cached, so the next call searches again.
        void* found = b.find(*c, context);
        if (!found) {
            if (report)
                Log::ErrorF("Container {}: {} is bound {} but none was found for '{}'", c->_name, name,
                            b.source, context ? context->gameObject().name() : std::string("(no consumer)"));
            return nullptr;
        }
        if (b.lifetime == Lifetime::Single) {
            b.hasCache = true;
            b.cached = found;
            b.cachedHandle = b.handleOf ? b.handleOf(found) : nullptr;
        }
        return found;
    }
    if (report)
        Log::ErrorF("Container {}: nothing is bound for {} (asked by '{}')", _name, name,
                    context ? context->gameObject().name() : std::string("(no consumer)"));
    return nullptr;
}

std::vector<void*> Container::ResolveListRaw(std::type_index type, const std::string& name,
                                             Component* context) {
    const Detail::Binding* b = FindBinding(type);
    if (!b || !b->findAll) {
        Log::ErrorF("Container {}: nothing is bound for {} (asked by '{}')", _name, name,
                    context ? context->gameObject().name() : std::string("(no consumer)"));
        return {};
    }
    return b->findAll(context);
}

void Container::Build() {
    // Moved out first, so an object queued during injection waits for the next Build and cannot
    // disturb this loop.
    auto queued = std::move(_queued);
    _queued.clear();
    for (auto& inject : queued) {
        // Queued objects have no component context, so sibling, children and parents bindings
        // resolve to null for them.
        Injector inj(*this, nullptr);
        inject(inj);
    }
    // A second Build (bindings added later) initialises only what is new.
    while (_initialized < _initializables.size())
        _initializables[_initialized++]->Initialize();
}

void Container::Inject(Component& component) {
    Injector inj(*this, &component);
    component.Inject(inj);
}

} // namespace Engine
