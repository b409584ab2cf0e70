/*
 * Opens an SDL window with a GL context, feeds its events to the game and shows finished frames.
 * Create tries two context kinds in turn and keeps the first on which the device works. Events
 * pass through EventFilter as they are posted, then through PumpEvents on the main thread; the two
 * share the Lifecycle, which holds pauses and save requests. A frame runs PumpEvents, BeginFrame,
 * the world's step, then Present, and all of them rely on the letterbox kept by UpdateGeometry.
 */
#include "engine/platform/window/GameWindow.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace Engine {
namespace {
struct Attempt {
    int profile, major, minor;
    const char* name;
};

// Gives the size in pixels, which on high-DPI screens is larger than the size in window points.
void DrawableSize(SDL_Window* w, int& dw, int& dh) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(w, &dw, &dh);
#else
    SDL_GL_GetDrawableSize(w, &dw, &dh);
#endif
}

#if defined(__SANITIZE_ADDRESS__) || defined(DISCRAIL_PIN_GL_DRIVER)
// The GL driver unloads its modules when the context goes, and what it leaves allocated then shows
// in the leak report with no module to name, so no suppression can match it. Under the sanitizers
// the driver's modules stay loaded until exit, and their leaks carry names (see tests/lsan.supp).
void PinGlDriver() {
    std::vector<std::string> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The name can be null or empty, as for the main program; an empty name matches none
            // of the parts.
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            for (std::string_view part : {"/dri/", "mesa", "LLVM", "gallium", "glapi", "libGL", "libEGL"})
                if (name.find(part) != std::string_view::npos) {
                    static_cast<std::vector<std::string>*>(out)->emplace_back(name);
                    break;
                }
            // Zero continues the walk over the loaded modules; any other value would end it.
            return 0;
        },
        &modules);
    // RTLD_NOLOAD brings in nothing new and only finds modules already present; RTLD_NODELETE then
    // marks them to stay mapped even after the driver closes its own handles.
    for (const auto& m : modules)
        dlopen(m.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void PinGlDriver() {}
#endif
} // namespace

