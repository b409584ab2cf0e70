#pragma once
// Dear ImGui over the game window, for tool panels (the debug options panel). Hidden until
// SetVisible(true); while hidden it takes no event and draws nothing. While shown it draws every
// added window each frame, and keeps from the game the pointer presses, moves and wheel turns
// that land on one of its windows, and keys and text while one of its fields has the keyboard.
// Touches drive its pointer as the mouse does, so a panel works on a phone.
//
// One overlay at a time (ImGui's context and the SDL back end are process-wide); Current() finds it.
#include <functional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/window/WindowOverlay.h"

struct ImGuiContext;

namespace Engine {

class GameWindow;

class ImGuiOverlay final : public IWindowOverlay {
public:
    // Starts ImGui on the window's GL context and installs itself as the window's overlay.
    explicit ImGuiOverlay(GameWindow& window);
    ~ImGuiOverlay() override;
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    static ImGuiOverlay* Current();

    bool visible() const { return _visible; }
    void SetVisible(bool visible);

    // `draw` runs every shown frame between ImGui's NewFrame and Render (ImGui::Begin ... End).
    int AddWindow(std::function<void()> draw);
    void RemoveWindow(int id);

    // Sees every event first, shown or hidden (a panel's own show/hide gesture); true keeps it.
    void SetEventHook(std::function<bool(const SDL_Event&)> hook) { _eventHook = std::move(hook); }

    bool HandleEvent(const SDL_Event& event) override;
    void Draw(int width, int height) override;

private:
    bool OverAWindow(Vector2 windowPoint) const;

    GameWindow& _window;
    ImGuiContext* _context = nullptr;
    bool _visible = false;
    struct Entry {
        int id;
        std::function<void()> draw;
    };
    std::vector<Entry> _windows;
    std::function<bool(const SDL_Event&)> _eventHook;
    int _nextId = 0;
    // The pointer as this overlay last saw it, in window points; applied after the back end's own
    // polling, which knows neither touches nor windows without mouse focus (offscreen).
    Vector2 _pointer{-1, -1};
    bool _pointerKnown = false;
    bool _pointerDown = false; // a press of the overlay's is held
    bool _gamePress = false;   // a press of the game's is held
    bool _pressSeen = false;   // a press and release inside one frame still counts as a click
};

} // namespace Engine
