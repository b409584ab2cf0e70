#pragma once
// The windowed platform on SDL2: a portrait, resizable, high-DPI aware window with a GL context
// (GLES 3.0 first, then GL 3.3 core, each attempt logged; attributes are set before the window
// exists, as some drivers pick the surface format then), adaptive vsync falling back to plain
// vsync and then none, the event pump feeding the world's input queue, and the app lifecycle.
// Only one window exists at a time (SDL's event filter is global).
#include <SDL.h>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/PointerEvents.h"
#include "engine/platform/window/WindowOverlay.h"
#include "engine/render/gl/GlDevice.h"

namespace Engine {

struct WindowOptions {
    std::string title = "Disc Rail";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool hidden = false;
    bool vsync = true;
    int referenceWidth = 1080;
    int referenceHeight = 1920;
    // Try GL 3.3 core before GLES 3.0 (also when the environment has DISCRAIL_GL=core).
    bool preferCoreProfile = false;
};

enum class VsyncMode : uint8_t { Off, On, Adaptive };

class GameWindow {
public:
    // Nothing (with `error` filled) when no context of either kind can be made.
    static std::unique_ptr<GameWindow> Create(const WindowOptions& options, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;

    Gl::GlDevice& device() { return *_device; }
    Lifecycle& lifecycle() { return _lifecycle; }
    const Letterbox& letterbox() const { return _letterbox; }
    VsyncMode vsync() const { return _vsync; }
    const std::string& contextName() const { return _contextName; }
    SDL_Window* sdlWindow() const { return _window; }
    SDL_GLContext glContext() const { return _context; }

    // Offered every event first, drawn over every presented frame; not owned (null: none).
    void SetOverlay(IWindowOverlay* overlay) { _overlay = overlay; }
    IWindowOverlay* overlay() const { return _overlay; }

    // Drains SDL's queue: input into `world`'s queue, pauses, resizes. False once quitting.
    bool PumpEvents(World& world);
    // Sizes this frame from the drawable and sets Screen to the game area; before World::Step.
    void BeginFrame();
    // Shows the frame: letterboxed copy into the window, the overlay over it, then swap. With
    // `capture`, what the window shows (bars and overlay included) is read back before the swap.
    void Present(Image* capture = nullptr);

private:
    GameWindow() = default;
    static int SDLCALL EventFilter(void* self, SDL_Event* e);
    void UpdateGeometry();

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    std::unique_ptr<Gl::GlDevice> _device;
    Lifecycle _lifecycle;
    Letterbox _letterbox;
    PointerEvents _pointer;
    VsyncMode _vsync = VsyncMode::Off;
    std::string _contextName;
    WindowOptions _options;
    IWindowOverlay* _overlay = nullptr;
};

} // namespace Engine
