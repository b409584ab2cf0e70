// Every primitive is a well-formed mesh whose faces point outwards, clockwise from outside.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/CharacterBuilder.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

struct PrimitiveCase {
    const char* name;
    // A function and not a finished mesh, so building happens inside the test, where a failure is
    // reported under the case's name, and not while the cases are being registered.
    std::function<MeshPtr()> make;
    bool closedConvexAboutOrigin; // face normals point away from the centre
};
// GoogleTest finds this by argument-dependent lookup and prints the name; without it, it would
// dump the struct's bytes.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, WellFormedAndOutwardFacing) {
    MeshPtr m = GetParam().make();
    ASSERT_TRUE(m);
    ASSERT_GT(m->triangleCount(), 0u);
    ASSERT_TRUE(m->hasNormals());
    ASSERT_TRUE(m->hasUVs());
    ASSERT_EQ(m->submeshes.size(), 1u);
    const auto& idx = m->submeshes[0];
    ASSERT_EQ(idx.size() % 3, 0u);
    // The assertion ends the test at a bad index, before the loop below uses the indices to read
    // positions and normals.
    for (uint32_t i : idx)
        ASSERT_LT(i, m->vertexCount());
    for (size_t t = 0; t < idx.size(); t += 3) {
        Vector3 a = m->positions[idx[t]], b = m->positions[idx[t + 1]], c = m->positions[idx[t + 2]];
        // The length of this cross product is twice the triangle's area, so zero means that two
        // corners coincide or all three lie on a line.
        Vector3 face = glm::cross(b - a, c - a);
        ASSERT_GT(glm::length(face), 0) << "degenerate triangle " << t / 3;
        // The sum of the three vertex normals is compared, so on a smooth surface the face is held
        // to their common direction and not to one tilted corner.
        Vector3 n = m->normals[idx[t]] + m->normals[idx[t + 1]] + m->normals[idx[t + 2]];
        EXPECT_GT(glm::dot(face, n), 0) << "triangle " << t / 3 << " winds against its normals";
        if (GetParam().closedConvexAboutOrigin) {
            // For a convex shape around the origin, the way from the origin to a face's middle
            // leads outwards, so an outward normal has a positive dot product with it.
            EXPECT_GT(glm::dot(face, (a + b + c) / 3.0f), 0) << "triangle " << t / 3 << " faces inwards";
        }
    }
}

// The torus is left out of the centre check because the inner side of its ring rightly faces the
// centre, and the plane because it encloses nothing. The last case asks for zero segments and must
// still come out as a whole, closed sphere. Case names become part of the test names, so they may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Builders, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"Box",
                                    [] {
                                        return MeshBuilder::Box({1, 2, 3});
                                    },
                                    true},
                      PrimitiveCase{"Sphere", [] { return MeshBuilder::Sphere(0.5f, 12, 8); }, true},
                      PrimitiveCase{"Capsule", [] { return MeshBuilder::Capsule(0.3f, 2, 10, 3); }, true},
                      PrimitiveCase{"Cylinder", [] { return MeshBuilder::Cylinder(0.5f, 1, 9); }, true},
                      PrimitiveCase{"Torus", [] { return MeshBuilder::Torus(0.5f, 0.1f, 16, 8); }, false},
                      PrimitiveCase{"Plane", [] { return MeshBuilder::Plane(4, 2, 3, 2); }, false},
                      PrimitiveCase{"TinySegmentCountsAreClamped",
                                    [] { return MeshBuilder::Sphere(1, 0, 0); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshBuilderTest, AppendKeepsFacesOutwardUnderAMirror) {
    Mesh m;
    // Scaling x by -1 mirrors the box, which turns each triangle's winding round. Append has to
    // swap the order back, or the faces would point inwards.
    MeshBuilder::Append(m, *MeshBuilder::Box(Vector3(1)), Math::TRS({2, 0, 0}, Math::Identity, {-1, 1, 1}),
                        1);
    ASSERT_EQ(m.submeshes.size(), 2u);
    // Appending to submesh 1 of an empty mesh has to create submesh 0 too, and leave it empty.
    EXPECT_TRUE(m.submeshes[0].empty());
    const auto& idx = m.submeshes[1];
    for (size_t t = 0; t < idx.size(); t += 3) {
        Vector3 a = m.positions[idx[t]], b = m.positions[idx[t + 1]], c = m.positions[idx[t + 2]];
        // Outwards is measured from the box's own centre, which the transform moved to (2, 0, 0),
        // and not from the origin.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - Vector3(2, 0, 0)), 0);
    }
}

TEST(CharacterBuilderTest, JointedHumanoidOfSeparateParts) {
    TestWorld tw;
    CharacterParts c = BuildCharacter(tw.world());
    ASSERT_TRUE(c.root && c.hips && c.spine && c.chest && c.head);
    // The two sides of the body are entries 0 and 1 of each limb array.
    for (int s = 0; s < 2; ++s) {
        for (GameObject* part :
             {c.upperArm[s], c.lowerArm[s], c.hand[s], c.upperLeg[s], c.lowerLeg[s], c.foot[s]}) {
            ASSERT_TRUE(part);
            auto* r = part->GetComponent<MeshRenderer>();
            ASSERT_TRUE(r && r->GetMesh());
            // Each submesh needs its own material, since a submesh without one is not drawn.
            EXPECT_EQ(r->GetMesh()->submeshes.size(), size_t(r->materialCount()));
        }
    }
    EXPECT_EQ(c.head->GetComponent<MeshRenderer>()->materialCount(), 2); // skin and eyes
    EXPECT_GT(c.triangleCount, 1500u);
    EXPECT_LT(c.triangleCount, 2600u);
    // Feet on the ground, head near the top of a 1.8 m figure.
    float top = c.head->GetComponent<MeshRenderer>()->bounds().max().y;
    EXPECT_NEAR(top, 1.8f, 0.15f);
    EXPECT_NEAR(c.foot[0]->GetComponent<MeshRenderer>()->bounds().min().y, 0, 0.1f);
    // Turning the shoulder swings everything below it.
    Vector3 handBefore = c.hand[0]->transform().position();
    c.upperArm[0]->transform().SetLocalEulerAngles({90, 0, 0});
    // Only the upper arm's local rotation was set; the hand's world position changes through its
    // chain of parents, so a hand that was not parented below the arm would stay put.
    EXPECT_GT(glm::length(c.hand[0]->transform().position() - handBefore), 0.3f);
}

} // namespace Test

