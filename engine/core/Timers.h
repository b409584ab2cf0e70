#pragma once
// One-shot timers on real time: the time scale, a pause at time scale 0 and the frame's hitch cap
// never stretch them. They run on the main thread at the start of a frame (before the physics
// steps and Update), in due order, ties in the order they were started, so a callback may touch
// game state without a lock. A timer started from a timer callback fires in a later frame at the
// earliest. A timer given an owner dies unfired once the owner is destroyed (from the
// Destroy call on); Cancel drops one that has not fired.
//
//   TimerHandle cooldown = Timer::Once(0.125f, [this] { _onCooldown = false; });
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace Engine {

class RealtimeTimers;

class TimerHandle {
public:
    TimerHandle() = default;
    // Has not fired, been cancelled or lost its owner.
    bool IsPending() const;
    void Cancel();

private:
    friend class RealtimeTimers;
    struct State;
    TimerHandle(std::weak_ptr<State> state, uint64_t id) : _state(std::move(state)), _id(id) {}
    std::weak_ptr<State> _state;
    uint64_t _id = 0;
};

class RealtimeTimers final : public Subsystem {
public:
    explicit RealtimeTimers(World& world);
    ~RealtimeTimers() override;

    TimerHandle Once(float seconds, std::function<void()> fn, Object* owner = nullptr);
    size_t pending() const;

    void OnFrameStart() override;
    // Runs first in its phase, so timers fire before other frame-start work sees the frame.
    int Order() const override { return -100; }

private:
    World& _world;
    std::shared_ptr<TimerHandle::State> _state;
    bool _running = false;
};

namespace Timer {
// On the current world's timers.
TimerHandle Once(float seconds, std::function<void()> fn, Object* owner = nullptr);
} // namespace Timer

} // namespace Engine
