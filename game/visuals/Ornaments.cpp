/*
 * Implements small scene components that act through the world's render settings, tweens, routines
 * or per-step callbacks. The tween components hold their handle so it can be ended later, and the
 * random turner runs two routines that share a running flag and a direction. The others set a
 * value once, reapply it regularly or log it.
 */
#include "game/visuals/Ornaments.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace Vantor {

using namespace Engine;

namespace {
// These settings belong to the whole world, so where several setters write the same one, the last
// to run wins.
RenderSettings& Settings(const Component& c) { return c.world().GetSubsystem<RenderSystem>().settings(); }
} // namespace

void SkyboxSetter::SetSkybox() { Settings(*this).skybox = skyboxMat; }

void FogSetter::Start() { Settings(*this).fogColor = fogColor; }

void AutoScale::Start() {
    // With scaleFactor 1.5, an object at scale 2 swings between 2 and 3.
    Vector3 target = useScaleFactor ? transform().localScale() * scaleFactor : toScale;
    _tween = Tween::Scale(transform(), target, duration).SetEase(scaleEase).SetLoops(-1, LoopType::Yoyo);
}

void MoveLoop::Start() {
    // The target is a world position fixed at start, so later movement of a parent does not shift
    // it.
    _tween = Tween::Move(transform(), transform().position() + moveOffset, duration)
                 .SetEase(Ease::Linear)
                 .SetLoops(-1, LoopType::Yoyo);
}

void ScalePuncher::PunchScale() {
    _tween->Kill(true);
    Transform& t = root ? root->transform() : transform();
    _tween = Tween::PunchScale(t, scalePunchAmount, punchTime, 10, 1);
}

void RandomRotation::OnEnable() {
    // Must be set before the routines start, because both loops test it and would end at once.
    _running = true;
    _directionRoutine = StartRoutine(DirectionRoutine());
    _turnRoutine = StartRoutine(TurnRoutine());
    _routines = true;
}

void RandomRotation::OnDisable() {
    // A clone of a running original starts with this flag false, so it does not try to stop
    // routines it never started.
    if (!*_routines) return;
    StopRoutine(*_directionRoutine);
    StopRoutine(*_turnRoutine);
    _routines = false;
}

// Stops nothing directly: the turn ends at its next frame check, the direction loop after its
// current wait. Enabling the component again restarts both.
bool RandomRotation::StopRotation() {
    _running = false;
    return false;
}

Routine RandomRotation::DirectionRoutine() {
    while (_running) {
        co_await WaitForSeconds{float(Random::Range(1, 3))};
        _direction = Random::value() > 0.5f ? 1 : -1;
    }
}

Routine RandomRotation::TurnRoutine() {
    while (_running) {
        yRot += float(Random::Range(15, 45) * _direction);
        Quaternion from = transform().localRotation();
        Quaternion to = Math::Euler(0, yRot, 0);
        // A turn of 30 degrees at rotateSpeed 10 takes 3 seconds. The shortest difference is used
        // because yRot keeps growing while the euler angle wraps: from 350 to 380 is 30.
        float turn = std::fabs(Math::DeltaAngle(transform().localEulerAngles().y, yRot));
        // No speed, no turning; a turn of nothing still takes a frame, so the loop never spins.
        float duration = rotateSpeed > 0 ? turn / rotateSpeed : INFINITY;
        float elapsed = 0;
        do {
            if (!_running) co_return;
            elapsed += world().time().deltaTime;
            // The clamp makes the last frame land on the target instead of overshooting, and a
            // zero duration goes straight there without a division.
            float k = duration > 0 ? std::min(elapsed / duration, 1.0f) : 1.0f;
            transform().SetLocalRotation(Math::Slerp(from, to, lerpEase.Evaluate(k)));
            co_await NextFrame{};
        } while (elapsed < duration);
    }
}

void CustomGravity::Awake() {
    if (!thisRigid) thisRigid = GetComponent<Rigidbody>();
    if (!thisRigid) {
        Log::Warning("CustomGravity: no rigid body on gameobject " + name());
        return;
    }
    thisRigid->useGravity = false;
    // Computed once, so changing g after wake-up has no effect. A negative g pulls down.
    _force = Math::Up * g;
}

void CustomGravity::FixedUpdate() {
    if (thisRigid) thisRigid->AddForce(_force, ForceMode::Acceleration);
}

void FixRotation::Awake() { _rotation = transform().rotation(); }

// Reapplied each frame, so this also undoes rotation given to the object itself.
void FixRotation::LateUpdate() { transform().SetRotation(_rotation); }

void MeshBounds::LogBounds() {
    auto* r = GetComponent<MeshRenderer>();
    if (!r || !r->mesh()) {
        Log::Warning("MeshBounds: no mesh on gameobject " + name());
        return;
    }
    Vector3 size = r->mesh()->bounds().size();
    Log::Info(fmt::format("{} mesh bounds size: ({:.3f}, {:.3f}, {:.3f})", name(), size.x, size.y, size.z));
}

} // namespace Vantor
