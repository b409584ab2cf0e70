#include "engine/slicer/SliceKnife.h"

#include "engine/core/Transform.h"

namespace Engine {

Vector3 SliceKnife::Origin() const { return transform().TransformPoint(bladeOrigin); }

Vector3 SliceKnife::BladeDirection() const {
    return transform().rotation() * Math::Normalized(bladeDirection);
}

Vector3 SliceKnife::MoveDirection() const { return Math::Normalized(_currentPosition - _previousPosition); }

void SliceKnife::OnEnable() {
    // A blade switched on mid-flight has no motion yet rather than one from where it was.
    _currentPosition = _previousPosition = transform().position();
}

void SliceKnife::Update() {
    _previousPosition = _currentPosition;
    _currentPosition = transform().position();
}

} // namespace Engine
