// Authored fields of the rider's components, for level scene files.
#include "engine/content/ComponentRegistry.h"
#include "game/player/PathFollower.h"
#include "game/player/PlayerPathControl.h"

namespace Vantor {

// The keys are the names scene files use, so changing one cuts off the values stored under it. The
// events are not listed: handlers are added in code.
REGISTER_COMPONENT(PathFollower) {
    fields.Add("path", &PathFollower::path)
        .Add("follow", &PathFollower::follow)
        .Add("lookFollow", &PathFollower::lookFollow)
        .Add("loop", &PathFollower::loop)
        .Add("relativePosition", &PathFollower::relativePosition)
        .Add("moveSpeed", &PathFollower::moveSpeed)
        .Add("lookSpeed", &PathFollower::lookSpeed);
}

// The trigger and failure state is left out, as it belongs to a running level.
REGISTER_COMPONENT(PlayerPathControl) {
    fields.Add("_pathFollower", &PlayerPathControl::_pathFollower)
        .Add("stopOnTrigger", &PlayerPathControl::stopOnTrigger);
}

// An empty body still registers the type.
REGISTER_COMPONENT(SplineTriggerControl) {}
REGISTER_COMPONENT(PathTriggerControl) {}

} // namespace Vantor
