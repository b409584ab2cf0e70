#pragma once
// Carries its object on a socket of the figure above it (a weapon in "…/Hand.R/HoldPoint", a
// shield on the left hand): when it starts it moves under that bone, keeping its authored local
// pose as the pose relative to the socket, so it follows every animation and falls with the
// ragdoll part it hangs from.
#include <string>

#include "engine/core/Component.h"

namespace Engine {

class SocketAttachment final : public Component {
    DR_COMPONENT(SocketAttachment)
public:
    // Authored: the socket's path below the figure ("Hips/Spine/Chest/Shoulder.R/UpperArm.R/...").
    std::string socket;

    void Start() override;
    bool attached() const { return _attached; }

private:
    bool _attached = false;
};

} // namespace Engine
