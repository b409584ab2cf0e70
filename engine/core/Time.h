#pragma once
// Frame time of the current world. Game time (`time`, `deltaTime`) is scaled by `timeScale`;
// `unscaled*` and `realtimeSinceStartup` are not. Inside FixedUpdate, deltaTime is the fixed step.
// Headless runs feed a fixed frame step, so real time is deterministic there too.
#include <cstdint>

namespace Engine {

struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double realtime = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f; // a long hitch never asks for more physics than this
    uint64_t frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static double timeAsDouble();
    static double realtimeAsDouble();
    static float fixedDeltaTime();
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float dt);
    static uint64_t frameCount();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool inFixedTimeStep();
};

} // namespace Engine
