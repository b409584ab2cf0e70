#pragma once
// A level object that the disc sets off by touching it (a solid tagged "Misc").
namespace Vantor {

class IActionableObject {
public:
    virtual ~IActionableObject() = default;
    virtual void DoAction() = 0;
};

} // namespace Vantor
