/*
 * Matches the graphic to the stored state before listeners run, so they see the two agree.
 */
#include "engine/ui/Toggle.h"

namespace Engine::UI {

// Without a graphic there is nothing to match, and the state alone counts.
void Toggle::Sync() {
    if (graphic && graphic->enabled() != _isOn) graphic->SetEnabled(_isOn);
}

void Toggle::SetIsOn(bool on, bool notify) {
    bool changed = on != _isOn;
    _isOn = on;
    Sync();
    if (changed && notify) onValueChanged.Invoke(on);
}

} // namespace Engine::UI
