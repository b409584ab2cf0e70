#pragma once
// Markers with no data or behaviour: the weak-spot volume on a character's head, and the root
// of an enemy set up by the authoring tools.
#include "engine/core/Component.h"

namespace Vantor {

class PerfectTrigger : public Engine::Component {
    DR_COMPONENT(PerfectTrigger)
};

class EnemySetupHelper : public Engine::Component {
    DR_COMPONENT(EnemySetupHelper)
};

} // namespace Vantor
