/*
 * Turns SDL mouse, finger and key events into engine input, with one pointer shared by mouse and
 * touch. Positions are first scaled to drawable pixels, then mapped through the letterbox. Press
 * records who holds the pointer, and later moves and releases are checked against that holder.
 * SetGeometry must run first and after each resize, or positions are scaled by stale sizes.
 */
#include "engine/platform/PointerEvents.h"

namespace Engine {

void PointerEvents::SetGeometry(const Letterbox& lb, int windowWidth, int windowHeight) {
    _lb = lb;
    _windowW = std::max(1, windowWidth);
    _windowH = std::max(1, windowHeight);
}

Vector2 PointerEvents::MouseToDrawable(int x, int y) const {
    // Scales window points to pixels: in a window 540 points wide with a 1080 pixel drawable, x =
    // 100 becomes 200.
    return {float(x) * _lb.drawableWidth / _windowW, float(y) * _lb.drawableHeight / _windowH};
}

Vector2 PointerEvents::FingerToDrawable(float x, float y) const {
    // SDL gives finger positions as fractions of the window, so the window size is not needed.
    return {x * _lb.drawableWidth, y * _lb.drawableHeight};
}

std::optional<InputEvent> PointerEvents::Press(Vector2 drawable, bool down, bool isFinger,
                                               SDL_FingerID finger) {
    if (down) {
        if (_held) return std::nullopt; // a second finger, or a mouse click under a finger
        auto p = _lb.FromDrawableTopLeft(drawable);
        if (!p) return std::nullopt; // pressed in a bar: outside the game
        _held = true;
        _heldByFinger = isFinger;
        _finger = finger;
        return InputEvent{InputEvent::Type::PointerDown, *p, KeyCode::None};
    }
    // Only the holder can release. A press refused in a bar or under another pointer left no hold
    // of its own, so its release is dropped here too.
    if (!_held || _heldByFinger != isFinger || (isFinger && finger != _finger)) return std::nullopt;
    _held = false;
    // Clamped, not rejected: a release in a bar must still end the press.
    return InputEvent{InputEvent::Type::PointerUp, _lb.FromDrawableTopLeftClamped(drawable), KeyCode::None};
}

std::optional<InputEvent> PointerEvents::Translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
        return Press(MouseToDrawable(e.button.x, e.button.y), e.type == SDL_MOUSEBUTTONDOWN, false, 0);
    case SDL_MOUSEMOTION:
        // Mouse moves pass with no button held, but not while a finger owns the pointer.
        if (e.motion.which == SDL_TOUCH_MOUSEID || (_held && _heldByFinger)) return std::nullopt;
        return InputEvent{InputEvent::Type::PointerMove,
                          _lb.FromDrawableTopLeftClamped(MouseToDrawable(e.motion.x, e.motion.y)),
                          KeyCode::None};
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
        return Press(FingerToDrawable(e.tfinger.x, e.tfinger.y), e.type == SDL_FINGERDOWN, true,
                     e.tfinger.fingerId);
    case SDL_FINGERMOTION:
        // Unlike the mouse, a finger moves the pointer only while it holds it.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !_held || !_heldByFinger ||
            e.tfinger.fingerId != _finger)
            return std::nullopt;
        return InputEvent{InputEvent::Type::PointerMove,
                          _lb.FromDrawableTopLeftClamped(FingerToDrawable(e.tfinger.x, e.tfinger.y)),
                          KeyCode::None};
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is dropped, so holding a key gives one KeyDown.
        if (e.key.repeat) return std::nullopt;
        KeyCode k = KeyFromSdl(e.key.keysym.sym);
        if (k == KeyCode::None) return std::nullopt;
        return InputEvent{e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, {}, k};
    }
    default:
        return std::nullopt;
    }
}

KeyCode KeyFromSdl(SDL_Keycode key) {
    switch (key) {
    case SDLK_e:
        return KeyCode::E;
    case SDLK_n:
        return KeyCode::N;
    case SDLK_c:
        return KeyCode::C;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape; // the phone's back button
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
        return KeyCode::Return;
    case SDLK_BACKQUOTE:
        return KeyCode::Backquote;
    case SDLK_F1:
        return KeyCode::F1;
    default:
        return KeyCode::None;
    }
}

} // namespace Engine
