#pragma once
// The optional behaviours on an enemy's root object: woken with the enemy, stopped at its death.
namespace Vantor {

class IEnemyFeature {
public:
    virtual ~IEnemyFeature() = default;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};

// The pose driver below an enemy or hostage (the animator-state one or the clip-player one).
class IEnemyAnimation {
public:
    virtual ~IEnemyAnimation() = default;
    virtual void SetIdle() = 0;
    virtual void SetTaunt() = 0;
    virtual void SetMove() = 0;
    virtual void SetAim() = 0;
    virtual void SetAttack() = 0;
};

} // namespace Vantor
