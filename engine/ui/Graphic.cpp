/*
 * Ties a graphic to its object's RectTransform, which holds one graphic pointer: enabling takes
 * that slot and disabling gives it back.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Log.h"

namespace Engine::UI {

void Graphic::OnEnable() {
    RectTransform& rt = rectTransform();
    if (rt._graphic && rt._graphic != this)
        Log::WarningF("UI object \"{}\" has more than one graphic; only the last enabled one is drawn",
                      gameObject().name());
    rt._graphic = this;
}

void Graphic::OnDisable() {
    // Looks the rect up without creating one, and leaves the slot alone if another graphic has
    // taken it since.
    if (auto* rt = FindRect(gameObject()); rt && rt->_graphic == this) rt->_graphic = nullptr;
}

} // namespace Engine::UI
