/*
 * Simulates particles on the CPU and writes them as quads into the render queue. Each Update runs
 * Simulate, which ages and moves the living particles before emitting new ones, then
 * CheckFinished, which may disable or destroy the object. Play resets the cycle state that
 * Simulate advances: the cycle time, the fractional emission carry and the fired count of each
 * burst. Collect only reads the particles, converting local ones to world space as it builds their
 * quads.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"

namespace Engine {
namespace {
MaterialPtr DefaultParticleMaterial() {
    // One material shared by every system that keeps the default, so a change to it shows in all
    // of them.
    static MaterialPtr m = [] {
        auto mat = Material::Create("Particles", "Default-Particle");
        mat->SetMainTexture(Texture::SoftDisc());
        return mat;
    }();
    return m;
}
} // namespace

ParticleSystem::ParticleSystem() { SetSharedMaterial(DefaultParticleMaterial()); }

template <typename F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // The list is expected to hold this system too, as the pointer check in IsAlive shows.
    for (auto* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        if (ps._playing && ps.isEmitting()) return; // already running: keep its cycle
        ps._playing = true;
        // Arms the stop action. Stop leaves this set, so the action still runs once the remaining
        // particles have died.
        ps._armed = true;
        ps._cycleTime = 0;
        ps._emitCarry = 0;
        ps._burstFired.assign(ps.bursts.size(), 0);
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForTree(withChildren, [clear](ParticleSystem& ps) {
        ps._playing = false;
        if (clear) ps._particles.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) { ps._particles.clear(); });
}

bool ParticleSystem::isEmitting() const { return _playing && (looping || _cycleTime < duration); }

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (_playing || !_particles.empty()) return true;
    if (!withChildren) return false;
    for (auto* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        if (ps != this && (ps->_playing || !ps->_particles.empty())) return true;
    return false;
}

float ParticleSystem::Random01() {
    // Zero means not seeded yet, since xorshift would stay at zero for good. Seeding happens once,
    // on the first draw: Play does not restart the sequence, and a later change of `seed` has no
    // effect.
    if (_rng == 0) _rng = (seed ? seed : GetInstanceID()) * 0x9E3779B97F4A7C15ull + 1;
    // xorshift64*: small, fast and plenty for sparks.
    _rng ^= _rng >> 12;
    _rng ^= _rng << 25;
    _rng ^= _rng >> 27;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and always
    // below 1.
    return float((_rng * 0x2545F4914F6CDD1Dull) >> 40) / float(1 << 24);
}

void ParticleSystem::EmitOne() {
    // At the limit new particles are dropped rather than replacing old ones; a negative limit
    // counts as 0.
    if (int(_particles.size()) >= std::max(0, maxParticles)) return;
    Particle p;
    Vector3 dir(0, 0, 1), offset(0);
    switch (shape) {
    case ParticleShape::Point:
        break;
    case ParticleShape::Sphere: {
        float z = Random01() * 2 - 1, a = Random01() * 2 * Math::PI, r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(a), r * std::sin(a), z};
        // The cube root spreads births evenly through the volume: a draw of 0.125 lands at half
        // the radius. Without it they would crowd the centre.
        offset = dir * shapeRadius * std::cbrt(Random01());
        break;
    }
    case ParticleShape::Cone: {
        // Held below 90 degrees, where the tangent grows without bound.
        float spread = std::tan(glm::radians(Math::Clamp(shapeAngle, 0.0f, 89.0f)));
        // The square root spreads points evenly over the disc. The same disc point sets both
        // offset and tilt, so a particle at the centre flies straight along +Z and one on the rim
        // leans out by the full shapeAngle.
        float a = Random01() * 2 * Math::PI, r = std::sqrt(Random01());
        Vector2 disc(std::cos(a) * r, std::sin(a) * r);
        offset = Vector3(disc * shapeRadius, 0);
        dir = Math::Normalized(Vector3(disc * spread, 1));
        break;
    }
    }
    // A lifetime above zero keeps the age / lifetime division in Collect valid. Pick draws a
    // number even when min equals max, so narrowing a range does not shift the random values that
    // follow.
    p.lifetime = std::max(0.001f, Pick(startLifetime));
    p.size = Pick(startSize);
    p.rotation = Pick(startRotation);
    p.color = Color::Lerp(startColor, startColor2, Random01());
    p.position = offset;
    p.velocity = dir * Pick(startSpeed);
    // World particles are placed once at birth and no longer follow the object. Velocity takes the
    // rotation but not the scale, so speed stays as authored.
    if (simulationSpace == SimulationSpace::World) {
        const Transform& t = transform();
        p.position = t.TransformPoint(offset);
        p.velocity = t.rotation() * p.velocity;
    }
    _particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
    if (count > 0) _armed = true;
    for (int i = 0; i < count; ++i)
        EmitOne();
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move what exists.
    Vector3 gravity(0, -9.81f * gravityModifier, 0);
    // Local velocities are turned by the object when drawn, so world down is first turned into
    // local space.
    if (simulationSpace == SimulationSpace::Local) gravity = glm::inverse(transform().rotation()) * gravity;
    // Stops at 0 so that strong drag over a long step halts a particle instead of reversing it.
    // Drag 2 over 0.1 s keeps 0.8 of the velocity.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    for (auto& p : _particles) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!_playing) return;
    float dur = std::max(0.0001f, duration);
    float remaining = dt;
    // Splits the step at cycle ends. With a looping duration of 1, cycle time 0.75 and dt 0.5, the
    // first window runs to 1, the cycle restarts, and the second runs from 0 to 0.25.
    while (remaining > 0) {
        if (!looping && _cycleTime >= dur) break;
        float step = std::min(remaining, dur - _cycleTime);
        float to = _cycleTime + step;
        _emitCarry += rateOverTime * step;
        int n = int(_emitCarry);
        // The fraction waits for the next window, so the rate holds at any frame rate: 10 per
        // second over 0.25 s gives 2.5, emits 2 and carries 0.5.
        _emitCarry -= float(n);
        Emit(n);
        // Bursts added while playing get a count of 0.
        _burstFired.resize(bursts.size(), 0);
        for (size_t b = 0; b < bursts.size(); ++b) {
            auto& burst = bursts[b];
            // Every burst moment before the end of this window that has not fired yet fires now.
            while (_burstFired[b] < std::max(1, burst.cycles) &&
                   burst.time + _burstFired[b] * burst.interval < to) {
                Emit(burst.count);
                ++_burstFired[b];
            }
        }
        _cycleTime = to;
        remaining -= step;
        if (_cycleTime >= dur && looping) {
            _cycleTime = 0;
            _burstFired.assign(bursts.size(), 0);
        }
        // A window of no length would never use up the remaining time.
        if (step <= 0) break;
    }
    // A one-shot system counts as playing until its last particle dies, though isEmitting turns
    // false at the end of the cycle; a Play call in between starts it afresh.
    if (!looping && _cycleTime >= dur && _particles.empty()) _playing = false;
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable(); // registers it for drawing
    // Only this system: each child plays from its own OnEnable.
    if (playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
    CheckFinished();
}

void ParticleSystem::CheckFinished() {
    if (stopAction == ParticleStopAction::None || !_armed || IsAlive(true)) return;
    // Cleared before acting, so the action runs once per play; the next Play or Emit arms it
    // again.
    _armed = false;
    if (stopAction == ParticleStopAction::Disable)
        gameObject().SetActive(false);
    else
        world().Destroy(&gameObject());
}

void ParticleSystem::Collect(RenderQueue& queue) {
    if (_particles.empty() || _materials.empty() || !_materials[0]) return;
    const CameraView& v = queue.view();
    bool local = simulationSpace == SimulationSpace::Local;
    const Matrix4& m = transform().localToWorldMatrix();
    // Size follows the length of the object's X axis alone, even under uneven scale.
    float scale = local ? glm::length(Vector3(m[0])) : 1.0f;
    auto span = queue.Reserve(_particles.size() * 4, _particles.size() * 6);
    Vector3 centre(0);
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Particle& p = _particles[i];
        float life = Math::Clamp01(p.age / p.lifetime);
        float size =
            p.size * scale * (sizeOverLifetime ? Math::LerpUnclamped(sizeStart, sizeEnd, life) : 1.0f);
        Color c = p.color;
        if (colorOverLifetime) {
            Color k = Color::Lerp(colorStart, colorEnd, life);
            c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
        }
        Vector3 pos = local ? Vector3(m * Vector4(p.position, 1)) : p.position;
        centre += pos;
        float a = glm::radians(p.rotation), ca = std::cos(a), sa = std::sin(a);
        // Right and up are the camera axes turned by the particle's rotation, each half a quad
        // long, so the corners sit at pos ± r ± u.
        Vector3 r = (v.right * ca + v.up * sa) * (size * 0.5f);
        Vector3 u = (v.up * ca - v.right * sa) * (size * 0.5f);
        DynamicVertex* q = span.vertices + i * 4;
        q[0] = {pos - r - u, {0, 0}, c};
        q[1] = {pos - r + u, {0, 1}, c};
        q[2] = {pos + r + u, {1, 1}, c};
        q[3] = {pos + r - u, {1, 0}, c};
        // Indices count from the start of this system's reserved block: particle 2 uses vertices 8
        // to 11.
        uint32_t b = uint32_t(i * 4);
        uint32_t* ix = span.indices + i * 6;
        ix[0] = b, ix[1] = b + 1, ix[2] = b + 2, ix[3] = b, ix[4] = b + 2, ix[5] = b + 3;
    }
    centre /= float(_particles.size());
    // The whole system gets one depth, that of its average position. The early return guarantees
    // at least one particle, so the average never divides by zero.
    queue.AddDynamic(_materials[0].get(), WideBlock(), glm::dot(centre - v.state.position, v.forward));
}

} // namespace Engine
