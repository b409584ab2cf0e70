/*
 * Implements the part of a component that talks to its world: enabling, delayed calls and
 * routines. The component holds only flags and counts, while the world's schedulers hold the
 * pending work, filed under the component's pointer. The world is reached through the game object,
 * so scheduling anything requires the component to be attached.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Scheduling.h"
#include "engine/core/World.h"

namespace Engine {

// Attachment, lifecycle flags and counts are not copied, so a clone starts unattached, not awake
// and with no pending calls or routines.
Component::Component(const Component& other) : Object(other), _type(other._type), _enabled(other._enabled) {}

Component::~Component() = default;

World& Component::world() const { return _gameObject->world(); }
uint8_t Component::FrameHooks(const std::type_info&) const { return kHookAll; }
const std::string& Component::name() const { return _gameObject->name(); }

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    // The flag is already updated when the world is told. Before attachment only the flag changes.
    if (_gameObject) world().SetComponentEnabled(*this, value);
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->activeInHierarchy() && !_destroyed;
}

void Component::Invoke(std::string_view name, float delay, std::function<void()> fn) {
    // A negative delay counts as zero: at time 10, a delay of -2 is due at 10 and one of 1.5 at
    // 11.5.
    auto& w = world();
    w.invokes().Schedule(this, name, w.time().time + std::max(0.0f, delay), 0.0f, std::move(fn));
}

void Component::InvokeRepeating(std::string_view name, float first, float period, std::function<void()> fn) {
    DR_ASSERT(period > 0.0f, "InvokeRepeating needs a period above zero: use Invoke for a single call");
    auto& w = world();
    w.invokes().Schedule(this, name, w.time().time + std::max(0.0f, first), period, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) {
    // With a count of zero the world is not touched, so this also works on an unattached
    // component.
    if (_invokeCount) world().invokes().Cancel(this, name);
}
void Component::CancelInvoke() {
    if (_invokeCount) world().invokes().CancelAllOf(this);
}
bool Component::IsInvoking(std::string_view name) const {
    return _invokeCount && _gameObject->world().invokes().IsInvoking(this, name);
}
bool Component::IsInvoking() const { return _invokeCount > 0; }

RoutineId Component::StartRoutine(Routine routine) {
    DR_ASSERT(_gameObject != nullptr, "StartRoutine needs the component to be attached to an object");
    // Only the object's activity matters here: a disabled component on an active object can still
    // start routines.
    if (!_gameObject->activeInHierarchy() || _destroyed) {
        Log::WarningF("Routine couldn't be started because the game object '{}' is inactive!", name());
        return {};
    }
    return world().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (id) world().routines().Stop(id);
}
void Component::StopAllRoutines() {
    if (_routineCount) world().routines().StopAllOf(this);
}

} // namespace Engine
