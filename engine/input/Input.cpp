/*
 * Turns queued pointer and key events into the state that game code polls. Events collect in the
 * current world's InputState until BeginFrame applies what fits into the frame and keeps the rest
 * for the next one. The Input getters read that state and the Simulate calls feed the same queue,
 * so both need a current world. The screen size and dpi are globals shared by all worlds.
 */
#include "engine/input/Input.h"

#include "engine/core/World.h"

namespace Engine {
namespace {
int g_screenWidth = 1080;
int g_screenHeight = 1920;
float g_dpi = 160.0f;

InputState& S() { return World::Current().input(); }
size_t K(KeyCode k) { return static_cast<size_t>(k); }
} // namespace

// Must run once per frame before the getters are read, since it clears the previous frame's edges.
// For a queued down and up, the first call applies the down and defers the up; the next call
// applies the up.
void InputState::BeginFrame() {
    pointerDown = false;
    pointerUp = false;
    keysDown.reset();
    keysUp.reset();
    // Each channel (the pointer, each key) takes at most one edge per frame; once a channel has to
    // wait, its later events wait behind it so their order is kept. Other channels go on.
    constexpr size_t kPointer = static_cast<size_t>(KeyCode::Count);
    // The pointer takes the index just past the last key, hence one bit more than there are keys.
    std::bitset<kPointer + 1> edge, blocked;
    std::vector<InputEvent>& later = _later;
    later.clear();
    for (const InputEvent& e : _queue) {
        bool isPointer = e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerUp ||
                         e.type == InputEvent::Type::PointerMove;
        size_t ch = isPointer ? kPointer : K(e.key);
        // Moves wait as well once the pointer is blocked, so a drag after a deferred release can't
        // shift the position early.
        if (blocked[ch]) {
            later.push_back(e);
            continue;
        }
        switch (e.type) {
        case InputEvent::Type::PointerMove:
            pointerPosition = e.position;
            break;
        case InputEvent::Type::PointerDown:
        case InputEvent::Type::PointerUp: {
            bool down = e.type == InputEvent::Type::PointerDown;
            // Skipping before the edge test means a repeated down uses up no edge and blocks
            // nothing.
            if (down == pointerHeld) break; // repeated edge: nothing changes
            if (edge[ch]) {
                blocked[ch] = true;
                later.push_back(e);
                break;
            }
            edge[ch] = true;
            pointerHeld = down;
            (down ? pointerDown : pointerUp) = true;
            pointerPosition = e.position;
            break;
        }
        case InputEvent::Type::KeyDown:
        case InputEvent::Type::KeyUp: {
            bool down = e.type == InputEvent::Type::KeyDown;
            if (down == keysHeld[ch]) break;
            if (edge[ch]) {
                blocked[ch] = true;
                later.push_back(e);
                break;
            }
            edge[ch] = true;
            keysHeld[ch] = down;
            (down ? keysDown : keysUp)[ch] = true;
            break;
        }
        }
    }
    // Deferred events become the front of the queue, ahead of whatever is queued next. Swapping
    // lets the two vectors trade buffers, keeping their capacity.
    _queue.swap(later);
}

// Held buttons drop without an up edge, and a release arriving later is ignored as a repeat. The
// pointer position stays.
void InputState::Clear() {
    _queue.clear();
    pointerDown = pointerUp = pointerHeld = false;
    keysDown.reset();
    keysUp.reset();
    keysHeld.reset();
}

int Screen::width() { return g_screenWidth; }
int Screen::height() { return g_screenHeight; }
float Screen::dpi() { return g_dpi; }
// Sizes below 1 become 1, so dividing by width or height can't hit zero.
void Screen::SetSize(int w, int h) {
    g_screenWidth = w > 0 ? w : 1;
    g_screenHeight = h > 0 ? h : 1;
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && S().pointerDown; }
bool Input::GetMouseButton(int button) { return button == 0 && S().pointerHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S().pointerUp; }
Vector2 Input::mousePosition() { return S().pointerPosition; }
// The release frame still counts as one touch, although pointerHeld is already false by then.
int Input::touchCount() { return S().pointerHeld || S().pointerUp ? 1 : 0; }
bool Input::GetKeyDown(KeyCode key) { return S().keysDown[K(key)]; }
bool Input::GetKey(KeyCode key) { return S().keysHeld[K(key)]; }
bool Input::GetKeyUp(KeyCode key) { return S().keysUp[K(key)]; }

void Input::Queue(const InputEvent& e) { S().Queue(e); }
void Input::SimulatePointerDown(Vector2 p) { Queue({InputEvent::Type::PointerDown, p, KeyCode::None}); }
void Input::SimulatePointerUp(Vector2 p) { Queue({InputEvent::Type::PointerUp, p, KeyCode::None}); }
void Input::SimulatePointerMove(Vector2 p) { Queue({InputEvent::Type::PointerMove, p, KeyCode::None}); }
void Input::SimulateTap(Vector2 p) {
    SimulatePointerDown(p);
    SimulatePointerUp(p);
}
void Input::SimulateKeyPress(KeyCode key) {
    Queue({InputEvent::Type::KeyDown, {}, key});
    Queue({InputEvent::Type::KeyUp, {}, key});
}

} // namespace Engine
