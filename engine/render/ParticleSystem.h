#pragma once
// A CPU particle system drawn as camera-facing quads. Emission by rate and timed bursts over a
// cycle of `duration` seconds (repeating when looping); each particle takes a lifetime, speed,
// size and colour at birth, then falls with gravity and changes size and colour over its life.
// Play, Stop and Clear act on child systems too unless told otherwise; a stopped system stops
// emitting and lets its living particles finish. Randomness comes from the system's own
// generator, so visual effects never shift the game's shared random sequence.
//
// `stopAction` is what a system does once it has played and finished (stopped emitting, and no
// particle left in it or its child systems): nothing, deactivate its object, or destroy its object,
// so an effect spawned per kill or bounce cleans up after itself. `playOnAwake` plays each time the
// system becomes active, so a pooled effect that deactivated itself plays again when reused.
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace Engine {

struct MinMax {
    float min = 0, max = 0;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}
    MinMax(float a, float b) : min(a), max(b) {}
};

struct ParticleBurst {
    float time = 0; // seconds into the cycle
    int count = 10;
    int cycles = 1;
    float interval = 0.01f;
};

enum class ParticleShape : uint8_t { Point, Sphere, Cone };
enum class SimulationSpace : uint8_t { Local, World };
enum class ParticleStopAction : uint8_t { None, Disable, Destroy };

struct Particle {
    Vector3 position{0};
    Vector3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0; // degrees about the view axis
    Color color = Color::White();
};

class ParticleSystem : public Renderer {
    DR_COMPONENT(ParticleSystem)
public:
    ParticleSystem();

    // Main.
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    MinMax startLifetime{5};
    MinMax startSpeed{5};
    MinMax startSize{1};
    MinMax startRotation{0};
    Color startColor = Color::White();
    Color startColor2 = Color::White(); // birth colour is a random blend of the two
    float gravityModifier = 0;          // multiples of 9.81 m/s^2 downwards
    float drag = 0;                     // fraction of speed lost per second
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    uint32_t seed = 0; // 0: from the object's identity
    ParticleStopAction stopAction = ParticleStopAction::None;

    // Emission.
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;

    // Shape: directions are about the object's forward (+Z) axis.
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;
    float shapeRadius = 0.5f;

    // Over lifetime (linear from birth to death, multiplying the birth values).
    bool sizeOverLifetime = false;
    float sizeStart = 1, sizeEnd = 0;
    bool colorOverLifetime = false;
    Color colorStart = Color::White(), colorEnd{1, 1, 1, 0};

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // Advances the simulation; Update calls it with the frame's scaled delta.
    void Simulate(float deltaTime);

    bool isPlaying() const { return _playing; }
    bool isEmitting() const;
    int particleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& particles() const { return _particles; }
    // Playing or holding particles, this system or (by default) any child system.
    bool IsAlive(bool withChildren = true) const;

    void OnEnable() override;
    void Update() override;
    void Collect(RenderQueue& queue) override;

private:
    template <typename F>
    void ForTree(bool withChildren, F&& f);
    float Random01();
    float Pick(const MinMax& m) { return m.min + (m.max - m.min) * Random01(); }
    void EmitOne();
    void CheckFinished();

    std::vector<Particle> _particles;
    bool _playing = false;
    float _cycleTime = 0;
    float _emitCarry = 0;
    std::vector<int> _burstFired; // cycles fired per burst in this loop
    uint64_t _rng = 0;
    bool _armed = false; // played or emitted since the stop action last ran
};

} // namespace Engine
