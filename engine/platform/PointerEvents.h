#pragma once
// Turns SDL events into the engine's input queue. One input path: real fingers and the real
// mouse drive the one primary pointer; the events SDL synthesises from one for the other
// (touch-to-mouse, mouse-to-touch) are dropped so a tap is never handled twice, and a second
// finger is ignored while the first is down. Positions go through the letterbox transform.
#include <SDL.h>
#include <optional>

#include "engine/input/Input.h"
#include "engine/platform/Letterbox.h"

namespace Engine {

class PointerEvents {
public:
    // `windowWidth/Height` are in window points, which differ from drawable pixels on high-DPI
    // screens; the letterbox is in drawable pixels.
    void SetGeometry(const Letterbox& lb, int windowWidth, int windowHeight);
    // The input event for one SDL event, or nothing when it is not pointer or key input (or is
    // a synthetic duplicate).
    std::optional<InputEvent> Translate(const SDL_Event& e);
    bool pointerHeld() const { return _held; }

private:
    Vector2 MouseToDrawable(int x, int y) const;
    Vector2 FingerToDrawable(float x, float y) const;
    std::optional<InputEvent> Press(Vector2 drawable, bool down, bool isFinger, SDL_FingerID finger);
    Letterbox _lb;
    int _windowW = 1, _windowH = 1;
    bool _held = false;
    bool _heldByFinger = false;
    SDL_FingerID _finger = 0;
};

KeyCode KeyFromSdl(SDL_Keycode key);

} // namespace Engine
