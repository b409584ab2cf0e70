#pragma once
// Why the app is paused, as separate flags: the player's own pause, lost focus, and being in
// the background (or minimised). The loop steps the world only without focus and background
// pauses, draws nothing while in the background, and clamps the first frame delta after any
// resume so time does not leap. The player's pause keeps the loop stepping (its pause screen must
// work); what it stops is the game's business. Going to the background asks for a save at once,
// run on the main thread (the Lifecycle's creator) whichever thread asks.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/core/Event.h"

namespace Engine {

enum class PauseReason : uint8_t { Player = 1, Focus = 2, Background = 4 };

class Lifecycle {
public:
    void SetPaused(PauseReason reason, bool paused);
    bool IsPaused(PauseReason reason) const { return (_flags & uint8_t(reason)) != 0; }
    bool paused() const { return _flags != 0; }
    bool shouldStep() const { return !IsPaused(PauseReason::Focus) && !IsPaused(PauseReason::Background); }
    bool shouldRender() const { return !IsPaused(PauseReason::Background); }

    // Runs the save listeners now; main thread only.
    void RequestSave();
    // For SDL's event filter, which runs on whichever thread posts the event (on phones the OS's
    // own thread, while the main thread may be mid-frame) and holds SDL's event lock meanwhile, so
    // it must not wait for the main thread to pump. On the main thread the listeners run at once.
    // From elsewhere they run on the asking thread as soon as no frame is running (the loop marks
    // its frames with FrameScope), waiting up to `wait` for the frame to end; false when it did not,
    // and the main thread then saves before its next frame (ServeSaveRequest). The listeners never
    // run beside a frame.
    bool RequestSaveFromAnyThread(std::chrono::milliseconds wait);
    // Main thread, between frames: runs a save another thread could not make in time, if any.
    void ServeSaveRequest();
    // Held by the main thread for the length of one frame.
    class FrameScope {
    public:
        explicit FrameScope(Lifecycle& life) : _lock(life._frame) {}

    private:
        std::unique_lock<std::timed_mutex> _lock;
    };
    bool OnMainThread() const { return std::this_thread::get_id() == _mainThread; }
    // True once after the loop left a pause that stopped stepping.
    bool TakeResumed();

    Event<bool> onPauseChanged; // true when the first reason arrives, false when the last leaves
    Event<> onSave;
    uint64_t saveCount() const { return _saves; }

private:
    uint8_t _flags = 0;
    bool _resumed = false;
    uint64_t _saves = 0;
    std::thread::id _mainThread = std::this_thread::get_id();
    std::timed_mutex _frame;               // held while a frame runs
    std::mutex _listeners;                 // one save at a time, whichever thread makes it
    std::atomic<bool> _pendingSave{false}; // asked from another thread, not made in time
};

// Frame deltas of the window build: real time between frames, clamped after a resume, plus
// how long to wait to keep to the target frame rate.
class FramePacer {
public:
    // Delta for a frame starting at `now` seconds; the first frame and the frame after a resume
    // get `nominal` (or less).
    float NextDelta(double now, bool resumed, float nominal = 1.0f / 60.0f);
    // Seconds to wait after a frame that started at `frameStart` and ended at `now` to keep to
    // `targetFps` (<= 0: no cap when vsync is on, 60 when it is off).
    static double WaitSeconds(double frameStart, double now, int targetFps, bool vsync);

    float maximumDelta = 0.25f;

private:
    double _last = -1;
};

} // namespace Engine
