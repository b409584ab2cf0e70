/*
 * Limits how often a prop is cut and dresses the pieces. DiscObjectSlicer::Slice drops repeated
 * requests and passes the rest to SlicerBase; once a cut is done, OnSliceFinished looks on each
 * piece for a component implementing IObjectSliced, pushes the piece upwards, then has it change
 * its look. That change fades a material slot to the dead colour and lets SliceableObjectVisual
 * tint the cut surface.
 */
#include "game/weapon/SlicedObjects.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "game/flow/GameConfig.h"

namespace Vantor {

using namespace Engine;

REGISTER_COMPONENT(SliceableObjectVisual) {
    fields.Add("_renderer", &SliceableObjectVisual::_renderer)
        .Add("sliceIndex", &SliceableObjectVisual::sliceIndex)
        .Add("_deadSectionColors", &SliceableObjectVisual::_deadSectionColors);
}

REGISTER_COMPONENT(ObjectSliced) {
    fields.Add("trigger", &ObjectSliced::trigger)
        .Add("_rigidbody", &ObjectSliced::_rigidbody)
        .Add("meshRenderer", &ObjectSliced::meshRenderer)
        .Add("sliceableObjectVisual", &ObjectSliced::sliceableObjectVisual)
        .Add("deadColor", &ObjectSliced::deadColor);
}

REGISTER_COMPONENT(CreatedObjectSliced) {
    fields.Add("meshRenderer", &CreatedObjectSliced::meshRenderer)
        .Add("sliceableObjectVisual", &CreatedObjectSliced::sliceableObjectVisual)
        .Add("deadColorMatIndex", &CreatedObjectSliced::deadColorMatIndex)
        .Add("deadColor", &CreatedObjectSliced::deadColor);
}

REGISTER_COMPONENT(DiscObjectSlicer) {
    fields.Add("asynchronously", &DiscObjectSlicer::asynchronously)
        .Add("destroyOriginal", &DiscObjectSlicer::destroyOriginal)
        .Add("delayBetweenSlices", &DiscObjectSlicer::delayBetweenSlices);
}

namespace {

// Fades one material slot of a renderer to `to` over half a second. The renderer's own copy of the
// material is changed, so shared materials stay as they are.
void FadeSlot(Renderer& renderer, int slot, const Color& to, bool clearTexture) {
    const auto& mats = renderer.materials();
    // A slot out of range or without a material is skipped, so a wrong authored index costs only
    // the fade.
    if (slot < 0 || slot >= static_cast<int>(mats.size()) || !mats[slot]) return;
    MaterialPtr m = mats[slot];
    if (clearTexture) m->SetMainTexture(nullptr);
    Tween::To(
        &renderer, [m] { return m->GetColor("_Color"); }, [m](Color c) { m->SetMainColor(c); }, to, 0.5f);
}

void HideFirstParticles(GameObject& root) {
    if (auto* ps = root.GetComponentInChildren<ParticleSystem>()) ps->gameObject().SetActive(false);
}

// Looks the body up on first use and keeps it; while none is found, each call searches again and
// returns null.
Rigidbody* BodyOf(Component& self, Ref<Rigidbody>& cached) {
    if (!cached) cached = self.GetComponent<Rigidbody>();
    return cached.get();
}

} // namespace

void SliceableObjectVisual::Awake() {
    if (!_renderer) _renderer = GetComponent<Renderer>();
}

// Draws a new random colour on each call. Start and the pieces' ChangeVisual both call it, so the
// surface may change colour between them.
void SliceableObjectVisual::SetColor() {
    // Before a cut the index is one past the last slot: with two own materials sliceIndex is 2 and
    // the count is 2, so nothing is coloured. The added slot makes the count 3 and lets it
    // through.
    if (!_renderer || sliceIndex >= _renderer->materialCount() || sliceIndex < 0) return;
    if (_deadSectionColors.empty()) return;
    int pick = Random::Range(0, static_cast<int>(_deadSectionColors.size()));
    const auto& mats = _renderer->materials();
    if (mats[sliceIndex]) mats[sliceIndex]->SetMainColor(_deadSectionColors[pick]);
}

void ObjectSliced::ChangeVisual() {
    if (meshRenderer) FadeSlot(*meshRenderer, 0, deadColor, true);
    if (sliceableObjectVisual) sliceableObjectVisual->SetColor();
    HideFirstParticles(gameObject());
}

void ObjectSliced::AddForce(const Vector3& dir, float force) {
    Rigidbody* rb = BodyOf(*this, _rigidbody);
    // The trigger turns solid even when there is no body to push.
    if (trigger) trigger->isTrigger = false;
    if (!rb) return;
    // Must come before the push, because a kinematic body does not respond to forces.
    rb->isKinematic = false;
    rb->useGravity = true;
    rb->AddForce(dir * force, ForceMode::Impulse);
}

void CreatedObjectSliced::Inject(Injector& injector) {
    _gameConfig = injector.TryResolve<Korvel::GameConfig>();
}

void CreatedObjectSliced::ChangeVisual() {
    if (!meshRenderer) return;
    // Without a config the texture is removed, as if removeTexOnDead were set.
    bool removeTex = !_gameConfig || _gameConfig->playerVariables.removeTexOnDead;
    if (removeTex) {
        const auto& mats = meshRenderer->materials();
        if (!mats.empty() && mats[0]) mats[0]->SetMainTexture(nullptr);
    }
    // The texture was dealt with above, on slot 0 and by the config; the faded slot may be another
    // one, so its texture is left alone.
    FadeSlot(*meshRenderer, deadColorMatIndex, deadColor, false);
    if (sliceableObjectVisual) sliceableObjectVisual->SetColor();
}

void CreatedObjectSliced::AddForce(const Vector3& dir, float force) {
    if (Rigidbody* rb = BodyOf(*this, _rigidbody)) rb->AddForce(dir * force, ForceMode::Impulse);
}

void CreatedObjectSliced::ObjectSliced(GameObject&, GameObject& resutlNeg, GameObject& resultPos) {
    ChangeVisual();
    HideFirstParticles(resutlNeg);
    HideFirstParticles(resultPos);
}

void DiscObjectSlicer::Slice(const Plane& plane, int32_t sliceId, SliceCallback callBack) {
    float now = Time::time();
    // Id 0 is held to the delay: after a cut at 5.0 with a delay of 1, a request at 5.6 is dropped
    // and one at 6.0 passes. Other ids ignore the delay and are refused only when equal to the
    // last accepted id.
    if (sliceId == 0 && now < _lastSliceTime + delayBetweenSlices) return;
    if (sliceId != 0 && sliceId == _sliceId) return;
    // Noted before the cut runs, so a request that ends up cutting nothing still starts the delay.
    _lastSliceTime = now;
    _sliceId = sliceId;
    SlicerBase::Slice(plane, std::move(callBack));
}

std::unique_ptr<SliceRequestData> DiscObjectSlicer::PrepareData(const Plane& plane) {
    std::vector<Component*> colliders;
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        colliders.push_back(c);
    return MakeRequestData(plane, std::move(colliders), std::any(Time::realtimeSinceStartup()));
}

void DiscObjectSlicer::OnSliceFinished(SliceResult& result) {
    if (!result.sliced) return;
    auto find = [](GameObject* piece) -> IObjectSliced* {
        if (!piece) return nullptr;
        // A component already being destroyed is passed over, so that a live one further down the
        // list can answer.
        for (auto& c : piece->components())
            if (auto* s = c->As<IObjectSliced>(); s && !c->IsDestroying()) return s;
        return nullptr;
    };
    IObjectSliced* pos = find(result.resultPos.get());
    IObjectSliced* neg = find(result.resultNeg.get());
    // The unequal impulses part the pieces: at mass 1 they gain upward speeds of 10 and 2.
    if (pos) pos->AddForce(Math::Up, 10);
    if (neg) neg->AddForce(Math::Up, 2);
    if (pos) pos->ChangeVisual();
    if (neg) neg->ChangeVisual();
}

} // namespace Vantor
