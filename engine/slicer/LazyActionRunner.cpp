#include "engine/slicer/LazyActionRunner.h"

#include "engine/core/World.h"

namespace Engine {

LazyActionRunner::LazyActionRunner(const LazyActionRunner& other) : Component(other), _running(true) {}

void LazyActionRunner::Update() {
    if (!_running) return;
    if (_next < _actions.size()) {
        // Move out first: the action may add more work or destroy this piece.
        auto action = std::move(_actions[_next++]);
        if (action) action();
        return;
    }
    if (!IsDestroying()) world().Destroy(this);
}

} // namespace Engine
