#pragma once
// The camera rig's game side: dropping the follow target when the level fails, and the extensions
// that pin one coordinate of the camera after the rig has placed it.
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/rig/VirtualCamera.h"

namespace Vantor {

// A failed level freezes the view where it is: the virtual camera stops following the player.
class CameraTarget : public Engine::Component {
    DR_COMPONENT(CameraTarget)
public:
    Engine::Ref<Engine::Rig::VirtualCamera> virtualCamera;

    void Inject(Engine::Injector& injector) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLevelStart() {}
    void OnLevelFail();
    void OnLevelComplete() {}

private:
    Engine::SignalBus* _signalBus = nullptr;
};

// Rig extensions: after the body stage (which places the camera) one axis of the camera's raw
// position is overwritten with a fixed world coordinate.
class LockCameraX : public Engine::Rig::CameraExtension {
    DR_COMPONENT(LockCameraX)
public:
    float m_XPosition = 0;
    void PostPipelineStageCallback(Engine::Rig::VirtualCamera&, Engine::Rig::Stage stage,
                                   Engine::Rig::CameraState& state, float) override {
        if (stage == Engine::Rig::Stage::Body) state.rawPosition.x = m_XPosition;
    }
};
class LockCameraY : public Engine::Rig::CameraExtension {
    DR_COMPONENT(LockCameraY)
public:
    float m_YPosition = 10;
    void PostPipelineStageCallback(Engine::Rig::VirtualCamera&, Engine::Rig::Stage stage,
                                   Engine::Rig::CameraState& state, float) override {
        if (stage == Engine::Rig::Stage::Body) state.rawPosition.y = m_YPosition;
    }
};
class LockCameraZ : public Engine::Rig::CameraExtension {
    DR_COMPONENT(LockCameraZ)
public:
    float m_ZPosition = 10;
    void PostPipelineStageCallback(Engine::Rig::VirtualCamera&, Engine::Rig::Stage stage,
                                   Engine::Rig::CameraState& state, float) override {
        if (stage == Engine::Rig::Stage::Body) state.rawPosition.z = m_ZPosition;
    }
};

} // namespace Vantor
