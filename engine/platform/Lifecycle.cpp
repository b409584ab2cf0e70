/*
 * Combines pause reasons as bits, guards saves with locks, and computes frame deltas and waits. A
 * save asked from another thread takes the frame lock or, on timeout, leaves a flag that
 * ServeSaveRequest collects.
 */
#include "engine/platform/Lifecycle.h"

#include <algorithm>

namespace Engine {

void Lifecycle::SetPaused(PauseReason reason, bool paused) {
    bool wasStepping = shouldStep();
    bool wasPaused = this->paused();
    if (paused)
        _flags |= uint8_t(reason);
    else
        _flags &= uint8_t(~uint8_t(reason));
    if (!wasStepping && shouldStep()) _resumed = true;
    if (wasPaused != this->paused()) onPauseChanged.Invoke(this->paused());
}

void Lifecycle::RequestSave() {
    std::lock_guard lock(_listeners);
    ++_saves;
    onSave.Invoke();
}

bool Lifecycle::RequestSaveFromAnyThread(std::chrono::milliseconds wait) {
    // The main thread may already hold _frame through a FrameScope, and a timed_mutex must not be
    // locked again by its owner.
    if (OnMainThread()) {
        RequestSave();
        return true;
    }
    std::unique_lock frame(_frame, std::defer_lock);
    if (!frame.try_lock_for(wait)) {
        _pendingSave = true;
        return false;
    }
    RequestSave();
    return true;
}

void Lifecycle::ServeSaveRequest() {
    if (_pendingSave.exchange(false)) RequestSave();
}

bool Lifecycle::TakeResumed() {
    bool r = _resumed;
    _resumed = false;
    return r;
}

float FramePacer::NextDelta(double now, bool resumed, float nominal) {
    double last = _last;
    _last = now;
    // _last has already moved to now, so a pause is not counted in the following delta either.
    if (last < 0 || resumed) return nominal;
    double dt = now - last;
    if (dt < 0) dt = 0;
    return float(std::min(dt, double(maximumDelta)));
}

double FramePacer::WaitSeconds(double frameStart, double now, int targetFps, bool vsync) {
    if (targetFps <= 0) {
        if (vsync) return 0;
        targetFps = 60;
    }
    double wait = frameStart + 1.0 / targetFps - now;
    return wait > 0 ? wait : 0;
}

} // namespace Engine
