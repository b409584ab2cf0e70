#pragma once
// A character's own logic that the character slicer calls once the cut pieces exist: on the lower
// piece with true, then on the upper piece with false. Enemies die, hostages fail the level.
namespace Vantor {

class ISliceableCharacter {
public:
    virtual ~ISliceableCharacter() = default;
    virtual void PostSliceCharacter(bool isBottomBodyPart) = 0;
};

} // namespace Vantor
