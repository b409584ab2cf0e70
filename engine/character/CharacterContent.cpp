// The character components scenes and prefabs may name: ragdolls and their setter, the figure
// slicer, and the slicer's blade.
#include "engine/character/FigureSlicer.h"
#include "engine/character/Ragdoll.h"
#include "engine/character/RagdollSetter.h"
#include "engine/character/SocketAttachment.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/slicer/SliceKnife.h"

namespace Engine {

// The string is separate from the member it stands for, so renaming a member in C++ leaves the
// registered name unchanged. The measured motion and the built flag are not listed: Build and
// LateUpdate fill them at run time.
REGISTER_COMPONENT(Ragdoll) { fields.Add("ragdoll", &Ragdoll::ragdoll).Add("animator", &Ragdoll::animator); }

REGISTER_COMPONENT(RagdollSetter) {
    fields.Add("isTrigger", &RagdollSetter::isTrigger)
        .Add("isKinematic", &RagdollSetter::isKinematic)
        .Add("enableProjection", &RagdollSetter::enableProjection)
        .Add("enablePreprocessing", &RagdollSetter::enablePreprocessing)
        .Add("drag", &RagdollSetter::drag)
        .Add("angularDrag", &RagdollSetter::angularDrag);
}

// Only convertToRagdoll is declared by FigureSlicer itself; the other two members are inherited
// from its slicer base.
REGISTER_COMPONENT(FigureSlicer) {
    fields.Add("asynchronously", &FigureSlicer::asynchronously)
        .Add("destroyOriginal", &FigureSlicer::destroyOriginal)
        .Add("convertToRagdoll", &FigureSlicer::convertToRagdoll);
}

REGISTER_COMPONENT(SocketAttachment) { fields.Add("socket", &SocketAttachment::socket); }

// Registered names need not share a style: SliceID keeps the capital of its member.
REGISTER_COMPONENT(SliceKnife) {
    fields.Add("bladeOrigin", &SliceKnife::bladeOrigin)
        .Add("bladeDirection", &SliceKnife::bladeDirection)
        .Add("SliceID", &SliceKnife::SliceID);
}

} // namespace Engine
