/*
 * Collects the figure's colliders for a cut and, once the cut has succeeded, frees the pieces as
 * ragdolls if convertToRagdoll asks for it.
 */
#include "engine/character/FigureSlicer.h"

#include "engine/character/Ragdoll.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace Engine {

std::unique_ptr<SliceRequestData> FigureSlicer::PrepareData(const Plane& plane) {
    std::vector<Component*> colliders;
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        colliders.push_back(c);
    return MakeRequestData(plane, std::move(colliders));
}

void FigureSlicer::OnSliceFinished(SliceResult& result) {
    if (!result.sliced || !convertToRagdoll) return;
    // A piece that is null or has no Ragdoll is skipped, and the other is still freed.
    for (GameObject* piece : {result.resultNeg.get(), result.resultPos.get()})
        if (piece)
            if (auto* ragdoll = piece->GetComponent<Ragdoll>()) ragdoll->ConvertToRagdoll();
}

} // namespace Engine
