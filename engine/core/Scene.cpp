/*
 * Owns a scene's objects and keeps an ordered list of its roots. _objects holds the ownership,
 * while _roots holds plain pointers that set the top-level order and give Find its starting
 * points. Adopt and Release move ownership in and out and must keep both lists in step.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/World.h"

namespace Engine {
namespace {
uint64_t g_nextSceneHandle = 1;
}

Scene::Scene(World& world, std::string name, int buildIndex)
    : _world(world), _name(std::move(name)), _buildIndex(buildIndex), _handle(g_nextSceneHandle++) {}

Scene::~Scene() {
    // Children first so parents never point at freed transforms while unwinding.
    _roots.clear();
    // Goes from the back, so an object adopted after its parent is destroyed before it.
    while (!_objects.empty())
        _objects.pop_back();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(std::move(name), this);
    GameObject* raw = Adopt(std::move(go));
    if (parent) {
        // Adopt has already run, so the object belongs to the scene before it is given its parent.
        raw->transform().SetParent(parent, false);
    } else {
        raw->RefreshActive();
    }
    return raw;
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> go) {
    GameObject* raw = go.get();
    raw->_scene = this;
    _objects.push_back(std::move(go));
    if (!raw->transform().parent()) AddRoot(raw);
    return raw;
}

std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    // Happens even when the scene does not own the object and null is returned. Only this object
    // is released; its descendants' entries in _objects stay.
    RemoveRoot(go);
    for (auto it = _objects.begin(); it != _objects.end(); ++it)
        if (it->get() == go) {
            auto out = std::move(*it);
            _objects.erase(it);
            return out;
        }
    return nullptr;
}

void Scene::AddRoot(GameObject* go) {
    if (std::find(_roots.begin(), _roots.end(), go) == _roots.end()) _roots.push_back(go);
}

void Scene::RemoveRoot(GameObject* go) { std::erase(_roots, go); }

int Scene::RootIndex(const GameObject* go) const {
    auto it = std::find(_roots.begin(), _roots.end(), go);
    return it == _roots.end() ? -1 : static_cast<int>(it - _roots.begin());
}

void Scene::SetRootIndex(GameObject* go, int index) {
    RemoveRoot(go);
    // The object is already out of the list, so the index counts the others: moving A to 2 in A,
    // B, C gives B, C, A. Too large an index puts it last.
    index = std::clamp(index, 0, static_cast<int>(_roots.size()));
    _roots.insert(_roots.begin() + index, go);
}

GameObject* Scene::Find(std::string_view name) const {
    GameObject* found = nullptr;
    for (auto* r : _roots) {
        r->VisitTree(false, [&](const GameObject& go) {
            if (go.name() == name) found = const_cast<GameObject*>(&go);
            return found == nullptr;
        });
        // The first root whose tree has a match decides; later roots are not searched.
        if (found) break;
    }
    return found;
}

} // namespace Engine
