/*
 * Runs a Dear ImGui context on the game window through the SDL2 and OpenGL 3 back ends.
 * HandleEvent passes events to ImGui, decides whether the overlay or the game owns them, and
 * records the pointer. Draw later copies that record into ImGui's IO, starts a frame, runs the
 * added draw functions and renders. Pointer ownership rests on the windows ImGui already holds, so
 * it follows what was drawn before the event. The constructor publishes the overlay in g_current
 * and the destructor clears it, which lets the next one be made.
 */
#include "engine/platform/window/ImGuiOverlay.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/platform/window/GameWindow.h"

namespace Engine {
namespace {
ImGuiOverlay* g_current = nullptr;

// A capital "ES" anywhere in the name selects the GLSL ES header, so "OpenGL ES 3.0" gives
// "#version 300 es"; other names get desktop 3.30 core.
const char* GlslVersion(const std::string& contextName) {
    return contextName.find("ES") != std::string::npos ? "#version 300 es" : "#version 330 core";
}
} // namespace

ImGuiOverlay::ImGuiOverlay(GameWindow& window) : _window(window) {
    DR_ASSERT(g_current == nullptr, "one ImGuiOverlay at a time: ImGui's SDL back end is process-wide");
    IMGUI_CHECKVERSION();
    _context = ImGui::CreateContext();
    ImGui::SetCurrentContext(_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // tool panels open where the code puts them, and write no files
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext());
    ImGui_ImplOpenGL3_Init(GlslVersion(window.contextName()));
    g_current = this;
    window.SetOverlay(this);
}

ImGuiOverlay::~ImGuiOverlay() {
    // Detaches only while the window still points here, so an overlay installed since then stays
    // in place.
    if (_window.overlay() == this) _window.SetOverlay(nullptr);
    // Both back ends shut down through ImGui's current context, so it is selected first and
    // destroyed last.
    ImGui::SetCurrentContext(_context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(_context);
    g_current = nullptr;
}

ImGuiOverlay* ImGuiOverlay::Current() { return g_current; }

void ImGuiOverlay::SetVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // A press does not carry across a change of visibility: if the panel hides under a held
    // finger, no stale press is waiting when it shows again.
    _pointerDown = _pressSeen = _gamePress = false;
    Log::InfoF("overlay: {}", visible ? "shown" : "hidden");
}

int ImGuiOverlay::AddWindow(std::function<void()> draw) {
    // The counter goes up before use, so ids start at 1, are not reused after a removal, and 0
    // matches no window.
    _windows.push_back({++_nextId, std::move(draw)});
    return _nextId;
}

void ImGuiOverlay::RemoveWindow(int id) {
    std::erase_if(_windows, [id](const Entry& e) { return e.id == id; });
}

bool ImGuiOverlay::OverAWindow(Vector2 p) const {
    // The windows of the last drawn frame; what a press lands on is what the player saw there.
    for (ImGuiWindow* w : _context->Windows) {
        // A window that ignores the mouse does not count, so a press on it goes to the game.
        if (!w->WasActive || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
        if (w->Rect().Contains(ImVec2(p.x, p.y))) return true;
    }
    return false;
}

bool ImGuiOverlay::HandleEvent(const SDL_Event& e) {
    // Runs before the visibility test so that a gesture can bring up a hidden overlay.
    if (_eventHook && _eventHook(e)) return true;
    if (!_visible) return false;
    ImGui::SetCurrentContext(_context);
    ImGui_ImplSDL2_ProcessEvent(&e);
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window.sdlWindow(), &ww, &wh);
    // A press belongs to whoever it lands on, and so do its moves and its release: a drag that
    // starts in the game stays the game's even over a window.
    auto pointerAt = [&](Vector2 p, int phase) {
        _pointer = p;
        _pointerKnown = true;
        if (phase > 0) {
            _pointerDown = OverAWindow(p);
            _gamePress = !_pointerDown;
            _pressSeen |= _pointerDown;
            return _pointerDown;
        }
        if (phase < 0) {
            // Read before the flags are cleared: the release goes where the press went, even if
            // the pointer has left the window since.
            bool mine = _pointerDown;
            _pointerDown = _gamePress = false;
            return mine;
        }
        return _pointerDown || (!_gamePress && OverAWindow(p));
    };
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
    case SDL_MOUSEMOTION:
        return pointerAt({float(e.motion.x), float(e.motion.y)}, 0);
    case SDL_MOUSEBUTTONDOWN:
        return pointerAt({float(e.button.x), float(e.button.y)}, 1);
    case SDL_MOUSEBUTTONUP:
        return pointerAt({float(e.button.x), float(e.button.y)}, -1);
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        // SDL gives touches as fractions of the window, mouse events in window points: x 0.25 in a
        // window 800 wide becomes 200.
        return pointerAt({e.tfinger.x * float(ww), e.tfinger.y * float(wh)}, e.type == SDL_FINGERDOWN ? 1
                                                                             : e.type == SDL_FINGERUP ? -1
                                                                                                      : 0);
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        return io.WantCaptureKeyboard;
    default:
        return false;
    }
}

void ImGuiOverlay::Draw(int, int) {
    if (!_visible) return;
    ImGui::SetCurrentContext(_context);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Has to come before ImGui::NewFrame, which reads the pointer from IO.
    if (_pointerKnown) io.MousePos = ImVec2(_pointer.x, _pointer.y);
    // A tap that went down and up since the last frame has _pointerDown false but _pressSeen true,
    // so the button still shows as down for this frame; clearing the flag stops it being forced
    // again.
    if (_pointerDown || _pressSeen) io.MouseDown[0] = true;
    _pressSeen = false;
    ImGui::NewFrame();
    // A window may remove itself (or add another) while it draws.
    auto windows = _windows;
    // Walking the copy means an added window waits for the next frame, while one removed by an
    // earlier window is still called in this one, so what it captured must live that long.
    for (auto& w : windows)
        w.draw();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace Engine
