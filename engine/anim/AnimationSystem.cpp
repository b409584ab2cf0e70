/*
 * Keeps the enabled drivers in a flat list and evaluates them in that order. A driver stores its
 * own index, so Remove only nulls a slot, and OnAnimation closes the gaps after its walk,
 * rewriting the stored indices.
 */
#include "engine/anim/AnimationSystem.h"

namespace Engine {

void AnimationDriver::OnEnable() { world().GetSubsystem<AnimationSystem>().Add(*this); }

void AnimationDriver::OnDisable() {
    if (auto* system = world().FindSubsystem<AnimationSystem>()) system->Remove(*this);
}

void AnimationSystem::Add(AnimationDriver& driver) {
    if (driver._systemSlot != static_cast<size_t>(-1)) return;
    driver._systemSlot = _drivers.size();
    _drivers.push_back(&driver);
}

void AnimationSystem::Remove(AnimationDriver& driver) {
    size_t slot = driver._systemSlot;
    // An unregistered driver holds the largest size_t, which fails the range test, so a second
    // Remove does nothing.
    if (slot >= _drivers.size() || _drivers[slot] != &driver) return;
    _drivers[slot] = nullptr;
    driver._systemSlot = static_cast<size_t>(-1);
    ++_holes;
}

void AnimationSystem::OnAnimation(float deltaTime, float unscaledDeltaTime) {
    // Drivers enabled by a callback during the walk start next frame; disabled ones leave a hole.
    const size_t n = _drivers.size();
    // Walked by index because an Add from a callback may reallocate the vector.
    for (size_t i = 0; i < n; ++i) {
        AnimationDriver* d = _drivers[i];
        if (!d || d->IsDestroying()) continue;
        d->Evaluate(d->unscaledTime ? unscaledDeltaTime : deltaTime);
    }
    if (_holes == 0) return;
    size_t out = 0;
    for (size_t i = 0; i < _drivers.size(); ++i) {
        AnimationDriver* d = _drivers[i];
        if (!d) continue;
        d->_systemSlot = out;
        _drivers[out++] = d;
    }
    _drivers.resize(out);
    _holes = 0;
}

} // namespace Engine
