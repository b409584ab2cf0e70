#pragma once
// A ragdoll as data: for each bone that gets a body, its collider (a capsule along the bone or a
// box), its mass and the twist and swing limits of the joint to the nearest ancestor bone with a body;
// plus the head volume used as the perfect-hit trigger. Sizes are metres for a 1.8 m figure and
// scale with the figure; a capsule left without a height spans its bone to the first child bone.
#include <string>
#include <vector>

#include "engine/content/JsonRead.h"
#include "engine/math/Math.h"

namespace Engine {

enum class RagdollShape { Capsule, Box };
DR_ENUM_NAMES(RagdollShape, {"Capsule", RagdollShape::Capsule}, {"Box", RagdollShape::Box})

struct RagdollBone {
    std::string bone; // a bone of the humanoid skeleton ("Hips", "UpperArm.L" ...)
    RagdollShape shape = RagdollShape::Capsule;
    float radius = 0.06f; // capsule
    float height = 0;     // capsule, caps included; 0: the bone's own length plus the caps
    Vector3 size{0.2f};   // box
    Vector3 center{0};    // in the bone's space; a capsule without a height centres itself
    float mass = 3;
    // The joint to the parent body, in degrees: twist about the bone, swing in two directions.
    float lowTwist = -20, highTwist = 20;
    float swing1 = 30, swing2 = 30;
    Vector3 axis{0, 1, 0};      // twist axis, bone space
    Vector3 swingAxis{1, 0, 0}; // swing1 about this, bone space

    void FromJson(JsonReader& r);
};

struct RagdollSpec {
    std::vector<RagdollBone> bones;
    std::string headBone = "Head";
    float headVolumeRadius = 0.11f;
    Vector3 headVolumeCenter{0, 0.12f, 0.01f};
    int layer = 9;             // the sliceable parts' layer
    std::string tag = "Enemy"; // on the figure and every part
    float drag = 0.3f, angularDrag = 0.3f;
    bool triggersWhileAnimated = true; // parts let blades through until the ragdoll goes free

    void FromJson(JsonReader& r);
    // The humanoid default: hips, chest, head, upper and lower arms and legs (eleven bodies).
    static RagdollSpec Humanoid();
};

} // namespace Engine
