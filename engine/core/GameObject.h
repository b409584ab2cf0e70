#pragma once
// A scene object: name, tag, layer, active flag, one Transform and an ordered list of components.
// Created through Scene/World (never by `new`), destroyed through World::Destroy (deferred to the
// end of the frame) so that a handle to it reads null afterwards.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class Component;
class Transform;
class Scene;
class World;

class GameObject final : public Object {
public:
    GameObject(std::string name, Scene* scene);
    GameObject(const GameObject&) = delete;
    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string t) { _tag = std::move(t); }
    bool CompareTag(std::string_view t) const { return _tag == t; }
    int layer() const { return _layer; }
    void SetLayer(int layer);

    Transform& transform() const { return *_transform; }
    Scene* scene() const { return _scene; }
    World& world() const;

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // Takes ownership of an already-built component (content loader, cloning).
    Component* AttachComponent(std::unique_ptr<Component> c);

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!c->IsDestroying())
                if (auto* t = c->_type->template Cast<T>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents(out);
        return out;
    }
    // Appends to `out`, so a caller that keeps its list between frames allocates nothing.
    template <typename T>
    void AppendComponents(std::vector<T*>& out) const {
        for (auto& c : _components)
            if (!c->IsDestroying())
                if (auto* t = c->_type->template Cast<T>(c.get())) out.push_back(t);
    }
    // Depth-first, this object first. Inactive objects are skipped unless asked for.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        AppendComponentsInChildren(includeInactive, out);
        return out;
    }
    template <typename T>
    void AppendComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
        VisitTree(includeInactive, [&](const GameObject& go) {
            go.AppendComponents(out);
            return true;
        });
    }
    // This object, then its ancestors. Without `includeInactive` an object that is not active in
    // the hierarchy is passed over but the walk goes on above it, so an inactive child still finds
    // an active ancestor's component. The container's "in parents" binding walks the same way.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->Parent())
            if (includeInactive || go->activeInHierarchy())
                if (auto* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    // Every such component on this object and its ancestors, nearest first.
    template <typename T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        AppendComponentsInParent(includeInactive, out);
        return out;
    }
    template <typename T>
    void AppendComponentsInParent(bool includeInactive, std::vector<T*>& out) const {
        for (const GameObject* go = this; go; go = go->Parent())
            if (includeInactive || go->activeInHierarchy()) go->AppendComponents(out);
    }
    template <typename T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }

    GameObject* Parent() const;
    // Visits this object and its descendants, depth first; the visitor returns false to stop.
    template <typename F>
    bool VisitTree(bool includeInactive, F&& visit) const;

private:
    friend class Transform;
    friend class Scene;
    friend class World;
    void OnParentChanged(bool wasRoot);
    void RefreshActive();
    bool UpdateActiveFlags();

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    Scene* _scene;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

} // namespace Engine

namespace Engine {
template <typename T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
    return _gameObject->GetComponentsInParent<T>(includeInactive);
}
// Read on every hot path (physics sync, rendering, the game's own moves): inline, not a call.
inline Transform& Component::transform() const { return _gameObject->transform(); }
} // namespace Engine

#include "engine/core/Transform.h"
