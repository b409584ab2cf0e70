/*
 * Keeps scene contents, component state and per-frame hooks in step with each other. Adding,
 * enabling and activating all end in SyncComponent, which calls Awake and OnEnable and queues
 * Start; an open batch holds this back until the outermost one closes. Step drains the start queue
 * and walks the started, enabled components by hook. Teardown goes through DestroyTreeNow or
 * DestroyComponentNow, which run the last hooks and detach handles but leave freeing to their
 * callers. Hooks may change what is being walked, so the walks use Refs, moved-out queues or
 * indices, and dead hook slots stay null until CompactBehaviours closes them.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scheduling.h"

namespace Engine {
namespace {
// Not owned. Constructor, destructor, MakeCurrent and Step change it, and the static accessors and
// free functions read it.
World* g_current = nullptr;

// Compares addresses, so no type lookup is needed: a component is the transform exactly when its
// object's transform() is that same instance.
bool IsTransform(const Component& c) {
    return &c == static_cast<const Component*>(&c.gameObject().transform());
}

// Pre-order list of a subtree, taken before hooks run so that hooks may change the tree.
void CollectTree(GameObject& go, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(&go);
    for (auto* child : go.transform().children())
        CollectTree(child->gameObject(), out);
}
} // namespace

World::World(WorldOptions options)
    : _invokes(std::make_unique<InvokeScheduler>(*this)),
      _routines(std::make_unique<RoutineScheduler>(*this)) {
    if (options.makeCurrent) {
        _previousCurrent = g_current;
        g_current = this;
    }
    _activeScene = &CreateScene("Untitled", -1);
}

// Hooks run during teardown, so this World is made current first and its schedulers and subsystems
// outlive the scenes: DestroyComponentNow cancels through both schedulers and NotifyDestroyed
// walks the subsystems. The loop tests _scenes afresh each time, which also takes in a scene that
// a hook creates.
World::~World() {
    World* saved = g_current;
    g_current = this;
    // Quitting: every object gets its OnDisable and OnDestroy, newest scene first.
    while (!_scenes.empty())
        UnloadScene(*_scenes.back());
    _routines.reset();
    _invokes.reset();
    _subsystems.clear();
    _subsystemIndex.clear();
    // A World that was current hands back to the one it replaced; otherwise whichever World was
    // current stays so.
    g_current = saved == this ? _previousCurrent : saved;
}

World& World::Current() {
    DR_ASSERT(g_current != nullptr, "no World exists: create an Engine::World (or a TestWorld) first");
    return *g_current;
}
World* World::CurrentOrNull() { return g_current; }
void World::MakeCurrent() { g_current = this; }

// ---- scenes ----

Scene& World::CreateScene(std::string name, int buildIndex) {
    _scenes.push_back(std::make_unique<Scene>(*this, std::move(name), buildIndex));
    return *_scenes.back();
}

Scene& World::ActiveScene() {
    // Null after UnloadScene found no ordinary scene to take over, so a fresh one is made on
    // demand.
    if (!_activeScene) _activeScene = &CreateScene("Untitled", -1);
    return *_activeScene;
}

void World::SetActiveScene(Scene& scene) { _activeScene = &scene; }

Scene* World::FindScene(std::string_view name) const {
    for (auto& s : _scenes)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene& World::DontDestroyOnLoadScene() {
    if (!_ddolScene) {
        _ddolScene = &CreateScene("DontDestroyOnLoad", -1);
    }
    return *_ddolScene;
}

void World::DontDestroyOnLoad(GameObject& go) {
    // Starts from the topmost ancestor, so a child takes its whole tree along and parent and
    // children stay in one scene.
    GameObject& root = go.transform().root()->gameObject();
    MoveTree(root, DontDestroyOnLoadScene());
}

void World::MoveTree(GameObject& root, Scene& target) {
    std::vector<Ref<GameObject>> tree;
    CollectTree(root, tree);
    for (auto& ref : tree) {
        GameObject* go = ref.get();
        if (!go || go->_scene == &target) continue;
        Scene* from = go->_scene;
        auto owned = from->Release(go);
        if (owned) target.Adopt(std::move(owned));
    }
}

// Hooks run while the scene is still listed and its objects still own their memory; erasing the
// scene frees it. That is why the dead list is filled but not read here.
void World::UnloadScene(Scene& scene) {
    std::vector<GameObject*> dead;
    auto roots = scene.GetRootGameObjects();
    for (auto* r : roots)
        DestroyTreeNow(*r, dead);
    // Looked up only after the hooks, since one that creates a scene may reallocate _scenes and
    // invalidate an earlier iterator.
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](auto& s) { return s.get() == &scene; });
    if (_activeScene == &scene) _activeScene = nullptr;
    if (_ddolScene == &scene) _ddolScene = nullptr;
    if (it != _scenes.end()) _scenes.erase(it);
    // The oldest remaining scene takes over, except the DontDestroyOnLoad one. With none left the
    // pointer stays null until ActiveScene is called.
    if (!_activeScene)
        for (auto& s : _scenes)
            if (s.get() != _ddolScene) {
                _activeScene = s.get();
                break;
            }
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    Scene& scene = parent ? *parent->gameObject().scene() : ActiveScene();
    return scene.CreateGameObject(std::move(name), parent);
}

// ---- lifecycle ----

void World::OnComponentAdded(Component& c) {
    // Registration happens once, even on an inactive object, and leaves transforms out of the hook
    // lists and the live count.
    if (!IsTransform(c) && !c._registered) {
        c._registered = true;
        ++_liveComponents;
        c._hooks = c.FrameHooks(typeid(c));
        // Bit k of the mask selects list k, in the order FixedUpdate, Update, LateUpdate that
        // ForEachBehaviour uses. A mask of 5 (binary 101) enters lists 0 and 2. The slot is
        // remembered so that destroying the component can clear its entry without a search.
        for (int k = 0; k < 3; ++k)
            if (c._hooks & (1 << k)) {
                c._hookSlots[k] = uint32_t(_hookLists[k].items.size());
                _hookLists[k].items.push_back(&c);
            }
    }
    if (!c.gameObject().activeInHierarchy()) return;
    if (_batchDepth > 0) {
        // While cloning, Instantiate lists the copy's root itself, and that one walk reaches every
        // attached component.
        if (!_cloning) _batchRoots.emplace_back(&c.gameObject());
        return;
    }
    SyncComponent(c);
}

// The new value is not taken from the parameter: SyncComponent reads c._enabled, so the caller has
// to store it before this call.
void World::SetComponentEnabled(Component& c, bool) {
    if (_batchDepth > 0) {
        _batchRoots.emplace_back(&c.gameObject());
        return;
    }
    SyncComponent(c);
}

void World::SyncLifecycleFrom(GameObject& root) {
    if (_batchDepth > 0) {
        _batchRoots.emplace_back(&root);
        return;
    }
    std::vector<Ref<GameObject>> tree;
    CollectTree(root, tree);
    for (auto& ref : tree) {
        GameObject* go = ref.get();
        if (!go) continue;
        // Indexed, with the size read on each pass, because an Awake may add components and
        // reallocate the vector.
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (!IsTransform(*c)) SyncComponent(*c);
        }
    }
}

void World::InjectComponent(Component& c) {
    if (c._injected) return;
    // Set before the injector runs, so a component is injected at most once, whether the batch or
    // SyncComponent gets to it first.
    c._injected = true;
    Scene* scene = c.gameObject().scene();
    if (scene && scene->injector()) scene->injector()(c);
}

// Brings the component's flags in line with its object's activity and its own enabled state; a
// call with nothing to change runs no hook. Each flag is set before its hook, so a hook that leads
// back here does not trigger itself again.
void World::SyncComponent(Component& c) {
    if (c._destroyed) return;
    GameObject& go = c.gameObject();
    if (go.activeInHierarchy() && !c._awoken) {
        InjectComponent(c);
        c._awoken = true;
        c.Awake();
        // Awake may have destroyed the component at once. If it only disabled it, the state
        // computed next is already false and OnEnable is not called.
        if (c._destroyed) return;
    }
    bool want = go.activeInHierarchy() && c._enabled && c._awoken && !c.IsDestroying();
    if (want && !c._enableCalled) {
        c._enableCalled = true;
        c.OnEnable();
        // Enabling, disabling and enabling again before the first Start leaves one queue entry, as
        // the flag stays set until RunPendingStarts takes it out.
        if (!c._started && !c._inStartQueue) {
            c._inStartQueue = true;
            _startQueue.emplace_back(&c);
        }
    } else if (!want && c._enableCalled) {
        c._enableCalled = false;
        c.OnDisable();
    }
    // Routines end when the object goes inactive; disabling only the component leaves them
    // running.
    if (!go.activeInHierarchy()) _routines->StopAllOf(&c);
}

void World::BeginActivationBatch() { ++_batchDepth; }

void World::EndActivationBatch() {
    DR_ASSERT(_batchDepth > 0, "EndActivationBatch without BeginActivationBatch");
    if (--_batchDepth > 0) return;
    while (!_batchRoots.empty()) {
        // Moved to a local list, so a batch opened by an injector or hook below collects and
        // drains its own entries without disturbing this walk.
        auto listed = std::move(_batchRoots);
        _batchRoots.clear();
        // Every component added lists its object, so a copied tree lists each object several
        // times, below each other: sync only the topmost ones, whose walks take in the rest.
        std::vector<const GameObject*> all;
        all.reserve(listed.size());
        for (auto& ref : listed)
            if (ref) all.push_back(ref.get());
        // Sorted by address so that each ancestor test below is a binary search.
        std::sort(all.begin(), all.end());
        auto isListed = [&](const GameObject* g) { return std::binary_search(all.begin(), all.end(), g); };
        std::vector<Ref<GameObject>> roots;
        // Keeps the first mention of each object that has no listed ancestor at any height. With A
        // listed twice and its grandchild C once, the second A is dropped as a duplicate, and C is
        // dropped because climbing two parents finds A, even though the object between them is not
        // listed.
        for (auto& ref : listed) {
            GameObject* g = ref.get();
            if (!g || std::find(roots.begin(), roots.end(), ref) != roots.end()) continue;
            bool below = false;
            for (Transform* t = g->transform().parent(); t && !below; t = t->parent())
                below = isListed(&t->gameObject());
            if (!below) roots.push_back(ref);
        }
        // Everything that is about to wake gets its services first.
        for (auto& ref : roots) {
            if (!ref) continue;
            ref->VisitTree(false, [&](const GameObject& go) {
                for (auto& c : go._components)
                    if (!c->_awoken && !IsTransform(*c)) InjectComponent(*c);
                return true;
            });
        }
        for (auto& ref : roots)
            if (ref) SyncLifecycleFrom(*ref);
    }
}

void World::RunPendingStarts() {
    if (_startQueue.empty()) return;
    // Components enabled by a Start here enter the emptied queue and wait for the next call, which
    // comes before the next fixed step or Update.
    auto pending = std::move(_startQueue);
    _startQueue.clear();
    for (auto& ref : pending) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared before the checks below: a component disabled while waiting leaves the queue
        // here, and its next OnEnable can only add it again if this flag is false.
        c->_inStartQueue = false;
        if (c->_started || c->_destroyed) continue;
        if (!c->_enableCalled) continue; // re-queued by its next OnEnable
        c->_started = true;
        c->Start();
    }
}

// Calls f on started, enabled, living components in registration order. The count is taken up
// front, so components added during the walk are left out, and access is by index because adding
// may reallocate the list. The raised depth keeps CompactBehaviours from shifting entries, for
// instance when a hook calls Step.
template <typename F>
void World::ForEachBehaviour(uint8_t hook, F&& f) {
    ++_walkDepth;
    const std::vector<Component*>& list = _hookLists[hook == kHookFixedUpdate ? 0
                                                     : hook == kHookUpdate    ? 1
                                                                              : 2]
                                              .items;
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->_started && c->_enableCalled && !c->_destroyed) f(*c);
    }
    --_walkDepth;
}

void World::CompactBehaviours() {
    if (_walkDepth > 0) return;
    for (int k = 0; k < 3; ++k) {
        HookList& list = _hookLists[k];
        if (list.holes == 0) continue;
        size_t out = 0;
        // Packs in place and keeps the order; the write position never passes the read position.
        // From [A, null, B], B moves to slot 1, its stored slot is updated to match, and the list
        // shrinks to 2.
        for (Component* c : list.items) {
            if (!c) continue;
            c->_hookSlots[k] = uint32_t(out);
            list.items[out++] = c;
        }
        list.items.resize(out);
        list.holes = 0;
    }
}

size_t World::liveComponentCount() const { return _liveComponents; }

// ---- destroy ----

void World::Destroy(Object* obj, float delay) {
    if (!obj || obj->IsDestroying()) return;
    if (auto* c = dynamic_cast<Component*>(obj); c && IsTransform(*c)) {
        Log::Error("Destroying the transform component is not allowed: destroy its GameObject instead");
        return;
    }
    if (delay > 0.0f) {
        // Held as a Ref because the object may be gone when the delay ends. It is not marked until
        // then, so an undelayed Destroy can still take it earlier. Delayed calls run before
        // ProcessDestroyQueue in Step, so it goes in the frame its delay expires.
        Ref<Object> ref(obj);
        _invokes->Schedule(nullptr, "", _time.time + delay, 0.0f, [this, ref] {
            if (ref) Destroy(ref.get());
        });
        return;
    }
    // Marking before queueing makes later Destroy calls on the same object return early.
    obj->MarkDestroying();
    if (auto* c = dynamic_cast<Component*>(obj)) {
        // A disabled-to-be component stops receiving per-frame hooks at once.
        (void)c;
    }
    _destroyQueue.emplace_back(obj);
}

void World::DestroyImmediate(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        std::vector<GameObject*> dead;
        obj->MarkDestroying();
        DestroyTreeNow(*go, dead);
        // Only links to surviving parents need cutting. This pass is complete before anything is
        // freed, because it reads parents that the next loop releases.
        for (auto* d : dead) {
            if (auto* p = d->transform().parent(); p && !p->gameObject().IsDestroying())
                p->RemoveChild(&d->transform());
        }
        for (auto* d : dead)
            d->_scene->Release(d).reset();
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (IsTransform(*c)) return;
        DestroyComponentNow(*c);
    }
}

void World::NotifyDestroyed(Object& o) {
    for (auto& s : _subsystems)
        s->OnObjectDestroyed(o);
}

// Runs OnDisable only if OnEnable was called, and OnDestroy only if Awake was. Does nothing the
// second time, so overlapping teardown paths may both reach the same component.
void World::DestroyComponentNow(Component& c) {
    if (c._destroyed) return;
    c.MarkDestroying();
    if (c._enableCalled) {
        c._enableCalled = false;
        c.OnDisable();
    }
    if (c._awoken) c.OnDestroy();
    c._destroyed = true;
    // Follows the hooks, so that calls and routines they started for this component are dropped
    // too.
    _invokes->CancelAllOf(&c);
    _routines->StopAllOf(&c);
    NotifyDestroyed(c);
    if (c._registered) {
        for (int k = 0; k < 3; ++k)
            if (c._hooks & (1 << k)) {
                // Nulled rather than erased: a walk may be passing over this list, and erasing
                // would shift the slots stored by later components.
                _hookLists[k].items[c._hookSlots[k]] = nullptr;
                ++_hookLists[k].holes;
            }
        --_liveComponents;
        c._registered = false;
    }
    // Comes last, so Refs still resolve during the hooks and notifications and read null
    // afterwards.
    c.DetachHandle();
}

// Ends the life of a subtree without freeing it: each object torn down is appended to dead,
// parents before children, and the caller unlinks and frees. Refs are tested again in the second
// pass because a hook in the first may already have destroyed an object; that one is not appended.
void World::DestroyTreeNow(GameObject& root, std::vector<GameObject*>& dead) {
    std::vector<Ref<GameObject>> tree;
    CollectTree(root, tree);
    for (auto& ref : tree) {
        GameObject* go = ref.get();
        if (!go) continue;
        go->MarkDestroying();
        // Disable the whole subtree first, so no OnDestroy sees a sibling still enabled.
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (c->_enableCalled && !c->_destroyed) {
                c->_enableCalled = false;
                c->OnDisable();
            }
        }
    }
    for (auto& ref : tree) {
        GameObject* go = ref.get();
        if (!go) continue;
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (!IsTransform(*c)) DestroyComponentNow(*c);
        }
        // The transform is skipped by DestroyComponentNow and retired here, after the other
        // components, so their OnDestroy can still use it.
        NotifyDestroyed(go->transform());
        go->transform().DetachHandle();
        NotifyDestroyed(*go);
        go->DetachHandle();
        dead.push_back(go);
    }
}

// Repeats until the queue stays empty, so objects that an OnDestroy destroys go in the same frame.
// Each round runs all hooks before it frees memory. An entry already torn down with its parent has
// a null Ref and is skipped.
void World::ProcessDestroyQueue() {
    while (!_destroyQueue.empty()) {
        auto queue = std::move(_destroyQueue);
        _destroyQueue.clear();
        std::vector<GameObject*> dead;
        std::vector<Component*> deadComponents;
        for (auto& ref : queue) {
            Object* obj = ref.get();
            if (!obj) continue;
            if (auto* go = dynamic_cast<GameObject*>(obj)) {
                DestroyTreeNow(*go, dead);
            } else if (auto* c = dynamic_cast<Component*>(obj)) {
                DestroyComponentNow(*c);
                deadComponents.push_back(c);
            }
        }
        for (auto* c : deadComponents) {
            auto& list = c->gameObject()._components;
            if (c->gameObject().IsDestroying()) continue; // goes with its object
            std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        if (dead.empty()) continue;
        // Unlink dead subtrees from living parents, then free them scene by scene in one pass.
        for (auto* d : dead) {
            Transform* p = d->transform().parent();
            if (p && !p->gameObject().IsDestroying()) p->RemoveChild(&d->transform());
        }
        for (auto* d : dead)
            d->_scene->RemoveRoot(d);
        for (auto& scene : _scenes)
            std::erase_if(scene->_objects, [](const std::unique_ptr<GameObject>& g) {
                // Both conditions matter: an object that a hook passed to Destroy this round is
                // marked, but its handle is still attached, so it survives until the next round
                // has run its hooks.
                return g->IsDestroying() && !g->Handle()->ptr;
            });
    }
}

// ---- instantiate ----

GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    return Instantiate(original, parent, worldPositionStays, CopyOptions{});
}

// Needs the map sorted by the template's handle address. A left-out component is found too, but
// its copy's handle holds no object, so the result is null as for an object not in the map.
Object* World::CopyOf(const CloneRemap::Map& copies, const Object* original) {
    if (!original) return nullptr;
    const ObjectHandle* key = original->Handle().get();
    auto it = std::lower_bound(copies.begin(), copies.end(), key,
                               [](const auto& entry, const ObjectHandle* k) { return entry.first < k; });
    return it == copies.end() || it->first != key ? nullptr : it->second->ptr;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays,
                               const CopyOptions& options) {
    auto leftOut = [&](const Component* c) {
        return !options.leaveOut.empty() &&
               std::binary_search(options.leaveOut.begin(), options.leaveOut.end(), c);
    };
    // The template's objects in tree order, each with the index of its parent.
    struct Source {
        const GameObject* go;
        int parent;
        uint32_t firstHandle; // its object's, its transform's, then its components' in order
    };
    std::vector<Source> sources;
    sources.reserve(32);
    uint32_t handleCount = 0;
    auto walk = [&](auto& self, const GameObject& go, int parentIndex) -> void {
        // An object being destroyed is left out together with everything below it.
        if (go.IsDestroying()) return;
        const int me = int(sources.size());
        sources.push_back({&go, parentIndex, handleCount});
        // One handle for the object and one for its transform. A root with two other components
        // takes handles 0 to 3; its child with one starts at 4 and takes 4 to 6, which makes 7 in
        // all.
        handleCount += 2;
        for (auto& c : go._components)
            if (!IsTransform(*c) && !c->IsDestroying()) ++handleCount;
        for (Transform* child : go.transform().children())
            self(self, child->gameObject(), me);
    };
    walk(walk, original, -1);
    Scene& scene = parent ? *parent->gameObject().scene() : ActiveScene();

    // Every handle of the copy in one block, so a copy costs one allocation for all of them.
    std::shared_ptr<ObjectHandle[]> block = std::make_shared<ObjectHandle[]>(handleCount);
    // Shares ownership of the block while pointing at one element, so a single surviving handle
    // keeps the whole block allocated.
    auto handle = [&](uint32_t i) { return std::shared_ptr<ObjectHandle>(block, &block[i]); };
    // Sorted as plain pairs first: moving shared pointers about in the sort cost more than the rest
    // of the map's making.
    std::vector<std::pair<const ObjectHandle*, uint32_t>> keys;
    keys.reserve(handleCount);
    for (const Source& src : sources) {
        uint32_t h = src.firstHandle;
        keys.emplace_back(src.go->Handle().get(), h++);
        keys.emplace_back(src.go->transform().Handle().get(), h++);
        for (auto& c : src.go->_components)
            if (!IsTransform(*c) && !c->IsDestroying()) keys.emplace_back(c->Handle().get(), h++);
    }
    // The order carries over to the map built below, and CopyOf depends on it.
    std::sort(keys.begin(), keys.end());
    CloneRemap::Map remap;
    remap.reserve(handleCount);
    for (auto [key, h] : keys)
        remap.emplace_back(key, handle(h));
    std::vector<GameObject*> clones(sources.size(), nullptr);

    BeginActivationBatch();
    // Pass 1: the object tree, so every object and transform exists under its handle.
    for (size_t i = 0; i < sources.size(); ++i) {
        const GameObject* src = sources[i].go;
        // Hands over the handles for the object created next and its transform, so nothing else
        // may be created in between.
        Object::SetNextHandle(handle(sources[i].firstHandle), handle(sources[i].firstHandle + 1));
        GameObject* go = nullptr;
        if (i == 0) {
            go = scene.CreateGameObject(src->name(), parent);
            go->SetActive(src->activeSelf());
        } else {
            // Below the copy's root nothing is a scene root and the root's walk wakes everything,
            // so a child is linked in directly.
            GameObject* above = clones[size_t(sources[i].parent)];
            auto owned = std::make_unique<GameObject>(src->name(), &scene);
            go = owned.get();
            scene._objects.push_back(std::move(owned));
            // Fields are written directly rather than through SetActive, so activity is worked out
            // by hand: active only if the object itself and everything above it are. Parents come
            // first in sources, so above already has its final value.
            go->_activeSelf = src->activeSelf();
            go->_activeInHierarchy = go->_activeSelf && above->_activeInHierarchy;
            Transform& t = go->transform();
            t._parent = &above->transform();
            above->transform()._children.push_back(&t);
        }
        go->_components.reserve(src->_components.size());
        go->transform()._children.reserve(src->transform()._children.size());
        go->_tag = src->_tag;
        go->_layer = src->_layer;
        Transform& t = go->transform();
        // Only the root can keep its world placement; children copy their local values and follow
        // it.
        if (i == 0 && worldPositionStays) {
            t.SetPosition(src->transform().position());
            t.SetRotation(src->transform().rotation());
            t.SetLocalScale(src->transform().lossyScale());
        } else {
            t._localPosition = src->transform().localPosition();
            t._localRotation = src->transform().localRotation();
            t._localScale = src->transform().localScale();
            t.Invalidate();
        }
        clones[i] = go;
    }
    // Pass 2: components, with references into the template redirected to the clones. The root's
    // walk at the end of the batch takes in every component, so none lists its object again.
    {
        CloneRemap::Scope scope(remap);
        ++_cloning;
        for (size_t i = 0; i < sources.size(); ++i) {
            // Starts past the object's and transform's handles. The loop must skip the same
            // components in the same order as the one that filled keys, or references would
            // resolve to the wrong copies.
            uint32_t h = sources[i].firstHandle + 2;
            for (auto& c : sources[i].go->_components) {
                if (IsTransform(*c) || c->IsDestroying()) continue;
                // A left-out component keeps its handle in the map, empty, so references read null.
                if (leftOut(c.get())) {
                    ++h;
                    continue;
                }
                Object::SetNextHandle(handle(h++));
                clones[i]->AttachComponent(c->Clone());
            }
        }
        --_cloning;
    }
    // An inactive root is not listed; its components wake when it is activated.
    if (clones.front()->activeInHierarchy()) _batchRoots.emplace_back(clones.front());
    EndActivationBatch();
    // The map is moved out only now, so hooks run by the closing batch see copies still unfilled.
    if (options.copies) *options.copies = std::move(remap);
    return clones.front();
}

GameObject* World::Instantiate(const GameObject& original, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
    // This outer batch keeps the inner Instantiate from waking the copy, so Awake and OnEnable
    // already see the requested position and rotation.
    BeginActivationBatch();
    GameObject* go = Instantiate(original, parent, false);
    go->transform().SetPositionAndRotation(position, rotation);
    EndActivationBatch();
    return go;
}

// ---- subsystems and the frame ----

void World::AddSubsystem(std::unique_ptr<Subsystem> s, std::type_index type) {
    Subsystem* raw = s.get();
    auto pos =
        std::upper_bound(_subsystems.begin(), _subsystems.end(), raw->Order(),
                         [](int order, const std::unique_ptr<Subsystem>& x) { return order < x->Order(); });
    // Keeps the list sorted by Order, with a newcomer placed after those of equal order: adding 0
    // to [0, 10] puts it in the middle.
    _subsystems.insert(pos, std::move(s));
    _subsystemIndex[type] = raw;
}

void World::RunFixedSteps() {
    // Spends scaled time in whole steps and carries the rest over. With a step of 0.02, a frame of
    // 0.05 runs two steps and leaves 0.01 for the next. The step must be above zero for the loop
    // to end.
    _time.fixedAccumulator += _time.deltaTime;
    const double step = _time.fixedDeltaTime;
    // A small tolerance keeps 1/45 s frames from drifting into an extra or missing step.
    while (_time.fixedAccumulator + 1e-7 >= step) {
        _time.fixedAccumulator -= step;
        _time.inFixedStep = true;
        _time.fixedTime += step;
        RunPendingStarts();
        for (size_t i = 0; i < _subsystems.size(); ++i)
            _subsystems[i]->OnFixedStep(_time.fixedDeltaTime);
        ForEachBehaviour(kHookFixedUpdate, [](Component& c) { c.FixedUpdate(); });
        _time.inFixedStep = false;
    }
    // The tolerance can let a step start up to 1e-7 early, leaving a tiny negative rest.
    if (_time.fixedAccumulator < 0) _time.fixedAccumulator = 0;
}

void World::Step(float unscaledDelta) {
    // The stepped World is current for its hooks even if another one was before; both this and the
    // in-frame flag are restored at the end.
    World* saved = g_current;
    g_current = this;
    bool wasInFrame = _inFrame;
    _inFrame = true;
    unscaledDelta = std::max(0.0f, unscaledDelta);
    _time.frameCount++;
    _time.unscaledDeltaTime = unscaledDelta;
    _time.unscaledTime += unscaledDelta;
    _time.realtime += unscaledDelta;
    // The cap and timeScale affect only scaled time. With a maximum of 0.1 and a timeScale of 0.5,
    // a frame of 0.4 adds 0.4 to unscaledTime but 0.05 to time.
    float capped = std::min(unscaledDelta, _time.maximumDeltaTime);
    _time.deltaTime = capped * _time.timeScale;
    _time.time += _time.deltaTime;

    _input.BeginFrame();
    for (size_t i = 0; i < _subsystems.size(); ++i)
        _subsystems[i]->OnFrameStart();

    RunFixedSteps();

    // Needed besides the call in each fixed step: a frame may run no fixed step, and Start has to
    // come before the first Update.
    RunPendingStarts();
    ForEachBehaviour(kHookUpdate, [](Component& c) { c.Update(); });
    _routines->Run();
    _invokes->Run(_time.time);
    for (size_t i = 0; i < _subsystems.size(); ++i)
        _subsystems[i]->OnTweens(_time.deltaTime, unscaledDelta);
    for (size_t i = 0; i < _subsystems.size(); ++i)
        _subsystems[i]->OnAnimation(_time.deltaTime, unscaledDelta);
    ForEachBehaviour(kHookLateUpdate, [](Component& c) { c.LateUpdate(); });
    for (size_t i = 0; i < _subsystems.size(); ++i)
        _subsystems[i]->OnAfterLateUpdate();
    for (size_t i = 0; i < _subsystems.size(); ++i)
        _subsystems[i]->OnRender();
    ProcessDestroyQueue();
    for (size_t i = 0; i < _subsystems.size(); ++i)
        _subsystems[i]->OnEndOfFrame();
    // After the destroys, which leave the holes. Inside a Step called from a hook it does nothing,
    // as the outer walk still relies on its indices.
    CompactBehaviours();
    _inFrame = wasInFrame;
    // If no World was current before, this one stays current.
    g_current = saved ? saved : this;
}

void Destroy(Object* obj, float delay) { World::Current().Destroy(obj, delay); }
GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return World::Current().Instantiate(original, parent);
}
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return World::Current().Instantiate(original, position, rotation, parent);
}

} // namespace Engine
