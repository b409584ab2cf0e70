/*
 * Holds the fixed bone table, reads a figure spec from JSON and answers which bones a figure
 * builds. FromJson checks numbers against ranges and bone names against the table, so a spec read
 * without failure has a known, connected set of bones. Uses tests one bone, and TopBone and PathOf
 * build on it to treat a partial figure as rooted at its top bone. SharedMesh hands the spec to
 * BuildFigureMesh once and keeps the result.
 */
#include "engine/render/FigureSpec.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/render/FigureBuilder.h"

namespace Engine {

namespace FigureBones {
namespace {
struct BoneInfo {
    const char* name;
    int parent;
};
// Row order must match the enum, since a bone number is the index here, and a parent must come
// before its children: the skeleton and figure builders fill their arrays in one ascending pass.
constexpr BoneInfo kBones[Count] = {
    {"Hips", -1},          {"Spine", Hips},           {"Chest", Spine},          {"Neck", Chest},
    {"Head", Neck},        {"Shoulder.L", Chest},     {"UpperArm.L", ShoulderL}, {"LowerArm.L", UpperArmL},
    {"Hand.L", LowerArmL}, {"Shoulder.R", Chest},     {"UpperArm.R", ShoulderR}, {"LowerArm.R", UpperArmR},
    {"Hand.R", LowerArmR}, {"UpperLeg.L", Hips},      {"LowerLeg.L", UpperLegL}, {"Foot.L", LowerLegL},
    {"UpperLeg.R", Hips},  {"LowerLeg.R", UpperLegR}, {"Foot.R", LowerLegR},
};
} // namespace

const char* Name(int bone) { return bone >= 0 && bone < Count ? kBones[bone].name : ""; }
// Out-of-range input gives -1, as the hips do, so loops that climb the parents end without a check
// of their own.
int Parent(int bone) { return bone >= 0 && bone < Count ? kBones[bone].parent : -1; }
std::string Path(int bone) {
    std::string path = Name(bone);
    for (int p = Parent(bone); p >= 0; p = Parent(p))
        path = std::string(Name(p)) + "/" + path;
    return path;
}
int Find(std::string_view name) {
    for (int i = 0; i < Count; ++i)
        if (name == kBones[i].name) return i;
    return -1;
}
} // namespace FigureBones

namespace {
// A length or radius must be positive and of human scale for a 1.8 m figure.
void Range(JsonReader& r, std::string_view key, float& v, float lo, float hi) {
    // Only a key that is present is checked, so defaults are not. The negated test also refuses
    // NaN, which fails both comparisons.
    r.Field(key, v);
    if (r.ok() && r.Has(key) && !(v >= lo && v <= hi))
        r.Fail(key, fmt::format("a number from {} to {}, got {}", lo, hi, v));
}
} // namespace

void FigureSpec::FromJson(JsonReader& r) {
    r.Field("name", name);
    Range(r, "height", height, 0.1f, 50.0f);
    // The grid has three dimensions, so halving this step means about eight times as many field
    // samples.
    Range(r, "cellSize", cellSize, 0.012f, 0.2f);
    Range(r, "hipsHeight", hipsHeight, 0.3f, 1.6f);
    Range(r, "legSpread", legSpread, 0.02f, 0.3f);
    Range(r, "upperLeg", upperLeg, 0.1f, 0.8f);
    Range(r, "lowerLeg", lowerLeg, 0.1f, 0.8f);
    Range(r, "footLength", footLength, 0.05f, 0.5f);
    Range(r, "spine", spine, 0.02f, 0.5f);
    Range(r, "chest", chest, 0.05f, 0.6f);
    Range(r, "neck", neck, 0.05f, 0.5f);
    Range(r, "neckLength", neckLength, 0.01f, 0.3f);
    Range(r, "shoulderWidth", shoulderWidth, 0.0f, 0.4f);
    Range(r, "shoulderHeight", shoulderHeight, 0.0f, 0.5f);
    Range(r, "shoulderLength", shoulderLength, 0.02f, 0.4f);
    Range(r, "upperArm", upperArm, 0.05f, 0.7f);
    Range(r, "lowerArm", lowerArm, 0.05f, 0.7f);
    Range(r, "handLength", handLength, 0.03f, 0.3f);
    Range(r, "armSpread", armSpread, 0.0f, 90.0f);
    Range(r, "hipsRadius", hipsRadius, 0.03f, 0.5f);
    Range(r, "waistRadius", waistRadius, 0.03f, 0.5f);
    Range(r, "chestRadius", chestRadius, 0.03f, 0.5f);
    Range(r, "depthScale", depthScale, 0.3f, 1.5f);
    Range(r, "neckRadius", neckRadius, 0.02f, 0.2f);
    Range(r, "headRadius", headRadius, 0.05f, 0.4f);
    Range(r, "upperArmRadius", upperArmRadius, 0.02f, 0.2f);
    Range(r, "lowerArmRadius", lowerArmRadius, 0.02f, 0.2f);
    Range(r, "handRadius", handRadius, 0.02f, 0.2f);
    Range(r, "upperLegRadius", upperLegRadius, 0.02f, 0.25f);
    Range(r, "lowerLegRadius", lowerLegRadius, 0.02f, 0.25f);
    Range(r, "footRadius", footRadius, 0.02f, 0.2f);
    Range(r, "blend", blend, 0.0f, 0.2f);
    r.Field("skinBones", skinBones);
    if (r.ok())
        for (size_t i = 0; i < skinBones.size(); ++i)
            if (FigureBones::Find(skinBones[i]) < 0) {
                // Naming the list and then the index makes the failure point at the bad entry; the
                // loop stops at the first one.
                PointerScope list(r.context(), "skinBones");
                PointerScope item(r.context(), i);
                r.context().Fail(fmt::format("a bone of the humanoid skeleton (Hips, Spine, Chest, Neck, "
                                             "Head, Hand.L ...), got \"{}\"",
                                             skinBones[i]));
                break;
            }
    r.Field("bones", bones);
    if (r.ok() && !bones.empty()) {
        // Counts bones whose parent is not listed. Shoulder.R, UpperArm.R and Hand.R without
        // LowerArm.R give two tops, Shoulder.R and Hand.R, and are refused. A top bone listed
        // twice also counts as two.
        int tops = 0;
        for (size_t i = 0; i < bones.size(); ++i) {
            int b = FigureBones::Find(bones[i]);
            if (b < 0) {
                PointerScope list(r.context(), "bones");
                PointerScope item(r.context(), i);
                r.context().Fail(fmt::format("a bone of the humanoid skeleton, got \"{}\"", bones[i]));
                return;
            }
            int parent = FigureBones::Parent(b);
            if (parent < 0 || std::find(bones.begin(), bones.end(), FigureBones::Name(parent)) == bones.end())
                ++tops;
        }
        if (tops != 1)
            r.Fail("bones", fmt::format("bones hanging from one top bone, got {} top bones", tops));
    }
    r.Field("clothesColor", clothesColor);
    r.Field("skinColor", skinColor);
    r.Field("cutColor", cutColor);
    r.Field("eyeColor", eyeColor);
    Range(r, "outline", outline, 0.0f, 0.2f);
}

bool FigureSpec::Uses(int bone) const {
    // Rejecting -1 matters to callers such as TopBone and BuildFigure, which pass the parent of
    // the hips unchecked.
    if (bone < 0 || bone >= FigureBones::Count) return false;
    return bones.empty() || std::find(bones.begin(), bones.end(), FigureBones::Name(bone)) != bones.end();
}

// A whole figure gives Hips, as its parent of -1 is never used; the last return serves a list
// without a known bone.
int FigureSpec::TopBone() const {
    for (int b = 0; b < FigureBones::Count; ++b)
        if (Uses(b) && !Uses(FigureBones::Parent(b))) return b;
    return FigureBones::Hips;
}

std::string FigureSpec::PathOf(int bone) const {
    if (!Uses(bone)) return {};
    std::string path = FigureBones::Name(bone);
    for (int p = FigureBones::Parent(bone); Uses(p); p = FigureBones::Parent(p))
        path = std::string(FigureBones::Name(p)) + "/" + path;
    return path;
}

std::shared_ptr<Mesh> FigureSpec::SharedMesh() const {
    // Later changes to the spec do not reach a mesh already kept, and a copied spec carries the
    // same pointer, so set the proportions before the first call.
    if (!_mesh) _mesh = BuildFigureMesh(*this);
    return _mesh;
}

} // namespace Engine
