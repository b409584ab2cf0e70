// The camera rig components scenes and prefabs may name, with their authored fields.
#include "engine/content/ComponentRegistry.h"
#include "engine/rig/VirtualCamera.h"

namespace Engine::Rig {

REGISTER_COMPONENT(VirtualCamera) {
    fields.Add("follow", &VirtualCamera::follow)
        .Add("lookAt", &VirtualCamera::lookAt)
        .Add("priority", &VirtualCamera::priority)
        .Add("followOffset", &VirtualCamera::followOffset)
        .Add("offsetInTargetSpace", &VirtualCamera::offsetInTargetSpace)
        .Add("positionDamping", &VirtualCamera::positionDamping)
        .Add("rotationDamping", &VirtualCamera::rotationDamping)
        .Add("fixedEulerAngles", &VirtualCamera::fixedEulerAngles);
}

} // namespace Engine::Rig
