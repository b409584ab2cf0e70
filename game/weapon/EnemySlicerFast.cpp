#include "game/weapon/EnemySlicerFast.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/character/Ragdoll.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicer/LazyActionRunner.h"
#include "game/weapon/ISliceableCharacter.h"
#include "game/weapon/KnifeSliceableAsync.h"
#include "game/weapon/WeaponLogs.h"

namespace Vantor {

using namespace Engine;

REGISTER_COMPONENT(EnemySlicerFast) {
    fields.Add("asynchronously", &EnemySlicerFast::asynchronously)
        .Add("destroyOriginal", &EnemySlicerFast::destroyOriginal)
        .Add("_maxSliceCount", &EnemySlicerFast::_maxSliceCount)
        .Add("_convertToRagdoll", &EnemySlicerFast::_convertToRagdoll)
        .Add("delayBetweenSlices", &EnemySlicerFast::delayBetweenSlices);
}

namespace {

ISliceableCharacter* FirstCharacter(GameObject& root) {
    ISliceableCharacter* found = nullptr;
    root.VisitTree(true, [&](const GameObject& go) {
        for (auto& c : go.components())
            if (auto* s = c->As<ISliceableCharacter>(); s && !c->IsDestroying()) {
                found = s;
                return false;
            }
        return true;
    });
    return found;
}

} // namespace

void EnemySlicerFast::Start() {
    // The ragdoll makes the parts when the figure wakes, so a template cannot list them: once all
    // is awake, every part gets the component that turns a blade's contact into a cut request.
    if (auto* ragdoll = GetComponent<Ragdoll>()) {
        if (!ragdoll->built()) ragdoll->Build();
        for (Collider* c : ragdoll->Colliders())
            if (!c->GetComponent<KnifeSliceableAsync>()) c->gameObject().AddComponent<KnifeSliceableAsync>();
    }
}

void EnemySlicerFast::Slice(const Plane& plane, int32_t sliceId, SliceCallback callBack) {
    float now = Time::time();
    if (sliceId == 0 && now < _lastSliceTime + delayBetweenSlices) return;
    if (sliceId != 0 && sliceId == _sliceId) return;
    // A piece still being set up by the slicer is not cut again.
    if (GetComponent<LazyActionRunner>()) return;
    _lastSliceTime = now;
    _sliceId = sliceId;
    if (ShowLogs()) DebugLog("EnemySlicerFast.Slice: " + name());
    if (SlicerBase::Slice(plane, std::move(callBack))) ++_accepted;
}

std::unique_ptr<SliceRequestData> EnemySlicerFast::PrepareData(const Plane& plane) {
    if (_maxSliceCount == 0) return nullptr;
    std::vector<Component*> colliders;
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        colliders.push_back(c);
    SliceTiming timing;
    timing.requested = std::chrono::steady_clock::now();
    return MakeRequestData(plane, std::move(colliders), std::any(timing));
}

void EnemySlicerFast::OnSliceFinishedWorkerThread(bool, std::any& addData) {
    // Runs on the cutting thread: the request's own record is all it may touch.
    if (auto* timing = std::any_cast<SliceTiming>(&addData)) {
        timing->cut = std::chrono::steady_clock::now();
        timing->done = true;
    }
}

void EnemySlicerFast::OnSliceFinished(SliceResult& result) {
    if (!result.sliced) return;
    GameObject* negGo = result.resultNeg.get();
    GameObject* posGo = result.resultPos.get();
    if (!negGo || !posGo) return;
    auto* neg = negGo->GetComponent<EnemySlicerFast>();
    auto* pos = posGo->GetComponent<EnemySlicerFast>();
    if (ShowLogs()) {
        if (auto* timing = std::any_cast<SliceTiming>(&result.additionalData); timing && timing->done)
            DebugLog("EnemySlicerFast.OnSliceFinished: " + name() + ": cut in " +
                     std::to_string(
                         std::chrono::duration<double, std::milli>(timing->cut - timing->requested).count()) +
                     " ms");
    }
    SetEnabled(false);
    if (neg) neg->SetEnabled(false);
    // The pieces are converted once, at the first cut; a dead character's pieces stay as they are.
    if (_convertToRagdoll && !_isDead) ConvertToRagdoll(*negGo, *posGo);
    const int32_t left = _maxSliceCount - 1;
    for (EnemySlicerFast* s : {this, neg, pos})
        if (s) {
            s->_isDead = true;
            s->_maxSliceCount = left;
        }
    if (ISliceableCharacter* bottom = FirstCharacter(*negGo)) bottom->PostSliceCharacter(true);
    if (ISliceableCharacter* upper = FirstCharacter(*posGo)) upper->PostSliceCharacter(false);
}

void EnemySlicerFast::ConvertToRagdoll(GameObject& resultNeg, GameObject& resultPos) {
    // The figure's motion: what its animation moved it by, or nothing without a driver.
    Vector3 velocity(0), angular(0);
    if (GetComponent<AnimationDriver>())
        if (auto* ragdoll = GetComponent<Ragdoll>()) velocity = ragdoll->velocity();
    ConvertToRagdoll(resultNeg, velocity, angular);
    ConvertToRagdoll(resultPos, velocity, angular);
}

void EnemySlicerFast::ConvertToRagdoll(GameObject& go, const Vector3& velocityContinue,
                                       const Vector3& angularVelocityContinue) {
    if (auto* driver = go.GetComponent<AnimationDriver>()) world().Destroy(driver);
    Collider* rootCollider = go.GetComponent<Collider>();
    if (rootCollider) world().Destroy(rootCollider);
    auto* ragdoll = go.GetComponent<Ragdoll>();
    // Run by the piece itself: the cut object this slicer sits on is destroyed once its pieces
    // exist, and the routine must outlive it to give the bodies their depenetration speed back.
    Component* owner = ragdoll ? static_cast<Component*>(ragdoll) : go.GetComponent<EnemySlicerFast>();
    if (ragdoll) {
        // The ragdoll frees its parts itself, in one pass: every body dynamic with this motion,
        // every part solid, the head volume (the perfect-hit zone, not a limb) still a trigger.
        ragdoll->ConvertToRagdoll(velocityContinue, angularVelocityContinue);
        if (owner) owner->StartRoutine(SmoothDepenetration(&go));
        return;
    }
    SetVelocity(go, velocityContinue, angularVelocityContinue);
    if (owner) owner->StartRoutine(SmoothDepenetration(&go));
    for (Collider* c : go.GetComponentsInChildren<Collider>(true))
        if (c != rootCollider) c->isTrigger = false;
    for (Rigidbody* rb : go.GetComponentsInChildren<Rigidbody>(true))
        rb->isKinematic = false;
}

void EnemySlicerFast::SetVelocity(GameObject& go, const Vector3& velocityContinue,
                                  const Vector3& angularVelocityContinue) {
    for (Rigidbody* rb : go.GetComponentsInChildren<Rigidbody>(true)) {
        rb->SetVelocity(velocityContinue);
        rb->SetAngularVelocity(angularVelocityContinue);
    }
}

Routine EnemySlicerFast::SmoothDepenetration(Ref<GameObject> go) {
    if (!go) co_return;
    std::vector<std::pair<Ref<Rigidbody>, float>> kept;
    for (Rigidbody* rb : go->GetComponentsInChildren<Rigidbody>(true)) {
        kept.emplace_back(rb, rb->maxDepenetrationVelocity);
        rb->maxDepenetrationVelocity = 0.1f;
    }
    co_await WaitForSeconds{1};
    for (auto& [rb, value] : kept)
        if (rb) rb->maxDepenetrationVelocity = value;
}

} // namespace Vantor
