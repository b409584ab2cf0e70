#pragma once
// The thrown disc. Rests in the hand until launched, then flies straight at constant speed without
// gravity, spinning and trailing; bounces off "Floor" surfaces, marks the enemies and hostages it
// touches with the cut's position and direction, forces cuts on the parts it enters and sweeps its
// path for sliceable parts. Destroyed discSurviveTime after its first launch.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "engine/slicer/SliceKnife.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/EnemyStats.h"
#include "game/weapon/KnifeSliceableAsync.h"

namespace Korvel {
struct GameConfig;
}

namespace Vantor {

// Spins its object about a local axis while enabled.
class AutoRotate : public Engine::Component {
    DR_COMPONENT(AutoRotate)
public:
    Engine::Vector3 degreesPerSecond{0, 1080, 0};
    void Update() override;
};

class Weapon : public Engine::Component, public IEnemyKiller {
    DR_COMPONENT(Weapon)
public:
    static constexpr int kSweepLayer = 9;

    Engine::Ref<Engine::SliceKnife> _slicer;
    Engine::Ref<AutoRotate> _autoRotate;
    std::shared_ptr<Engine::AudioClip> wallImpactClip;
    Engine::Ref<Engine::Collider> longTailCollider;
    Engine::Ref<Engine::Collider> normalCollider;

    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void Start() override;
    void OnCollisionEnter(const Engine::Collision& other) override;
    void OnTriggerEnter(Engine::Collider& other) override;

    void Init(float time);
    void Shoot(const Engine::Vector3& direction, float speed);
    void ActiveCollider(Engine::Collider* col);
    void SetLongCollider() { ActiveCollider(longTailCollider.get()); }
    void CheckRaycastSlice();
    // The disc was moved, not flown (a portal): the next sweep starts where it is now, since one
    // from where it was would cut whatever lies between the two places.
    void RestartSweep();

    const std::vector<Engine::Ref<Enemy>>& EnemiesSliced() const { return _enemiesSliced; }
    std::vector<Engine::Ref<Enemy>>& EnemiesSliced() override { return _enemiesSliced; }
    Weapon* KillerWeapon() override { return this; }
    Engine::Rigidbody* rigidbody() const { return _rigidbody.get(); }
    Engine::SliceKnife* knife() const { return _knife.get(); }
    int32_t BounceCount() const { return _bounceCount; }
    bool Activated() const { return _activated; }
    const Engine::Vector3& Direction() const { return _direction; }
    float Speed() const { return _speed; }
    bool HitDetect() const { return _hitDetect; }
    float CastDistance() const { return _castDistance; }
    // Path sweeps run so far, for the disc's own checks and the tests.
    int SweepCount() const { return _sweeps; }

private:
    Engine::TrailRenderer* FindTrail() const;
    // Marks a character part the disc entered with where and which way it was cut.
    void MarkCut(EnemySlice* slice, const Engine::Vector3& at, const Engine::Vector3& direction);
    // What a contact with a level object does; returns true when it handled the contact.
    void OnBounceObjects(const Engine::Collision& other);
    void OnSolidObject(const Engine::Collision& other);
    bool OnTriggerObject(Engine::Collider& other);

    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Engine::SliceKnife> _knife;
    Engine::Ref<Engine::TrailRenderer> _trailEffect;
    Engine::SignalBus* _signalBus = nullptr;
    Engine::Ref<Engine::AudioSource> _audioSource;
    const Korvel::GameConfig* _gameConfig = nullptr;
    float _speed = 10;
    Engine::Vector3 _direction{0, 0, 1};
    bool _activated = false;
    Engine::Vector3 _normalScale{1};
    std::vector<Engine::Ref<Enemy>> _enemiesSliced;
    int32_t _bounceCount = 0;
    float _raycastCheckDelay = 0.25f;
    Engine::Vector3 _lastCheckPosition{0};
    Engine::RaycastHit _hit;
    bool _hitDetect = false;
    float _castDistance = 0;
    Engine::Ref<KnifeSliceableAsync> _sliceableAsync;
    int _sweeps = 0;
};

} // namespace Vantor
