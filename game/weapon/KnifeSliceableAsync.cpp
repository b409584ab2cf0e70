/*
 * Turns a blade's contact with a body part into a cut request for the nearest slicer above it.
 * Start finds that slicer, a trigger or a forced call starts a routine, and the routine waits one
 * frame before Request builds the plane and passes it on with the blade's cut identifier.
 */
#include "game/weapon/KnifeSliceableAsync.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "game/weapon/WeaponLogs.h"

namespace Vantor {

using namespace Engine;

REGISTER_COMPONENT(KnifeSliceableAsync) {}

void KnifeSliceableAsync::Start() {
    _sliceableAsync = nullptr;
    _sliceableRef = nullptr;
    // The search begins at the part itself and climbs; the break leaves only the component loop,
    // and the outer condition then stops the climb. It runs once, so later reparenting keeps the
    // slicer found here.
    for (GameObject* go = &gameObject(); go && !_sliceableAsync; go = go->Parent())
        for (auto& c : go->components())
            if (auto* s = c->As<ISliceableNoRepeat>(); s && !c->IsDestroying()) {
                _sliceableAsync = s;
                _sliceableRef = c.get();
                break;
            }
}

void KnifeSliceableAsync::OnTriggerEnter(Collider& other) {
    // The blade rides on the disc's body: the collider may be one of the disc's child shapes.
    // A disc not yet thrown carries its blade switched off: brushing past a figure cuts nothing.
    auto* knife = other.GetComponentInParent<SliceKnife>(true);
    if (!knife || !knife->isActiveAndEnabled()) return;
    if (ShowLogs()) DebugLog("KnifeSliceableAsync.OnTriggerEnter: " + other.gameObject().name());
    StartRoutine(SliceCoroutine(knife));
}

void KnifeSliceableAsync::ForceSlice(SliceKnife& knife) {
    _forceSliced = true;
    StartRoutine(SliceCoroutine(&knife));
}

void KnifeSliceableAsync::ForceSliceCharacter(SliceKnife& knife, const Vector3& point) {
    _forceSliced = true;
    StartRoutine(ForceSliceCoroutine(&knife, point));
}

void KnifeSliceableAsync::Request(SliceKnife& knife, const Vector3& through) {
    // The plane holds both the motion and the blade: moving along (0,0,1) with the blade along
    // (1,0,0) gives the normal (0,1,0), a level cut.
    Plane plane(Math::Normalized(glm::cross(knife.MoveDirection(), knife.BladeDirection())), through);
    if (_sliceableAsync && _sliceableRef) {
        DebugLog("KnifeSliceableAsync.SliceCoroutine: Called _sliceableAsync.Slice");
        _sliceableAsync->Slice(plane, knife.SliceID, nullptr);
    }
}

Routine KnifeSliceableAsync::SliceCoroutine(Ref<SliceKnife> knife) {
    // Set before the wait, so it records that a cut was started, not that one was accepted.
    _sliced = true;
    if (ShowLogs()) DebugLog("KnifeSliceableAsync.SliceCoroutine: " + name() + ": Start");
    co_await NextFrame{};
    // The knife may have been destroyed during the frame's wait.
    if (!knife) co_return;
    Vector3 origin = knife->Origin();
    Vector3 direction = knife->BladeDirection();
    // Finds the point on the blade's line closest to the part: origin (0,1,0), direction (1,0,0)
    // and a part at (2,3,5) give (2,1,0).
    _lastOrigin = origin + Math::Project(transform().position() - origin, direction);
    Request(*knife, _lastOrigin);
    if (ShowLogs()) DebugLog("KnifeSliceableAsync.SliceCoroutine: " + name() + ": End");
}

// The point is taken by value so that it outlives the caller during the wait.
Routine KnifeSliceableAsync::ForceSliceCoroutine(Ref<SliceKnife> knife, Vector3 point) {
    _sliced = true;
    if (ShowLogs()) DebugLog("KnifeSliceableAsync.SliceCoroutine: " + name() + ": Start");
    co_await NextFrame{};
    if (!knife) co_return;
    Request(*knife, point);
    if (ShowLogs()) DebugLog("KnifeSliceableAsync.SliceCoroutine: " + name() + ": End");
}

} // namespace Vantor
