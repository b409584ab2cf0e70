/*
 * Computes a damped pose for the winning virtual camera and writes it, plus local offsets, to the
 * real camera transform. Virtual cameras join the brain's list when enabled and leave it when
 * disabled. After LateUpdate the brain picks one, runs its UpdateState and reads back the state.
 * That state is also where the next frame's damping starts from.
 */
#include "engine/rig/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Engine::Rig {

namespace {
// Fraction of the way to go this frame for an exponential approach with the given damping.
float Approach(float damping, float dt) {
    if (damping <= 0.0f) return 1.0f;
    // The remaining gap shrinks by exp(-dt / damping), so two short frames cover as much as one
    // long one. Damping 0.15 with dt 0.15 gives about 0.63.
    return 1.0f - std::exp(-dt / damping);
}
} // namespace

void VirtualCamera::OnEnable() { world().GetSubsystem<CameraBrain>().Register(this); }
void VirtualCamera::OnDisable() {
    if (auto* brain = world().FindSubsystem<CameraBrain>()) brain->Unregister(this);
}

void VirtualCamera::UpdateState(float deltaTime, bool snap) {
    snap = snap || !_hasState;
    CameraState target = _state;
    // Body: where the camera sits.
    if (follow) {
        Vector3 offset = offsetInTargetSpace ? follow->rotation() * followOffset : followOffset;
        Vector3 desired = follow->position() + offset;
        float k = snap ? 1.0f : Approach(positionDamping, deltaTime);
        target.rawPosition = glm::mix(_state.rawPosition, desired, k);
    } else if (snap) {
        // Without a follow target the transform is read only on a snap; in other frames the last
        // state's position carries on.
        target.rawPosition = transform().position();
    }
    auto extensions = gameObject().GetComponents<CameraExtension>();
    // Body edits come before the aim is computed, so the camera looks from the edited position.
    // Edits from every stage are stored in _state and so enter the next frame's damping.
    for (auto* e : extensions)
        if (e->enabled()) e->PostPipelineStageCallback(*this, Stage::Body, target, deltaTime);
    // Aim: where it looks.
    Quaternion desiredRot =
        lookAt ? Math::LookRotation(lookAt->position() - target.rawPosition) : Math::Euler(fixedEulerAngles);
    float kr = snap ? 1.0f : Approach(rotationDamping, deltaTime);
    target.rawOrientation = Math::Slerp(_state.rawOrientation, desiredRot, kr);
    for (auto* e : extensions)
        if (e->enabled()) e->PostPipelineStageCallback(*this, Stage::Aim, target, deltaTime);
    for (auto* e : extensions)
        if (e->enabled()) e->PostPipelineStageCallback(*this, Stage::Finalize, target, deltaTime);
    _state = target;
    _hasState = true;
    transform().SetPositionAndRotation(_state.rawPosition, _state.rawOrientation);
}

void CameraBrain::Register(VirtualCamera* v) {
    for (auto& c : _cameras)
        if (c.get() == v) return;
    _cameras.emplace_back(v);
}

void CameraBrain::Unregister(VirtualCamera* v) {
    std::erase_if(_cameras, [v](const Ref<VirtualCamera>& c) { return !c || c.get() == v; });
}

VirtualCamera* CameraBrain::ActiveVirtualCamera() const {
    VirtualCamera* best = nullptr;
    // On equal priority the later registered camera wins: with 10, 20, 20 the third is chosen.
    for (auto& c : _cameras)
        if (c && c->isActiveAndEnabled() && (!best || c->priority >= best->priority)) best = c.get();
    return best;
}

void CameraBrain::OnAfterLateUpdate() {
    VirtualCamera* v = ActiveVirtualCamera();
    if (!v) return;
    // A camera that has just become live snaps, because its own state may be many frames old.
    bool cut = v != _live.get();
    _live = v;
    v->UpdateState(Time::deltaTime(), cut);
    if (!_camera) return;
    Vector3 position = v->state().rawPosition;
    Quaternion rotation = v->state().rawOrientation;
    std::erase_if(_offsets, [](const Ref<Transform>& t) { return !t; });
    for (auto& t : _offsets) {
        // Each offset moves along the rotation built up so far, before adding its own turn, so the
        // order of sources matters.
        position += rotation * t->localPosition();
        rotation = rotation * t->localRotation();
    }
    _camera->SetPositionAndRotation(position, rotation);
}

void CameraBrain::AddOffsetSource(Transform* source) {
    if (!source) return;
    for (auto& t : _offsets)
        if (t.get() == source) return;
    _offsets.emplace_back(source);
}

void CameraBrain::RemoveOffsetSource(Transform* source) {
    std::erase_if(_offsets, [source](const Ref<Transform>& t) { return !t || t.get() == source; });
}

} // namespace Engine::Rig
