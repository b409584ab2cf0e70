#pragma once
// Settings for a whole subtree: its alpha multiplies everything drawn below it, `interactable`
// false makes every selectable below non-interactive (they still catch the pointer), and
// `blocksRaycasts` false lets the pointer pass through the subtree to what lies under it. Groups
// nest: alphas multiply and the flags combine, unless a group ignores its parents.
#include "engine/core/Component.h"

namespace Engine::UI {

class CanvasGroup final : public Component {
    DR_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine::UI
