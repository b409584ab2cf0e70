#pragma once
// The data of a humanoid figure: proportions (metres, laid out for the figure's height), which
// bones wear skin rather than clothes, colours, and how fine the surface is. Read from a figure
// file ("figures/runner.json") like any settings asset, refused with file, pointer and
// expectation when a value is out of range.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/JsonRead.h"
#include "engine/core/Mesh.h"
#include "engine/math/Math.h"

namespace Engine {

// The shared skeleton: bone names and parents, in the order a figure's bone list holds them.
namespace FigureBones {
enum : int {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    ShoulderL,
    UpperArmL,
    LowerArmL,
    HandL,
    ShoulderR,
    UpperArmR,
    LowerArmR,
    HandR,
    UpperLegL,
    LowerLegL,
    FootL,
    UpperLegR,
    LowerLegR,
    FootR,
    Count
};
const char* Name(int bone);
int Parent(int bone); // -1 for the hips, which hang under the figure root
// "Hips/Spine/Chest" style path below the figure root.
std::string Path(int bone);
int Find(std::string_view name); // -1 when unknown
} // namespace FigureBones

struct FigureSpec {
    std::string name = "Figure";
    float height = 1.8f; // everything below is for a 1.8 m figure and scales with this
    // Surface grid step in metres; 0.05 gives about 2,200 triangles.
    float cellSize = 0.05f;

    // Lengths.
    float hipsHeight = 0.92f;     // hips joint above the feet
    float legSpread = 0.1f;       // hip joint to the side of the hips joint
    float upperLeg = 0.42f;       // hip to knee
    float lowerLeg = 0.40f;       // knee to ankle
    float footLength = 0.2f;      // ankle forward to the toe
    float spine = 0.15f;          // hips joint up to the waist (Spine)
    float chest = 0.22f;          // waist up to the chest joint
    float neck = 0.17f;           // chest joint up to the neck
    float neckLength = 0.08f;     // neck up to the head joint
    float shoulderWidth = 0.08f;  // chest centre to the shoulder joint, sideways
    float shoulderHeight = 0.16f; // chest joint up to the shoulder joints
    float shoulderLength = 0.12f; // shoulder joint out to the upper arm joint
    float upperArm = 0.28f;
    float lowerArm = 0.26f;
    float handLength = 0.12f;
    float armSpread = 14; // degrees out from hanging straight down

    // Thickness (radii).
    float hipsRadius = 0.16f;
    float waistRadius = 0.135f;
    float chestRadius = 0.17f;
    float depthScale = 0.72f; // front-to-back thickness of the trunk relative to its width
    float neckRadius = 0.06f;
    float headRadius = 0.13f;
    float upperArmRadius = 0.062f;
    float lowerArmRadius = 0.052f;
    float handRadius = 0.05f;
    float upperLegRadius = 0.085f;
    float lowerLegRadius = 0.066f;
    float footRadius = 0.055f;
    // How softly parts blend into each other where they meet (metres).
    float blend = 0.035f;

    // The bones to build, all of the skeleton when empty; a part of it (the right arm for a
    // first-person hand) must hang from one top bone, which sits on the figure's root.
    std::vector<std::string> bones;

    // Bones whose surface takes the skin slot; all others wear clothes.
    std::vector<std::string> skinBones = {"Neck", "Head", "Hand.L", "Hand.R"};

    Color clothesColor{0.95f, 0.35f, 0.3f, 1};
    Color skinColor{1.0f, 0.8f, 0.65f, 1};
    Color cutColor{0.85f, 0.15f, 0.2f, 1};
    Color eyeColor{0.08f, 0.08f, 0.1f, 1};
    float outline = 0.02f; // toon outline width, 0 for none

    void FromJson(JsonReader& r);

    bool Uses(int bone) const;
    // The bone the built ones hang from (Hips for a whole figure).
    int TopBone() const;
    // The path of a bone below the figure root, as built ("Shoulder.R/UpperArm.R" for an arm).
    std::string PathOf(int bone) const;

    // The mesh of this spec, built on first use and shared by every figure made from it (a
    // loaded spec is not edited afterwards).
    std::shared_ptr<Mesh> SharedMesh() const;

private:
    mutable std::shared_ptr<Mesh> _mesh;
};

} // namespace Engine