std::unique_ptr<GameWindow> GameWindow::Create(const WindowOptions& o, std::string& error) {
    // One input path: no mouse events made up from touches, no touches made up from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GameWindow> win(new GameWindow());
    win->_options = o;
    Attempt attempts[2] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"},
                           {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"}};
    const char* order = std::getenv("DISCRAIL_GL");
    // Swapping changes only the order: the other kind is still tried when the first fails. Other
    // values of DISCRAIL_GL have no effect.
    if (o.preferCoreProfile || (order && std::string_view(order) == "core"))
        std::swap(attempts[0], attempts[1]);
    std::string failures;
    for (const Attempt& a : attempts) {
        Log::InfoF("window: trying {} (video driver {})", a.name, SDL_GetCurrentVideoDriver());
        // Attributes are global to SDL, so without the reset the forward-compatible flag of a core
        // attempt would carry over into an ES attempt after it.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        if (a.profile == SDL_GL_CONTEXT_PROFILE_CORE)
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // the frame has its own depth target
        Uint32 flags = SDL_WINDOW_OPENGL | (o.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                       (o.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0) |
                       (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         o.width, o.height, flags);
        if (!w) {
            failures += std::string(a.name) + ": no window (" + SDL_GetError() + "); ";
            Log::WarningF("window: {}: cannot create the window: {}", a.name, SDL_GetError());
            continue;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(w);
        if (!ctx) {
            failures += std::string(a.name) + ": " + SDL_GetError() + "; ";
            Log::WarningF("window: {} is not available: {}", a.name, SDL_GetError());
            SDL_DestroyWindow(w);
            continue;
        }
        SDL_GL_MakeCurrent(w, ctx);
        auto dev = std::make_unique<Gl::GlDevice>();
        // A context alone is not enough: the device must also accept it, and a refusal counts as a
        // failed attempt, so the next kind is tried.
        if (!dev->ok()) {
            failures += std::string(a.name) + ": " + dev->error() + "; ";
            Log::WarningF("window: {} cannot run the renderer: {}", a.name, dev->error());
            // The device goes before its context, the same order as in the destructor.
            dev.reset();
            SDL_GL_DeleteContext(ctx);
            SDL_DestroyWindow(w);
            continue;
        }
        // Ownership passes to win only after every check, and failed attempts have already
        // destroyed their own window and context. A null _window after the loop therefore means
        // that no attempt worked.
        win->_window = w;
        win->_context = ctx;
        win->_device = std::move(dev);
        win->_contextName = a.name;
        break;
    }
    if (!win->_window) {
        error = "no OpenGL context could be created: " + failures;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Must follow context creation, because it can pin only driver modules that are already
    // loaded.
    PinGlDriver();
    Log::InfoF("window: using {}: {}", win->_contextName, win->_device->description());
    win->_device->SetReferenceSize({float(o.referenceWidth), float(o.referenceHeight)});

    if (o.vsync) {
        // An interval of -1 asks for adaptive vsync: a frame that misses the refresh is swapped at
        // once instead of waiting for the next one. SDL returns nonzero where this is not
        // supported, and plain vsync is tried next.
        if (SDL_GL_SetSwapInterval(-1) == 0)
            win->_vsync = VsyncMode::Adaptive;
        else if (SDL_GL_SetSwapInterval(1) == 0)
            win->_vsync = VsyncMode::On;
    }
    if (win->_vsync == VsyncMode::Off) SDL_GL_SetSwapInterval(0);
    Log::InfoF("window: vsync {}", win->_vsync == VsyncMode::Adaptive ? "adaptive"
                                   : win->_vsync == VsyncMode::On     ? "on"
                                                                      : "off");
    // The filter keeps a raw pointer. The window lives on the heap, so the pointer stays valid
    // when the unique_ptr is moved, and the destructor takes the filter out.
    SDL_SetEventFilter(&GameWindow::EventFilter, win.get());
    win->UpdateGeometry();
    return win;
}

GameWindow::~GameWindow() {
    // Removed before anything is torn down, since the filter reaches into this window's lifecycle.
    SDL_SetEventFilter(nullptr, nullptr);
    _device.reset(); // GL objects go while the context still exists
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// SDL calls this as an event is posted, possibly on another thread on phones: the OS may stop
// the process soon after backgrounding it, so saving cannot wait for the next pump. The save itself
// always runs on the main thread between frames: from another thread the filter hands it over and
// waits for it, and leaves the pause to the main thread, which sees the event when it pumps.
int SDLCALL GameWindow::EventFilter(void* self, SDL_Event* e) {
    constexpr std::chrono::milliseconds kSaveWait{2000};
    auto* w = static_cast<GameWindow*>(self);
    const bool main = w->_lifecycle.OnMainThread();
    switch (e->type) {
    case SDL_APP_WILLENTERBACKGROUND:
        if (main) w->_lifecycle.SetPaused(PauseReason::Background, true);
        if (!w->_lifecycle.RequestSaveFromAnyThread(kSaveWait))
            Log::Warning("window: the save for the background was not done in time; it runs when the game "
                         "next steps");
        // Returning 0 drops the event and 1 queues it. On the main thread the pause is already
        // set, so the event is finished; from another thread it must be queued for PumpEvents to
        // set the pause, as _flags is a plain field without a lock.
        return main ? 0 : 1;
    case SDL_APP_DIDENTERFOREGROUND:
        if (main) w->_lifecycle.SetPaused(PauseReason::Background, false);
        return main ? 0 : 1;
    case SDL_APP_TERMINATING:
        w->_lifecycle.RequestSaveFromAnyThread(kSaveWait);
        return 0;
    default:
        return 1;
    }
}

// Refreshes the letterbox and the pointer mapping together, so that drawing and input use the same
// area. The pointer needs the window size in points as well, because SDL reports the mouse in
// those.
void GameWindow::UpdateGeometry() {
    int dw = 1, dh = 1, ww = 1, wh = 1;
    DrawableSize(_window, dw, dh);
    SDL_GetWindowSize(_window, &ww, &wh);
    _letterbox = Letterbox::Compute(dw, dh, _options.referenceWidth, _options.referenceHeight);
    _pointer.SetGeometry(_letterbox, ww, wh);
}

bool GameWindow::PumpEvents(World& world) {
    bool running = true;
    // Runs a save that timed out on another thread before any new event is handled.
    _lifecycle.ServeSaveRequest();
    UpdateGeometry();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The overlay sees every polled event, but taking one only keeps it from the game's input:
        // pauses, quitting and resizes below are handled regardless.
        bool taken = _overlay && _overlay->HandleEvent(e);
        switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND: // posted from another thread, which left the pause to us
            _lifecycle.SetPaused(PauseReason::Background, true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            _lifecycle.SetPaused(PauseReason::Background, false);
            break;
        case SDL_QUIT:
            _lifecycle.RequestSave();
            // The loop goes on draining the queue; the caller learns of the quit from the return
            // value.
            running = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                _lifecycle.SetPaused(PauseReason::Focus, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                _lifecycle.SetPaused(PauseReason::Focus, false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                // The flag is tested before it is set, so minimising saves only on the way in and
                // not again when the app is already in the background.
                if (!_lifecycle.IsPaused(PauseReason::Background)) _lifecycle.RequestSave();
                _lifecycle.SetPaused(PauseReason::Background, true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            // A minimised window can come back maximised, so this ends the background pause as
            // well.
            case SDL_WINDOWEVENT_MAXIMIZED:
                _lifecycle.SetPaused(PauseReason::Background, false);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                UpdateGeometry();
                break;
            default:
                break;
            }
            break;
        default:
            if (taken) break;
            if (auto ie = _pointer.Translate(e)) world.input().Queue(*ie);
            break;
        }
    }
    return running;
}

void GameWindow::BeginFrame() {
    UpdateGeometry();
    // Screen gets the game area, not the window: a 1920 x 1080 drawable with the default reference
    // gives 608 x 1080.
    Screen::SetSize(_letterbox.width(), _letterbox.height());
}

void GameWindow::Present(Image* capture) {
    const int w = _letterbox.drawableWidth, h = _letterbox.drawableHeight;
    _device->Present(w, h, _letterbox.area);
    GLint bound = 0;
    // The current binding is remembered and put back before the swap, because the overlay and the
    // capture need the window's own framebuffer, number 0.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (_overlay) {
        // Covers the whole drawable, so the overlay can also draw over the bars.
        glViewport(0, 0, w, h);
        _overlay->Draw(w, h);
    }
    if (capture) {
        // The cast makes the product size_t from the start, so large windows do not overflow int.
        // Each pixel takes 4 bytes.
        std::vector<uint8_t> raw(size_t(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        capture->width = w;
        capture->height = h;
        capture->rgba.resize(raw.size());
        const size_t row = size_t(w) * 4;
        // GL returns the bottom row first while the image is stored top row first, so rows are
        // copied in reverse: with h = 3, row 0 comes from raw row 2.
        for (int y = 0; y < h; ++y)
            std::memcpy(&capture->rgba[y * row], &raw[(h - 1 - y) * row], row);
        // Alpha is every fourth byte, starting at index 3. It is set to opaque because the
        // window's alpha is not part of what the player sees.
        for (size_t i = 3; i < capture->rgba.size(); i += 4)
            capture->rgba[i] = 255;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    // Comes after the capture, since the back buffer's contents are undefined once swapped.
    SDL_GL_SwapWindow(_window);
    _device->FrameSubmitted();
}

} // namespace Engine
