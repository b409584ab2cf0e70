/*
 * Answers time queries from the TimeState of whichever world is current; no clock is stored here,
 * so switching the current world switches them all. While inFixedStep is set, deltaTime and time
 * read the fixed-step fields instead of the frame's.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace Engine {
namespace {
TimeState& T() { return World::Current().time(); }
} // namespace

float Time::deltaTime() {
    auto& t = T();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::time() {
    auto& t = T();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtime); }
double Time::timeAsDouble() { return T().time; }
double Time::realtimeAsDouble() { return T().realtime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::timeScale() { return T().timeScale; }
// A negative scale is stored as 0, so game time can stop but is not asked to run backwards.
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0.0f ? 0.0f : scale; }
// Zero, negative and NaN steps fail the comparison and leave the previous step in place.
void Time::SetFixedDeltaTime(float dt) {
    if (dt > 0.0f) T().fixedDeltaTime = dt;
}
uint64_t Time::frameCount() { return T().frameCount; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }

} // namespace Engine
