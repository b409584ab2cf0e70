/*
 * Turns game signals into animator states and bools, and keeps billboards facing the main camera.
 * The two animator components take the bus in Inject, settle their animator in Awake and listen
 * only between OnEnable and OnDisable. Inject has to come before OnEnable, since a component
 * enabled without a bus subscribes to nothing. The billboard uses no signals and does its work
 * anew in each Update.
 */
#include "game/player/CameraMoves.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/flow/Signals.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

// The strings are the names the fields are registered under, so renaming one also affects data
// that refers to it. LookAtCam registers no field because it finds its camera itself.
REGISTER_COMPONENT(CameraAnimator) { fields.Add("cameraAnimator", &CameraAnimator::cameraAnimator); }
REGISTER_COMPONENT(CustomCamera) { fields.Add("cameraAnimator", &CustomCamera::cameraAnimator); }
REGISTER_COMPONENT(LookAtCam) {}

void CameraAnimator::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

void CameraAnimator::Awake() {
    // An animator assigned beforehand wins; the lookup only fills an empty field. The handlers
    // still test it, as the object may have no animator.
    if (!cameraAnimator) cameraAnimator = GetComponent<Animator>();
}

void CameraAnimator::OnEnable() {
    if (!_signalBus) return;
    _signalBus->Subscribe<Korvel::LevelStartSignal>(this, &CameraAnimator::OnLevelStart);
    _signalBus->Subscribe<Korvel::LevelFailSignal>(this, &CameraAnimator::OnLevelFail);
    _signalBus->Subscribe<Korvel::LevelCompleteSignal>(this, &CameraAnimator::OnLevelComplete);
    _signalBus->Subscribe<Korvel::CrossedWinSignal>(this, &CameraAnimator::OnCrossedWin);
}

void CameraAnimator::OnDisable() {
    if (!_signalBus) return;
    // Mirrors OnEnable pair by pair: a signal added there needs its partner here, or the bus keeps
    // calling a disabled component.
    _signalBus->Unsubscribe<Korvel::LevelStartSignal>(this, &CameraAnimator::OnLevelStart);
    _signalBus->Unsubscribe<Korvel::LevelFailSignal>(this, &CameraAnimator::OnLevelFail);
    _signalBus->Unsubscribe<Korvel::LevelCompleteSignal>(this, &CameraAnimator::OnLevelComplete);
    _signalBus->Unsubscribe<Korvel::CrossedWinSignal>(this, &CameraAnimator::OnCrossedWin);
}

void CameraAnimator::OnLevelStart() {
    // Play enters the state directly by name, while the other handlers set bools and leave the
    // move to the animator's transitions.
    if (cameraAnimator) cameraAnimator->Play("Normal");
}
void CameraAnimator::OnLevelFail() {
    if (cameraAnimator) cameraAnimator->SetBool("Lose", true);
}
void CameraAnimator::OnLevelComplete() {
    if (cameraAnimator) cameraAnimator->SetBool("Win", true);
}
void CameraAnimator::OnCrossedWin() {
    // A bool separate from "Win", so both can be true at once and the animator can tell the two
    // moments apart.
    if (cameraAnimator) cameraAnimator->SetBool("CrossedWin", true);
}

void CustomCamera::Inject(Injector& injector) { _signalBus = injector.Resolve<SignalBus>(); }

void CustomCamera::Awake() {
    if (!cameraAnimator) cameraAnimator = GetComponent<Animator>();
}

void CustomCamera::OnEnable() {
    if (_signalBus) _signalBus->Subscribe<GameSignals::PlayerGetsHitSignal>(this, &CustomCamera::PlayerHit);
}

void CustomCamera::OnDisable() {
    if (_signalBus) _signalBus->Unsubscribe<GameSignals::PlayerGetsHitSignal>(this, &CustomCamera::PlayerHit);
}

void CustomCamera::PlayerHit() {
    // Logged before the animator test, so a hit shows up in the log even when no animator is there
    // to play it.
    Log::Info("Got hit");
    if (cameraAnimator) cameraAnimator->SetBool("Hit", true);
}

void LookAtCam::Awake() { m_camera = Camera::main(); }

void LookAtCam::Update() {
    // Looks again while no camera is held, which covers a main camera that did not exist yet at
    // Awake. Until one is found the object keeps its rotation.
    if (!m_camera) m_camera = Camera::main();
    if (m_camera) transform().LookAt(m_camera->transform().position());
}

} // namespace Vantor
