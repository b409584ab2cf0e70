#pragma once
// How a cut is asked for: a plane, the blade's cut identifier and an optional callback. The
// implementer decides which requests it accepts (repeats of one contact, cuts too close together).
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/slicer/SlicerBase.h"

namespace Vantor {

class ISliceableNoRepeat {
public:
    virtual ~ISliceableNoRepeat() = default;
    virtual void Slice(const Engine::Plane& plane, int32_t sliceId, Engine::SliceCallback callBack) = 0;
};

} // namespace Vantor
