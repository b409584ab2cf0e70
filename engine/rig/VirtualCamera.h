#pragma once
// Virtual cameras: each describes where the real camera should be (follow a target at an offset,
// look at a target, with damping). The CameraBrain drives one real camera transform from the live
// virtual camera with the highest priority, after LateUpdate so it sees the frame's final poses.
// Extensions run after every pipeline stage and may edit the state being built.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace Engine::Rig {

enum class Stage { Body, Aim, Finalize };

struct CameraState {
    Vector3 rawPosition{0};
    Quaternion rawOrientation{1, 0, 0, 0};
};

class VirtualCamera;

class CameraExtension : public Component {
public:
    // Called after each stage while the extension's component is enabled.
    virtual void PostPipelineStageCallback(VirtualCamera& vcam, Stage stage, CameraState& state,
                                           float deltaTime) = 0;
};

class VirtualCamera : public Component {
    DR_COMPONENT(VirtualCamera)
public:
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    int priority = 10;
    // Follow offset, in the follow target's frame when `offsetInTargetSpace`, else in world axes.
    Vector3 followOffset{0, 3, -6};
    bool offsetInTargetSpace = true;
    // Seconds to cover about two thirds of the remaining distance; 0 snaps.
    float positionDamping = 0.15f;
    float rotationDamping = 0.1f;
    // With no look-at target the camera keeps this fixed world rotation.
    Vector3 fixedEulerAngles{20, 0, 0};

    void OnEnable() override;
    void OnDisable() override;

    const CameraState& state() const { return _state; }
    void UpdateState(float deltaTime, bool snap);

private:
    CameraState _state;
    bool _hasState = false;
};

// Moves `cameraTransform` to the best live virtual camera every frame.
class CameraBrain : public Subsystem {
public:
    explicit CameraBrain(World& world) : _world(world) {}
    void SetCamera(Transform* cameraTransform) { _camera = cameraTransform; }
    Transform* camera() const { return _camera.get(); }
    VirtualCamera* ActiveVirtualCamera() const;

    void Register(VirtualCamera* v);
    void Unregister(VirtualCamera* v);

    // Transforms whose local position and rotation are added, in the camera's own frame, to the
    // pose written to the camera: shakes ride on whatever the rig does and never feed back into
    // its damping. A destroyed source drops out by itself.
    void AddOffsetSource(Transform* source);
    void RemoveOffsetSource(Transform* source);

    void OnAfterLateUpdate() override;
    int Order() const override { return -100; } // before the slicer and renderer read the pose

private:
    World& _world;
    Ref<Transform> _camera;
    std::vector<Ref<VirtualCamera>> _cameras;
    Ref<VirtualCamera> _live;
    std::vector<Ref<Transform>> _offsets;
};

} // namespace Engine::Rig
