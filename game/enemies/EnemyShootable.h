#pragma once
// An enemy shot: slow, straight, counted by its encounter while it flies (the encounter cannot
// complete), growing on its way when it is aimed at the player. Arriving within its distance
// of the target fails the level through its shooter; the disc's touch (Deactivate) releases it
// from the encounter, drops it, shrinks it back and cuts it a moment later.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicer/SlicerBase.h"
#include "engine/tween/Tween.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyShooter.h"
#include "game/weapon/KnifeSliceableAsync.h"
#include "game/weapon/SlicedObjects.h"

namespace Engine {
class SignalBus;
}

namespace Vantor {

class EnemyShootable : public Engine::Component, public Engine::ISlicedObjectListener {
    DR_COMPONENT(EnemyShootable)
public:
    // Authored: how much a shot aimed at the player grows in flight (1.5 ends at 2.5 times).
    float sizeIncreaseFactor = 1.5f;

    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void Update() override;

    void Init(const Engine::Vector3& targetPosition, EnemiesTrigger* enemiesTrigger);
    void Shoot(const Engine::Vector3& direction, float speed, float closeDistance, bool doScale,
               EnemyShooter* shooter);
    // The disc touched it. Not guarded: a second call repeats every step.
    void Deactivate();
    void ForceSlice();
    void ObjectSliced(Engine::GameObject& original, Engine::GameObject& resultNeg,
                      Engine::GameObject& resultPos) override;

    bool IsActive() const { return _isActive; }
    const Engine::Vector3& TargetPosition() const { return _playerPosition; }
    const Engine::Vector3& NormalScale() const { return _normalScale; }
    float CloseDistance() const { return _closeDistance; }
    float Speed() const { return _speed; }
    const Engine::Vector3& Direction() const { return _direction; }
    EnemiesTrigger* Trigger() const { return _enemiesTrigger.get(); }
    EnemyShooter* Shooter() const { return _shooter.get(); }

private:
    Engine::Ref<CreatedObjectSliced> _createdObjectSliced;
    Engine::Ref<KnifeSliceableAsync> _knifeSliceable;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::SignalBus* _signalBus = nullptr;
    float _speed = 10;
    Engine::Vector3 _direction{0};
    Engine::Vector3 _normalScale{1};
    bool _isActive = false;
    Engine::Vector3 _playerPosition{0};
    Engine::Ref<EnemiesTrigger> _enemiesTrigger;
    float _closeDistance = 15;
    Engine::Ref<EnemyShooter> _shooter;
    Engine::Tween _scaleTween;
};

} // namespace Vantor
