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
    ++_saves;
    onSave.Invoke();
}

bool Lifecycle::RequestSaveFromAnyThread(std::chrono::milliseconds wait) {
    if (OnMainThread()) {
        RequestSave();
        return true;
    }
    std::unique_lock lock(_saveMutex);
    const uint64_t ticket = ++_savesAsked;
    return _saveServed.wait_for(lock, wait, [&] { return _savesServed >= ticket; });
}

void Lifecycle::ServeSaveRequest() {
    uint64_t asked = 0;
    {
        std::lock_guard lock(_saveMutex);
        asked = _savesAsked;
        if (asked == _savesServed) return;
    }
    // Outside the lock: a listener may take its time writing files.
    RequestSave();
    {
        std::lock_guard lock(_saveMutex);
        _savesServed = asked;
    }
    _saveServed.notify_all();
}

bool Lifecycle::TakeResumed() {
    bool r = _resumed;
    _resumed = false;
    return r;
}

float FramePacer::NextDelta(double now, bool resumed, float nominal) {
    double last = _last;
    _last = now;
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
