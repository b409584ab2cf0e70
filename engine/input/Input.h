#pragma once
// Per-frame input of the current world: one primary pointer (mouse button 0 or the first touch)
// and a few keys. Platform events and synthetic ones (tests, bots) go through the same queue and
// are applied at the start of a frame; a down and an up never land in the same frame, so a quick
// tap is seen as down in one frame and up in the next. Screen coordinates are pixels with the
// origin at the bottom-left, y up.
#include <bitset>
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

enum class KeyCode : uint8_t { None, E, N, C, Escape, Space, Return, Backquote, F1, Count };

struct InputEvent {
    enum class Type : uint8_t { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp } type;
    Vector2 position{0};
    KeyCode key = KeyCode::None;
};

class InputState {
public:
    void Queue(const InputEvent& e) { _queue.push_back(e); }
    // Applies queued events for a new frame.
    void BeginFrame();
    void Clear();

    bool pointerDown = false; // went down this frame
    bool pointerUp = false;   // went up this frame
    bool pointerHeld = false;
    Vector2 pointerPosition{0};
    std::bitset<static_cast<size_t>(KeyCode::Count)> keysDown, keysUp, keysHeld;

private:
    // Both kept between frames, so a steady frame allocates nothing.
    std::vector<InputEvent> _queue;
    std::vector<InputEvent> _later;
};

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int w, int h);
    static float dpi();
};

class Input {
public:
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static Vector2 mousePosition();
    static int touchCount();
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // Synthetic input, applied at the start of the next frame.
    static void SimulatePointerDown(Vector2 screenPos);
    static void SimulatePointerUp(Vector2 screenPos);
    static void SimulatePointerMove(Vector2 screenPos);
    static void SimulateTap(Vector2 screenPos); // down next frame, up the frame after
    static void SimulateKeyPress(KeyCode key);  // down next frame, up the frame after
    static void Queue(const InputEvent& e);
};

} // namespace Engine
