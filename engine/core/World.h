#pragma once
// The running game: scenes, time, input, the lifecycle of every component, delayed calls,
// routines, deferred destroys and the frame loop. One frame (Step):
//
//   input -> fixed steps (physics step, trigger/collision callbacks, FixedUpdate) as scaled time
//   asks -> Update -> routines -> delayed calls -> tweens -> animation (animators and clip players
//   sample, bones move) -> LateUpdate -> slicer results -> render -> deferred destroys -> pending
//   scene activations
//
// Subsystems (physics, tweens, slicer, renderer, scene manager) plug into their phase. Every list
// walked here tolerates objects created, enabled, disabled or destroyed while it is walked.
#include <functional>
#include <memory>
#include <span>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace Engine {

class InvokeScheduler;
class RoutineScheduler;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void OnFrameStart() {}
    // One fixed step: advance the simulation and deliver its callbacks.
    virtual void OnFixedStep(float fixedDeltaTime) {}
    virtual void OnTweens(float deltaTime, float unscaledDeltaTime) {}
    // After tweens, before LateUpdate: animation drivers sample their clips and move bones.
    virtual void OnAnimation(float deltaTime, float unscaledDeltaTime) {}
    virtual void OnAfterLateUpdate() {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
    // Called while a GameObject or Component is being destroyed, before its memory goes.
    virtual void OnObjectDestroyed(Object&) {}
    // Subsystems with a lower order run first inside the same phase.
    virtual int Order() const { return 0; }
};

struct WorldOptions {
    bool makeCurrent = true;
};

class World {
public:
    explicit World(WorldOptions options = {});
    World(const World&) = delete;
    ~World();

    static World& Current();
    static World* CurrentOrNull();
    void MakeCurrent();

    // Scenes.
    Scene& CreateScene(std::string name, int buildIndex = -1);
    Scene& ActiveScene();
    void SetActiveScene(Scene& scene);
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return _scenes; }
    Scene* FindScene(std::string_view name) const;
    // Destroys every object of the scene at once (with OnDisable and OnDestroy) and drops it.
    void UnloadScene(Scene& scene);
    Scene& DontDestroyOnLoadScene();
    void DontDestroyOnLoad(GameObject& go);

    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);

    // Every loaded scene, the one that survives loads included, in load order; prefab templates
    // and scenes still loading are not searched. The list overload clears `out` and refills it,
    // so a caller that keeps it allocates nothing once it has grown.
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        FindObjectsOfType(out, includeInactive);
        return out;
    }
    template <typename T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (const auto& s : _scenes)
            if (s->isLoaded()) s->AppendObjectsOfType(includeInactive, out);
    }
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& s : _scenes)
            if (s->isLoaded())
                if (T* t = s->FindObjectOfType<T>(includeInactive)) return t;
        return nullptr;
    }

    // Deferred to the end of the frame (or `delay` seconds of scaled time later).
    void Destroy(Object* obj, float delay = 0);
    // At once; for tools and scene teardown, never from inside a physics callback.
    void DestroyImmediate(Object* obj);

    // Clones a template (components with their fields, children, internal references remapped).
    // The clone lands in the parent's scene, or the active scene.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    // A copy that leaves out some of the template's components (sorted by address): references to
    // one of them read null in the copy. `copies`, when given, receives the handle of every
    // template object's copy, sorted by the template object's handle (see CopyOf).
    struct CopyOptions {
        std::span<const Component* const> leaveOut;
        CloneRemap::Map* copies = nullptr;
    };
    GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays,
                            const CopyOptions& options);
    // The copy of a template's object in a map Instantiate filled, or null (left out, or not in it).
    static Object* CopyOf(const CloneRemap::Map& copies, const Object* original);

    // While a batch is open, objects that become active are injected all together when the outermost
    // batch closes, and only then wake up. Scene loads and Instantiate use it.
    void BeginActivationBatch();
    void EndActivationBatch();

    // One frame of `unscaledDelta` seconds of real time.
    void Step(float unscaledDelta);
    // True while Step runs: hooks are being walked, so tearing scenes down must wait for the frame end.
    bool inFrame() const { return _inFrame; }

    TimeState& time() { return _time; }
    InputState& input() { return _input; }
    InvokeScheduler& invokes() { return *_invokes; }
    RoutineScheduler& routines() { return *_routines; }

    template <typename T>
    T& GetSubsystem() {
        auto it = _subsystemIndex.find(typeid(T));
        if (it != _subsystemIndex.end()) return *static_cast<T*>(it->second);
        auto s = std::make_unique<T>(*this);
        T* raw = s.get();
        AddSubsystem(std::move(s), typeid(T));
        return *raw;
    }
    template <typename T>
    T* FindSubsystem() const {
        auto it = _subsystemIndex.find(typeid(T));
        return it == _subsystemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Statistics.
    size_t liveComponentCount() const;
    size_t pendingDestroyCount() const { return _destroyQueue.size(); }

    // Called by GameObject when components or activity change.
    void OnComponentAdded(Component& c);
    void SyncLifecycleFrom(GameObject& root);
    void SetComponentEnabled(Component& c, bool value);
    void MoveTree(GameObject& root, Scene& target);

private:
    void AddSubsystem(std::unique_ptr<Subsystem> s, std::type_index type);
    void SyncComponent(Component& c);
    void InjectComponent(Component& c);
    void RunPendingStarts();
    void RunFixedSteps();
    template <typename F>
    void ForEachBehaviour(uint8_t hook, F&& f);
    void CompactBehaviours();
    void ProcessDestroyQueue();
    void DestroyTreeNow(GameObject& go, std::vector<GameObject*>& dead);
    void DestroyComponentNow(Component& c);
    void NotifyDestroyed(Object& o);

    TimeState _time;
    InputState _input;
    std::unique_ptr<InvokeScheduler> _invokes;
    std::unique_ptr<RoutineScheduler> _routines;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    Scene* _ddolScene = nullptr;

    // Creation order; null slots compacted between walks. The hooks each type overrides sit beside
    // the pointer, so a walk passes over the components without that hook without reading them.
    struct Behaviour {
        Component* component;
        uint8_t hooks;
    };
    std::vector<Behaviour> _behaviours;
    size_t _behaviourHoles = 0;
    int _walkDepth = 0;
    bool _inFrame = false;
    std::vector<Ref<Component>> _startQueue;

    std::vector<Ref<Object>> _destroyQueue;
    int _batchDepth = 0;
    int _cloning = 0; // Instantiate is attaching copied components

    std::vector<Ref<GameObject>> _batchRoots;

    std::vector<std::unique_ptr<Subsystem>> _subsystems;
    std::unordered_map<std::type_index, Subsystem*> _subsystemIndex;
    World* _previousCurrent = nullptr;
};

// Free functions game code reads best with.
void Destroy(Object* obj, float delay = 0);
inline void Destroy(GameObject& go, float delay = 0) { Destroy(&go, delay); }
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

} // namespace Engine
