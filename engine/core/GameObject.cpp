#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace Engine {

GameObject::GameObject(std::string name, Scene* scene) : _name(std::move(name)), _scene(scene) {
    auto t = std::make_unique<Transform>();
    t->_gameObject = this;
    static const ComponentClass* const transformType = ComponentClass::For(typeid(Transform));
    t->_type = transformType;
    _transform = t.get();
    // Room for the few components most objects get, so adding them does not move the list.
    _components.reserve(4);
    _components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order, the Transform (first) last.
    while (!_components.empty())
        _components.pop_back();
}

World& GameObject::world() const { return _scene->world(); }

void GameObject::SetLayer(int layer) {
    DR_ASSERT(layer >= 0 && layer < 32, "layers are 0..31: pass a layer index, not a mask");
    _layer = layer;
}

GameObject* GameObject::Parent() const {
    auto* p = _transform->parent();
    return p ? &p->gameObject() : nullptr;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    DR_ASSERT(c != nullptr, "AttachComponent needs a component");
    Component* raw = c.get();
    // A clone carries its original's record; one of a class that forgot its own Clone does not match.
    if (!raw->_type || raw->_type->type() != typeid(*raw)) raw->_type = ComponentClass::For(typeid(*raw));
    DR_ASSERT(raw->_type->Cast<Transform>(raw) == nullptr, "an object has exactly one Transform already");
    raw->_gameObject = this;
    _components.push_back(std::move(c));
    world().OnComponentAdded(*raw);
    return raw;
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    RefreshActive();
}

void GameObject::OnParentChanged(bool wasRoot) {
    bool isRoot = _transform->parent() == nullptr;
    if (_scene) {
        if (wasRoot && !isRoot) _scene->RemoveRoot(this);
        if (!wasRoot && isRoot) _scene->AddRoot(this);
    }
    // A child of an object in another scene belongs to that scene.
    if (!isRoot) {
        Scene* target = _transform->parent()->gameObject()._scene;
        if (target && target != _scene) world().MoveTree(*this, *target);
    }
    RefreshActive();
}

bool GameObject::UpdateActiveFlags() {
    GameObject* parent = Parent();
    bool want = _activeSelf && (parent == nullptr || parent->_activeInHierarchy);
    if (want == _activeInHierarchy) return false;
    _activeInHierarchy = want;
    for (auto* c : _transform->children())
        c->gameObject().UpdateActiveFlags();
    return true;
}

void GameObject::RefreshActive() {
    // The world walks the subtree once, from the object where the change started.
    if (UpdateActiveFlags()) world().SyncLifecycleFrom(*this);
}

} // namespace Engine
