#pragma once
// Scene ornaments: small components that set the world's sky and fog, keep decorative objects
// moving, give a body its own gravity, or help authoring. They act on their own object or on the
// world's render settings and need no services.
#include "engine/core/Component.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/visuals/Fresh.h"

namespace Vantor {

// Makes skyboxMat the world's sky at wake-up and whenever SetSkybox is called.
class SkyboxSetter : public Engine::Component {
    DR_COMPONENT(SkyboxSetter)
public:
    Engine::MaterialPtr skyboxMat;
    void Awake() override { SetSkybox(); }
    void SetSkybox();
};

// Sets the world's fog colour at start.
class FogSetter : public Engine::Component {
    DR_COMPONENT(FogSetter)
public:
    Engine::Color fogColor{0.5f, 0.5f, 0.5f, 1};
    void Start() override;
};

// Breathes: scales its object to a target and back, for ever.
class AutoScale : public Engine::Component {
    DR_COMPONENT(AutoScale)
public:
    Engine::Vector3 toScale{1};
    // Target = the scale at start times scaleFactor, instead of toScale.
    bool useScaleFactor = false;
    float scaleFactor = 1;
    float duration = 1;
    Engine::Ease scaleEase = Engine::Ease::InOutSine;

    void Start() override;
    void OnDestroy() override { _tween->Kill(); }

private:
    Fresh<Engine::Tween> _tween;
};

// Moves its object to start + moveOffset and back, linearly, for ever.
class MoveLoop : public Engine::Component {
    DR_COMPONENT(MoveLoop)
public:
    Engine::Vector3 moveOffset{0};
    float duration = 1;

    void Start() override;
    void OnDestroy() override { _tween->Kill(); }

private:
    Fresh<Engine::Tween> _tween;
};

// A springy scale kick of `root` (its own object when unset), called from scene events.
class ScalePuncher : public Engine::Component {
    DR_COMPONENT(ScalePuncher)
public:
    Engine::Ref<Engine::GameObject> root;
    Engine::Vector3 scalePunchAmount{0.2f};
    float punchTime = 0.2f;

    // A punch that lands on a running one first finishes it, so repeated punches never creep
    // away from the rest scale.
    void PunchScale();

private:
    Fresh<Engine::Tween> _tween;
};

// Turns about the vertical axis back and forth at random: steps of 15 to 44 degrees at
// rotateSpeed, the direction flipping by chance every one or two seconds.
class RandomRotation : public Engine::Component {
    DR_COMPONENT(RandomRotation)
public:
    float rotateSpeed = 10;
    Engine::AnimationCurve lerpEase = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    float yRot = 0;

    void OnEnable() override;
    void OnDisable() override;
    bool StopRotation();

    bool running() const { return _running; }
    int direction() const { return _direction; }

private:
    Engine::Routine DirectionRoutine();
    Engine::Routine TurnRoutine();

    bool _running = false;
    int _direction = 1;
    Fresh<Engine::RoutineId> _directionRoutine, _turnRoutine;
    Fresh<bool> _routines;
};

// Gravity of its own for one body: engine gravity off, `g` along world up added every physics
// step as an acceleration, so light and heavy bodies fall alike.
class CustomGravity : public Engine::Component {
    DR_COMPONENT(CustomGravity)
public:
    Engine::Ref<Engine::Rigidbody> thisRigid;
    float g = -9.8f;

    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::Vector3 _force{0};
};

// Keeps the world orientation it woke with while its parent turns.
class FixRotation : public Engine::Component {
    DR_COMPONENT(FixRotation)
public:
    void Awake() override;
    void LateUpdate() override;

private:
    Engine::Quaternion _rotation{1, 0, 0, 0};
};

// Authoring: logs the size of its mesh's bounds.
class MeshBounds : public Engine::Component {
    DR_COMPONENT(MeshBounds)
public:
    void LogBounds();
};

// Marks water surfaces for the scene's own lookups; no behaviour.
class WaterTag : public Engine::Component {
    DR_COMPONENT(WaterTag)
};

} // namespace Vantor
