/*
 * Links an enabled group to its object's rect, and on disable clears the link only if it is still
 * its own.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/ui/RectTransform.h"

namespace Engine::UI {

void CanvasGroup::OnEnable() { RequireRect(gameObject())._group = this; }
void CanvasGroup::OnDisable() {
    if (auto* rt = FindRect(gameObject()); rt && rt->_group == this) rt->_group = nullptr;
}

} // namespace Engine::UI
