#pragma once
// The camera's animator moves switched by level signals, the hit move, and a billboard that keeps
// an object facing the camera. (The rig's side is in CameraRigExtensions.h: the engine's animation
// rig and camera rig share a name, so the two stay in separate files.)
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/render/Camera.h"

namespace Vantor {

// Plays the level's camera states: "Normal" at the start, then the "Lose", "Win" and "CrossedWin"
// bools. None is set back: the authored transitions own what follows.
class CameraAnimator : public Engine::Component {
    DR_COMPONENT(CameraAnimator)
public:
    Engine::Ref<Engine::Animator> cameraAnimator; // the animator on this object when left empty

    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnLevelStart();
    void OnLevelFail();
    void OnLevelComplete();
    void OnCrossedWin();

private:
    Engine::SignalBus* _signalBus = nullptr;
};

// The hit move: an enemy's hit on the player sets the animator bool "Hit".
class CustomCamera : public Engine::Component {
    DR_COMPONENT(CustomCamera)
public:
    Engine::Ref<Engine::Animator> cameraAnimator; // the animator on this object when left empty

    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void PlayerHit();

private:
    Engine::SignalBus* _signalBus = nullptr;
};

// Billboard: turns its object to look at the main camera every frame.
class LookAtCam : public Engine::Component {
    DR_COMPONENT(LookAtCam)
public:
    void Awake() override;
    void Update() override;

private:
    Engine::Ref<Engine::Camera> m_camera;
};

} // namespace Vantor
