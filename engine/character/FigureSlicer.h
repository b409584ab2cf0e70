#pragma once
// The engine's slicer for figures with ragdolls: a cut makes two pieces, each keeping the bones,
// colliders, bodies and joints on its side of the plane (see CharacterComponentManager), and
// turns both into free ragdolls that carry on with the motion the figure had. The game's own
// character slicer derives from CharacterSlicerBase the same way and adds its rules.
#include "engine/slicer/SlicerBase.h"

namespace Engine {

class FigureSlicer : public CharacterSlicerBase {
    DR_COMPONENT(FigureSlicer)
public:
    // Authored: free both pieces as ragdolls once cut.
    bool convertToRagdoll = true;

    std::unique_ptr<SliceRequestData> PrepareData(const Plane& plane) override;
    void OnSliceFinished(SliceResult& result) override;
};

} // namespace Engine
