// Authored fields of the encounter components, for level scene files.
#include "engine/content/ComponentRegistry.h"
#include "game/enemies/EnemiesTrigger.h"

namespace Vantor {

REGISTER_COMPONENT(EnemiesTrigger) { fields.Add("trigger", &EnemiesTrigger::trigger); }
REGISTER_COMPONENT(Enemy) {}

} // namespace Vantor