namespace Test {
using namespace Engine;

TEST(SkinnedMeshRendererTest, VerticesFollowTheirBonesAndBakeInRendererSpace) {
    TestWorld tw;
    // Three vertices: one on a root bone, one on a child bone a unit up, one shared half and half.
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}};
    mesh->boneWeights.resize(3);
    // The first two vertices set only their indices and rely on a fresh BoneWeight giving its
    // first slot the full weight.
    mesh->boneWeights[0].index = {0, 0, 0, 0};
    mesh->boneWeights[1].index = {1, 0, 0, 0};
    mesh->boneWeights[2].index = {1, 0, 0, 0};
    mesh->boneWeights[2].weight = {0.5f, 0.5f, 0, 0};
    mesh->boneWeights[2].index = {0, 1, 0, 0};
    mesh->submeshes = {{0, 1, 2}};
    GameObject* body = tw.Create("Body");
    // The body stands off the origin so that world space and renderer space differ: a bake into
    // world space would be off by 5 in x.
    body->transform().SetPosition({5, 0, 0});
    GameObject* root = tw.Create("Root", &body->transform());
    GameObject* arm = tw.Create("Arm", &root->transform());
    arm->transform().SetLocalPosition({0, 1, 0});
    // Mesh space is the body's: a bind pose takes it into the bone's space.
    const Matrix4 meshToWorld = body->transform().localToWorldMatrix();
    // Entry i belongs to bones[i] and to index i in the weights, so the three must keep one order.
    // For the arm, whose joint is at (5, 1, 0) in the world, mesh point (0, 2, 0) becomes (0, 1,
    // 0), one unit above the joint.
    mesh->bindPoses = {root->transform().worldToLocalMatrix() * meshToWorld,
                       arm->transform().worldToLocalMatrix() * meshToWorld};
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    skin->bones = {root->GetComponent<Transform>(), arm->GetComponent<Transform>()};

    Mesh pose;
    skin->BakeMesh(pose);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LT(glm::length(pose.positions[i] - mesh->positions[i]), 1e-5f) << i;
    // Bend the arm 90 degrees about Z at its joint (0, 1, 0): (0, 2, 0) swings to (-1, 1, 0).
    arm->transform().SetLocalEulerAngles({0, 0, 90});
    skin->BakeMesh(pose);
    EXPECT_LT(glm::length(pose.positions[0] - Vector3(0, 0, 0)), 1e-5f);
    EXPECT_LT(glm::length(pose.positions[1] - Vector3(-1, 1, 0)), 1e-4f);
    // Half on each bone: half way between where each bone alone would put it.
    Vector3 onRoot(1, 2, 0), onArm(-1, 2, 0);
    // In the arm's space the vertex is (1, 1, 0); the turn makes it (-1, 1, 0) and the joint adds
    // (0, 1, 0), giving (-1, 2, 0). The middle between that and (1, 2, 0) is (0, 2, 0).
    EXPECT_LT(glm::length(pose.positions[2] - (onRoot + onArm) * 0.5f), 1e-4f);
    // A destroyed bone leaves its vertices to the others instead of crashing.
    tw.world().DestroyImmediate(arm);
    skin->BakeMesh(pose);
    // The root holds only half the weight, so what is left has to be scaled back up to 1. Without
    // that the vertex would land at (0.5, 1, 0), halfway to the origin.
    EXPECT_LT(glm::length(pose.positions[2] - onRoot), 1e-4f);
}

} // namespace Test
