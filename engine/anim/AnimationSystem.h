#pragma once
// The animation phase of the frame: after tweens, before LateUpdate (World::Step calls
// Subsystem::OnAnimation there). Every enabled Animator and ClipPlayer advances by the frame's
// scaled delta time (real time for drivers set so), fires its clip events and moves its bones, in
// the order the drivers were enabled. So Update code that calls Play sees the new pose this frame,
// and LateUpdate code (a camera that follows a head, a weapon on a hand) reads the animated pose.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace Engine {

// Base of the two drivers: registered with the animation system while enabled.
class AnimationDriver : public Component {
public:
    AnimationDriver() = default;
    AnimationDriver(const AnimationDriver& o) : Component(o), unscaledTime(o.unscaledTime) {}

    // Advances by scaled time, or by real time when set (screens animated while the game is paused).
    bool unscaledTime = false;

    void OnEnable() override;
    void OnDisable() override;

    // Advances the driver by `deltaTime` seconds and writes the pose. The system calls it once a
    // frame; tools and tests may call it directly on a disabled driver.
    virtual void Evaluate(float deltaTime) = 0;

private:
    friend class AnimationSystem;
    size_t _systemSlot = static_cast<size_t>(-1);
};

class AnimationSystem final : public Subsystem {
public:
    explicit AnimationSystem(World&) {}

    void OnAnimation(float deltaTime, float unscaledDeltaTime) override;

    void Add(AnimationDriver& driver);
    void Remove(AnimationDriver& driver);
    size_t driverCount() const { return _drivers.size() - _holes; }

private:
    std::vector<AnimationDriver*> _drivers; // null slots compacted after each walk
    size_t _holes = 0;
};

} // namespace Engine
