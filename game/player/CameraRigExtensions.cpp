/*
 * Cuts the camera loose from its follow target on a failed level and registers the axis locks,
 * whose logic sits inline in the header. CameraTarget takes the bus in Inject, which must run
 * before OnEnable for the subscriptions to happen. Of its three handlers only the one for failure
 * has an effect.
 */
#include "game/player/CameraRigExtensions.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "game/flow/Signals.h"

namespace Vantor {

using namespace Engine;

REGISTER_COMPONENT(CameraTarget) { fields.Add("virtualCamera", &CameraTarget::virtualCamera); }
// Each lock writes a single axis, so they can be combined: LockCameraY at its default 10 turns (3,
// 7, -5) into (3, 10, -5).
REGISTER_COMPONENT(LockCameraX) { fields.Add("m_XPosition", &LockCameraX::m_XPosition); }
REGISTER_COMPONENT(LockCameraY) { fields.Add("m_YPosition", &LockCameraY::m_YPosition); }
REGISTER_COMPONENT(LockCameraZ) { fields.Add("m_ZPosition", &LockCameraZ::m_ZPosition); }

void CameraTarget::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

void CameraTarget::OnEnable() {
    if (!_signalBus) return;
    _signalBus->Subscribe<Korvel::LevelStartSignal>(this, &CameraTarget::OnLevelStart);
    _signalBus->Subscribe<Korvel::LevelFailSignal>(this, &CameraTarget::OnLevelFail);
    _signalBus->Subscribe<Korvel::LevelCompleteSignal>(this, &CameraTarget::OnLevelComplete);
}

void CameraTarget::OnDisable() {
    if (!_signalBus) return;
    _signalBus->Unsubscribe<Korvel::LevelStartSignal>(this, &CameraTarget::OnLevelStart);
    _signalBus->Unsubscribe<Korvel::LevelFailSignal>(this, &CameraTarget::OnLevelFail);
    _signalBus->Unsubscribe<Korvel::LevelCompleteSignal>(this, &CameraTarget::OnLevelComplete);
}

void CameraTarget::OnLevelFail() {
    // This class never assigns the target again, so following resumes only when other code sets
    // it.
    if (virtualCamera) virtualCamera->follow = nullptr;
}

} // namespace Vantor
