#pragma once
// Where and which way an enemy or hostage was cut: the disc writes both on contact, the death
// push of the upper piece reads the direction.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Vantor {

class EnemySlice : public Engine::Component {
    DR_COMPONENT(EnemySlice)
public:
    const Engine::Vector3& SlicePosition() const { return _slicePosition; }
    void SetSlicePosition(const Engine::Vector3& p) { _slicePosition = p; }
    const Engine::Vector3& SliceDirection() const { return _sliceDirection; }
    void SetSliceDirection(const Engine::Vector3& d) { _sliceDirection = d; }

private:
    Engine::Vector3 _slicePosition{0};
    Engine::Vector3 _sliceDirection{0};
};

} // namespace Vantor
