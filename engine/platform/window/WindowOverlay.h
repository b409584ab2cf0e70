#pragma once
// Something drawn over the game window by the window itself, after the game's frame (scene and
// interface) is presented and before the swap: tool panels. It sees every SDL event before the
// game does and may keep input events (pointer, keys, text) from reaching the game's input;
// quitting, focus, resizes and the app lifecycle always reach the window as well.
#include <SDL.h>

namespace Engine {

class IWindowOverlay {
public:
    virtual ~IWindowOverlay() = default;
    // True: the event is the overlay's and the game never sees it.
    virtual bool HandleEvent(const SDL_Event& event) = 0;
    // Draws into the window's default framebuffer, `width` x `height` drawable pixels.
    virtual void Draw(int width, int height) = 0;
};

} // namespace Engine
