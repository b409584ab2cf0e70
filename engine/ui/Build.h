#pragma once
// Building interface trees in code: a canvas object and elements under it. Content files build
// the same trees through the component registry.
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

Canvas& CreateCanvas(World& world, const std::string& name = "Canvas", int sortingOrder = 0);
// A child of `parent` with a RectTransform placed by anchors, pivot, position and size.
RectTransform& CreateElement(RectTransform& parent, const std::string& name, Vector2 anchorMin = {0.5f, 0.5f},
                             Vector2 anchorMax = {0.5f, 0.5f}, Vector2 pivot = {0.5f, 0.5f},
                             Vector2 anchoredPosition = {0, 0}, Vector2 sizeDelta = {100, 100});

} // namespace Engine::UI
