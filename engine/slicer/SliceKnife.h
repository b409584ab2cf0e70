#pragma once
// The blade: an authored origin and direction in the object's space, and the object's previous
// and current world positions, refreshed every frame while enabled, from which the cut plane's
// motion is read.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class SliceKnife final : public Component {
    DR_COMPONENT(SliceKnife)
public:
    // Authored.
    Vector3 bladeOrigin{0, -1, 0};
    Vector3 bladeDirection{0, 1, 0};
    // Identifier of the blade's current cut; 0 unless something starts a new cut.
    int32_t SliceID = 0;

    Vector3 Origin() const;
    Vector3 BladeDirection() const;
    // Normalised (current - previous); zero while the blade has not moved.
    Vector3 MoveDirection() const;
    const Vector3& PreviousPosition() const { return _previousPosition; }
    const Vector3& CurrentPosition() const { return _currentPosition; }

    void OnEnable() override;
    void Update() override;

private:
    Vector3 _previousPosition{0};
    Vector3 _currentPosition{0};
};

} // namespace Engine
