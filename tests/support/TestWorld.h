#pragma once
// A world for tests: build objects in code, step frames and time deterministically, inject taps
// and keys. Each TestWorld is current while it lives; the log's memory sink starts empty.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace Test {

class TestWorld {
public:
    explicit TestWorld(float frameStep = 1.0f / 45.0f, uint64_t seed = 1);
    ~TestWorld();

    Engine::World& world() { return _world; }
    Engine::Scene& scene() { return _world.ActiveScene(); }

    Engine::GameObject* Create(const std::string& name, Engine::Transform* parent = nullptr) {
        return _world.CreateGameObject(name, parent);
    }
    template <typename T, typename... A>
    T* CreateWith(const std::string& name, A&&... args) {
        return Create(name)->AddComponent<T>(std::forward<A>(args)...);
    }

    void Step(int frames = 1);
    // Steps whole frames until at least `seconds` of scaled game time have passed.
    void StepSeconds(float seconds);
    // Steps until `predicate` holds or `maxFrames` pass; returns whether it held.
    template <typename P>
    bool StepUntil(P&& predicate, int maxFrames = 10000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (predicate()) return true;
            Step();
        }
        return predicate();
    }

    void Tap(Engine::Vector2 screenPos) { Engine::Input::SimulateTap(screenPos); }
    void PressKey(Engine::KeyCode key) { Engine::Input::SimulateKeyPress(key); }

    float frameStep() const { return _step; }

private:
    Engine::World _world;
    float _step;
};

// A temporary folder removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return _path; }
    std::string File(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

} // namespace Test

// Inside a TEST body `Test` names gtest's fixture base, so the helpers are also reachable unqualified.
using Test::TempDir;
using Test::TestWorld;
