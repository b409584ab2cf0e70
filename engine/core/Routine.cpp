/*
 * Turns each awaited wait into data on the routine's promise, then suspends: the kind of wait, the
 * current frame, and an end time or a predicate where the kind needs one. The clock is
 * World::Current()'s, so a wait needs a current world.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // The exception is still being handled here, so a bare throw raises it again to sort it by
        // type. It stops here: the routine then reaches its final suspend, which resumes an
        // awaiting parent as after a normal end.
        throw;
    } catch (const std::exception& e) {
        Log::ErrorF("routine threw: {}", e.what());
    } catch (...) {
        Log::Error("routine threw an unknown exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    kind = WaitKind::Frame;
    frame = World::Current().time().frameCount;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    auto& t = World::Current().time();
    kind = WaitKind::Scaled;
    frame = t.frameCount;
    // An absolute time: waiting 2 seconds at time 10.5 stores 12.5.
    until = t.time + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    auto& t = World::Current().time();
    kind = WaitKind::Realtime;
    frame = t.frameCount;
    until = t.realtime + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    kind = WaitKind::Until;
    frame = World::Current().time().frameCount;
    predicate = std::move(w.predicate);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitWhile w) {
    kind = WaitKind::While;
    frame = World::Current().time().frameCount;
    predicate = std::move(w.predicate);
    return {};
}

} // namespace Engine
