/*
 * Makes a game object, gives it a rect and returns a reference to its component, so a tree grows
 * by passing each element's rect on as the next parent.
 */
#include "engine/ui/Build.h"

namespace Engine::UI {

Canvas& CreateCanvas(World& world, const std::string& name, int sortingOrder) {
    GameObject* go = world.CreateGameObject(name);
    RequireRect(*go);
    Canvas* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return *c;
}

RectTransform& CreateElement(RectTransform& parent, const std::string& name, Vector2 anchorMin,
                             Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition, Vector2 sizeDelta) {
    // Taking the world from the parent keeps both in one world.
    GameObject* go = parent.world().CreateGameObject(name, &parent.transform());
    RectTransform& rt = RequireRect(*go);
    rt.Set(anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
    return rt;
}

} // namespace Engine::UI
