#pragma once
// A loaded scene: owns its GameObjects, keeps the ordered root list, and carries the injector that
// hands services to its components before they wake (the level container for a level scene).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

class World;

class Scene {
public:
    Scene(World& world, std::string name, int buildIndex);
    Scene(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return _name; }
    int buildIndex() const { return _buildIndex; }
    const std::string& path() const { return _path; }
    void SetPath(std::string p) { _path = std::move(p); }
    World& world() const { return _world; }
    bool isLoaded() const { return _loaded; }
    void SetLoaded(bool v) { _loaded = v; }
    uint64_t handle() const { return _handle; }

    // New objects are active and parented under `parent` (or roots of this scene).
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    const std::vector<GameObject*>& GetRootGameObjects() const { return _roots; }
    size_t objectCount() const { return _objects.size(); }

    // First active object with that name, searched depth first from the roots.
    GameObject* Find(std::string_view name) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        AppendObjectsOfType(includeInactive, out);
        return out;
    }
    template <typename T>
    void AppendObjectsOfType(bool includeInactive, std::vector<T*>& out) const {
        for (auto* r : _roots)
            r->AppendComponentsInChildren(includeInactive, out);
    }
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto* r : _roots)
            if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    using InjectorFn = std::function<void(Component&)>;
    void SetInjector(InjectorFn fn) { _injector = std::move(fn); }
    const InjectorFn& injector() const { return _injector; }

    int RootIndex(const GameObject* go) const;
    void SetRootIndex(GameObject* go, int index);

private:
    friend class World;
    friend class GameObject;
    GameObject* Adopt(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> Release(GameObject* go);
    void AddRoot(GameObject* go);
    void RemoveRoot(GameObject* go);

    World& _world;
    std::string _name;
    std::string _path;
    int _buildIndex;
    bool _loaded = true;
    uint64_t _handle;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    InjectorFn _injector;
};

} // namespace Engine
