#pragma once
// The hoverer: bobs up and down from the start and, once woken, drifts between random points of a
// box around where it started, each at least 5 units from the last, resting half a second at each
// and giving up on any it cannot reach in 2 seconds. Both stop for good when it dies.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/enemies/IEnemyFeature.h"

namespace Engine {
class JsonReader;
}

namespace Vantor {

// An axis-aligned box by centre and size.
struct BoxBounds {
    Engine::Vector3 center{0};
    Engine::Vector3 size{1};
    void FromJson(Engine::JsonReader& r);
};

class EnemySaucerMover : public Engine::Component, public IEnemyFeature {
    DR_COMPONENT(EnemySaucerMover)
public:
    float moveSpeed = 5;
    BoxBounds bounds;

    void Start() override;
    void Activate() override { DoPanRoutine(); }
    void Deactivate() override;

    void DoPanRoutine();
    static Engine::Vector3 GetRandomPointInsideCollider(const BoxBounds& box);

    const BoxBounds& Bounds() const { return bounds; }
    void SetBounds(const BoxBounds& b) { bounds = b; }
    const Engine::Vector3& Destination() const { return _toPos; }
    const Engine::Vector3& StartPosition() const { return _startPos; }
    bool CanMove() const { return _canMove; }

private:
    Engine::Routine Pan();

    Engine::Vector3 _startPos{0};
    Engine::Tween _tween;
    bool _canMove = true;
    Engine::Vector3 _toPos{0};
};

// Owns a touch collider that goes with the enemy's death.
class EnemySensor : public Engine::Component, public IEnemyFeature {
    DR_COMPONENT(EnemySensor)
public:
    Engine::Ref<Engine::Collider> touchCollider;

    void Activate() override {}
    void Deactivate() override;
};

} // namespace Vantor
