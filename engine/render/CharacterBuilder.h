#pragma once
// A jointed humanoid made of primitives: one object per body part, each parented at its joint
// (so turning a joint swings the limb below it) and carrying its own MeshRenderer. Separate parts
// keep every mesh small and closed, which is what the slicer cuts on the CPU and what ragdoll
// bodies attach to. Slot 0 of every part is the body material; the head and hands use the skin
// material, and the head has a second sub-mesh (slot 1) for the eyes.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace Engine {

struct CharacterOptions {
    std::string name = "Character";
    float height = 1.8f;
    // Segments around each limb; 13 gives about 2,000 triangles for the whole body.
    int detail = 13;
    MaterialPtr body; // torso, arms and legs (default: a white toon material)
    MaterialPtr skin; // head and hands (default: a light toon material)
    MaterialPtr eyes; // (default: a dark unlit material)
};

struct CharacterParts {
    GameObject* root = nullptr;
    GameObject* hips = nullptr;
    GameObject* spine = nullptr;
    GameObject* chest = nullptr;
    GameObject* head = nullptr;
    std::array<GameObject*, 2> upperArm{}, lowerArm{}, hand{}; // [0] left, [1] right
    std::array<GameObject*, 2> upperLeg{}, lowerLeg{}, foot{};
    size_t triangleCount = 0;
};

// Builds the character as children of `parent` (or a root of the active scene), feet at the
// parent's origin, facing +Z.
CharacterParts BuildCharacter(World& world, const CharacterOptions& options = {},
                              Transform* parent = nullptr);

} // namespace Engine
