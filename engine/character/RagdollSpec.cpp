/*
 * Reads a ragdoll description from JSON and checks it, and builds the default humanoid one in
 * code. RagdollSpec reads the list of bones, each entry through RagdollBone, then checks what one
 * entry can't see alone, such as two bodies on one bone. Failures are reported through the reader,
 * and the later checks first ask whether it is still ok, so they don't run on values that failed
 * to read.
 */
#include "engine/character/RagdollSpec.h"

#include <fmt/format.h>

#include "engine/render/FigureSpec.h"

namespace Engine {

namespace {
// An absent key passes, so callers that need the bone must test for it themselves. After an
// earlier failure this returns false without adding another.
bool KnownBone(JsonReader& r, std::string_view key, const std::string& name) {
    if (!r.ok() || !r.Has(key) || FigureBones::Find(name) >= 0) return r.ok();
    return r.Fail(
        key, fmt::format("a bone of the humanoid skeleton (Hips, Spine, Chest, Neck, Head, UpperArm.L ...), "
                         "got \"{}\"",
                         name));
}
// Zero is accepted as well as `hi`.
void Positive(JsonReader& r, std::string_view key, float& v, float hi) {
    r.Field(key, v);
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (r.ok() && r.Has(key) && !(v >= 0 && v <= hi))
        r.Fail(key, fmt::format("a number from 0 to {}, got {}", hi, v));
}
} // namespace

void RagdollBone::FromJson(JsonReader& r) {
    r.Field("bone", bone);
    if (!r.Has("bone")) r.Fail("bone", "the bone this body is for");
    KnownBone(r, "bone", bone);
    r.Field("shape", shape);
    Positive(r, "radius", radius, 1);
    Positive(r, "height", height, 3);
    r.Field("size", size).Field("center", center);
    Positive(r, "mass", mass, 1000);
    r.Field("lowTwist", lowTwist).Field("highTwist", highTwist);
    Positive(r, "swing1", swing1, 180);
    Positive(r, "swing2", swing2, 180);
    r.Field("axis", axis).Field("swingAxis", swingAxis);
    // Equal limits are allowed and lock the twist. The defaults take part: a file giving only
    // lowTwist 30 is compared with the default highTwist of 20 and fails.
    if (r.ok() && lowTwist > highTwist)
        r.Fail("lowTwist", fmt::format("at most highTwist ({}), got {}", highTwist, lowTwist));
}

void RagdollSpec::FromJson(JsonReader& r) {
    r.Field("bones", bones);
    if (r.ok() && bones.empty()) r.Fail("bones", "at least one body");
    r.Field("headBone", headBone);
    if (!headBone.empty()) KnownBone(r, "headBone", headBone); // empty: no head volume
    Positive(r, "headVolumeRadius", headVolumeRadius, 1);
    r.Field("headVolumeCenter", headVolumeCenter);
    r.Field("layer", layer);
    if (r.ok() && (layer < 0 || layer > 31))
        r.Fail("layer", fmt::format("a layer from 0 to 31, got {}", layer));
    r.Field("tag", tag);
    Positive(r, "drag", drag, 100);
    Positive(r, "angularDrag", angularDrag, 100);
    r.Field("triggersWhileAnimated", triggersWhileAnimated);
    if (!r.ok()) return;
    // Each bone is compared with those before it, so the later entry gets the blame: for Hips,
    // Chest, Hips the failure points at item 2 and names 0 as the first.
    for (size_t i = 0; i < bones.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (bones[i].bone == bones[j].bone) {
                PointerScope list(r.context(), "bones");
                PointerScope item(r.context(), i);
                r.context().Fail(
                    fmt::format("one body per bone, got \"{}\" again (first at {})", bones[i].bone, j));
                return;
            }
}

// Masses add up to 58.6: 28 for hips, chest and head, and 15.3 for the limbs of each side.
RagdollSpec RagdollSpec::Humanoid() {
    RagdollSpec s;
    auto bone = [&](const char* name, RagdollShape shape, float radius, float mass, float low, float high,
                    float s1, float s2) {
        RagdollBone b;
        b.bone = name;
        b.shape = shape;
        b.radius = radius;
        b.mass = mass;
        b.lowTwist = low;
        b.highTwist = high;
        b.swing1 = s1;
        b.swing2 = s2;
        s.bones.push_back(b);
        // This pointer lasts only until the next push_back, which may move the vector's storage.
        // Finish setting up one bone before adding another.
        return &s.bones.back();
    };
    // The other bones hang below the hips, so there is no parent joint for these zero limits to
    // act on.
    RagdollBone* hips = bone("Hips", RagdollShape::Box, 0, 12, 0, 0, 0, 0);
    hips->size = {0.32f, 0.26f, 0.22f};
    hips->center = {0, 0.02f, 0};
    RagdollBone* chest = bone("Chest", RagdollShape::Box, 0, 12, -15, 15, 25, 20);
    chest->size = {0.36f, 0.3f, 0.24f};
    chest->center = {0, 0.1f, 0};
    RagdollBone* head = bone("Head", RagdollShape::Capsule, 0.12f, 4, -40, 40, 35, 35);
    head->height = 0.3f;
    head->center = {0, 0.12f, 0.01f};
    for (const char* side : {".L", ".R"}) {
        auto n = [&](const char* base) { return std::string(base) + side; };
        // The temporary string lives until the end of the statement, by when the name has been
        // copied into the bone. Limbs keep height 0, so each capsule takes its length from the
        // bone.
        bone(n("UpperArm").c_str(), RagdollShape::Capsule, 0.06f, 2.5f, -60, 60, 80, 60);
        bone(n("LowerArm").c_str(), RagdollShape::Capsule, 0.05f, 1.8f, -30, 30, 80, 10);
        bone(n("UpperLeg").c_str(), RagdollShape::Capsule, 0.08f, 7, -20, 20, 60, 30);
        bone(n("LowerLeg").c_str(), RagdollShape::Capsule, 0.065f, 4, -10, 10, 80, 5);
    }
    return s;
}

} // namespace Engine
