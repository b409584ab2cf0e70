#pragma once
// Deferred set-up work the slicer leaves on fresh pieces: one queued action per frame from the
// frame after Run, then the component removes itself. While it is present a piece is still being
// set up (character slicers refuse to cut it). A copy starts empty and removes itself at once.
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

class LazyActionRunner final : public Component {
    DR_COMPONENT(LazyActionRunner)
public:
    LazyActionRunner() = default;
    LazyActionRunner(const LazyActionRunner& other);

    void Add(std::function<void()> action) { _actions.push_back(std::move(action)); }
    void Run() { _running = true; }
    bool running() const { return _running; }
    size_t pending() const { return _actions.size() - _next; }

    void Update() override;

private:
    std::vector<std::function<void()>> _actions;
    size_t _next = 0;
    bool _running = false;
};

} // namespace Engine
