// The humanoid figure: one welded, closed, outward-facing mesh with four weights a vertex, over the
// shared skeleton with its sockets; skinned on the GPU path (the null device counts the bones it
// would send) and baked on the CPU; figure files refused with file, pointer and expectation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Figure.h"
#include "engine/render/NullDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

namespace {
// Every directed edge once and its reverse once: closed, manifold and consistently wound.
void ExpectClosed(const Mesh& m) {
    // The key is a directed edge (from, to), counted over all submeshes together, so the seam
    // between two submeshes has to close as well. Triangle 0, 1, 2 adds (0,1), (1,2) and (2,0);
    // its neighbour over the first edge must bring (1,0).
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (auto& s : m.submeshes)
        for (size_t t = 0; t + 2 < s.size(); t += 3)
            for (int e = 0; e < 3; ++e)
                ++edges[{s[t + e], s[t + (e + 1) % 3]}];
    size_t bad = 0;
    // The count test has to come before the lookup with []: it stops the expression when the
    // reverse edge is absent, so [] never inserts a key into the map this loop is walking.
    for (auto& [e, n] : edges)
        if (n != 1 || !edges.count({e.second, e.first}) || edges[{e.second, e.first}] != 1) ++bad;
    EXPECT_EQ(bad, 0u) << "edges not shared by exactly two opposite triangles";
}
} // namespace

TEST(FigureMeshTest, OneClosedWeldedOutwardMeshWithFourWeightsAVertex) {
    FigureSpec spec;
    MeshPtr m = BuildFigureMesh(spec);
    ASSERT_EQ(m->submeshes.size(), 2u);
    EXPECT_FALSE(m->submeshes[FigureSlots::Clothes].empty());
    EXPECT_FALSE(m->submeshes[FigureSlots::Skin].empty());
    EXPECT_GT(m->triangleCount(), 1500u);
    EXPECT_LT(m->triangleCount(), 3000u);
    ExpectClosed(*m);
    ASSERT_TRUE(m->hasBoneWeights());
    ASSERT_EQ(m->bindPoses.size(), size_t(FigureBones::Count));
    Vector3 centroid(0);
    for (auto& p : m->positions)
        centroid += p;
    centroid /= float(m->positions.size());
    for (size_t v = 0; v < m->vertexCount(); ++v) {
        const BoneWeight& w = m->boneWeights[v];
        float total = w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3];
        ASSERT_NEAR(total, 1.0f, 1e-4f) << v;
        // All four indices must be below the bone count, also those whose weight is zero, since a
        // shader or a bake may look up the matrix before multiplying by the weight.
        for (int j = 0; j < 4; ++j)
            ASSERT_LT(w.index[j], FigureBones::Count);
    }
    // Faces wind with the normals, and the normals point away from the body (the head's top up).
    size_t against = 0;
    for (auto& s : m->submeshes)
        for (size_t t = 0; t < s.size(); t += 3) {
            Vector3 a = m->positions[s[t]], b = m->positions[s[t + 1]], c = m->positions[s[t + 2]];
            // The cross product is measured against the first corner's normal only. Where the
            // surface bends sharply that normal can lean away from a face that is wound correctly,
            // which is why a few misses are allowed below.
            if (glm::dot(glm::cross(b - a, c - a), m->normals[s[t]]) <= 0) ++against;
        }
    // Integer division: with 2000 triangles the limit is 20, so at most 19 may disagree.
    EXPECT_LT(against, m->triangleCount() / 100) << "triangles winding against their normals";
    size_t top = 0;
    for (size_t v = 1; v < m->vertexCount(); ++v)
        if (m->positions[v].y > m->positions[top].y) top = v;
    EXPECT_GT(m->normals[top].y, 0.9f);
    EXPECT_NEAR(m->bounds().center.x, 0.0f, 0.01f);
    EXPECT_NEAR(m->bounds().min().y, 0.0f, 0.02f); // feet on the ground
    EXPECT_NEAR(m->bounds().max().y, 1.8f, 0.06f);
    // The same spec gives the same mesh.
    MeshPtr again = BuildFigureMesh(spec);
    // Exact equality on floats is meant here: building twice from one spec has to give the same
    // bits, with no dependence on hash order, time or random state.
    EXPECT_EQ(again->positions, m->positions);
    EXPECT_EQ(again->submeshes, m->submeshes);
}

TEST(FigureMeshTest, ProportionsChangeTheShapeAndStayClosed) {
    FigureSpec tall;
    tall.height = 2.4f;
    tall.headRadius = 0.2f;
    tall.skinBones = {"Head", "Neck", "Hand.L", "Hand.R", "LowerArm.L", "LowerArm.R"};
    MeshPtr m = BuildFigureMesh(tall);
    ExpectClosed(*m);
    // The default figure's top is near 1.8, which puts the bound at about 2.34 for a figure asked
    // to be 2.4 tall.
    EXPECT_GT(m->bounds().max().y, 1.3f * BuildFigureMesh(FigureSpec{})->bounds().max().y);
    // Index counts stand in for triangle counts. Naming the lower arms, hands, neck and head as
    // skin has to give the skin slot more triangles than the default spec does.
    EXPECT_GT(m->submeshes[FigureSlots::Skin].size(), BuildFigureMesh(FigureSpec{})->submeshes[1].size());
}

TEST(FigureTest, SkeletonSocketsAndSkinnedBody) {
    TestWorld tw;
    GameObject* go = tw.Create("Runner");
    go->transform().SetPosition({3, 0, 2});
    auto* figure = go->AddComponent<Figure>();
    // Paths are looked up from the figure's own object, so this checks the parent chain of each
    // bone and not just that a bone of that name exists.
    for (int b = 0; b < FigureBones::Count; ++b)
        EXPECT_NE(go->transform().Find(FigureBones::Path(b)), nullptr) << FigureBones::Path(b);
    EXPECT_EQ(FigureBones::Path(FigureBones::UpperArmR), "Hips/Spine/Chest/Shoulder.R/UpperArm.R");
    for (const char* socket : {"Hand.R/HoldPoint", "Head/HeadPoint", "Head/Face"}) {
        std::string path = socket;
        // The text before the slash is the bone and the rest is the socket below it:
        // "Hand.R/HoldPoint" gives bone "Hand.R" and child "HoldPoint". Find returns the bone's
        // index, which Bone turns into its transform.
        std::string bone = path.substr(0, path.find('/'));
        Transform* b = figure->Bone(FigureBones::Find(bone));
        ASSERT_NE(b, nullptr) << socket;
        EXPECT_NE(b->Find(path.substr(path.find('/') + 1)), nullptr) << socket;
    }
    SkinnedMeshRenderer* body = figure->body();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->bones.size(), size_t(FigureBones::Count));
    EXPECT_EQ(body->materialCount(), 2);

    // The rest pose bakes to the mesh itself; raising the right arm moves the right hand only.
    Mesh pose;
    // The object stands at (3, 0, 2), yet the baked vertices must equal the mesh's own. That holds
    // only if the bake leaves the object's placement out.
    body->BakeMesh(pose);
    const Mesh& rest = *body->sharedMesh();
    float worst = 0;
    for (size_t i = 0; i < rest.vertexCount(); ++i)
        worst = std::max(worst, glm::length(pose.positions[i] - rest.positions[i]));
    EXPECT_LT(worst, 1e-4f);
    figure->Bone(FigureBones::UpperArmR)->SetLocalRotation(Math::Euler(0, 0, 150));
    body->BakeMesh(pose);
    Transform* hand = figure->Bone(FigureBones::HandR);
    // Baked vertices are in the body's space while the bone reports a world position, so the hand
    // is brought into the body's space before the two are compared.
    Vector3 handAt = body->transform().InverseTransformPoint(hand->position());
    size_t near = 0, leftMoved = 0;
    for (size_t i = 0; i < rest.vertexCount(); ++i) {
        const BoneWeight& w = rest.boneWeights[i];
        // Only vertices whose first influence is the right hand, with more than half the weight,
        // are counted. Vertices blended into the wrist may lag behind and would blur the result.
        if (w.index[0] == FigureBones::HandR && w.weight[0] > 0.5f)
            near += glm::length(pose.positions[i] - handAt) < 0.15f;
        // Vertices beyond x = -0.25 lie on the side away from the raised arm. One that moves would
        // show that a weight has leaked across the body.
        if (rest.positions[i].x < -0.25f && glm::length(pose.positions[i] - rest.positions[i]) > 1e-4f)
            ++leftMoved;
    }
    EXPECT_GT(near, 10u);
    EXPECT_EQ(leftMoved, 0u);
    EXPECT_GT(handAt.y, 1.5f); // the hand is up by the head now
}

TEST(FigureTest, DrawsSkinnedThroughTheDeviceWithOneMatrixPerBone) {
    TestWorld tw;
    GameObject* cam = tw.Create("Camera");
    cam->transform().SetPosition({0, 1, -4});
    cam->AddComponent<Camera>();
    tw.Create("Figure")->AddComponent<Figure>();
    auto& rs = tw.world().GetSubsystem<RenderSystem>();
    tw.Step();
    const DeviceStats& stats = rs.device().stats();
    // Clothes and skin, each with its outline.
    EXPECT_EQ(stats.skinnedDraws, 4u);
    // Each draw sends the whole set of bones again, the outline draws included, so the total is
    // draws times bones.
    EXPECT_EQ(stats.boneMatrixUploads, 4u * FigureBones::Count);
}

TEST(FigureFileTest, BadFigureFilesAreRefusedWithFilePointerAndExpectation) {
    TestWorld tw;
    TempDir dir;
    std::filesystem::create_directories(dir.File("figures"));
    tw.world().GetSubsystem<ContentCache>().SetRoot(dir.path());
    struct Case {
        const char* json;
        const char* pointer;
        const char* expected;
    };
    // Each file has one fault, and the pointer must lead to it. Array entries count from zero, so
    // "/skinBones/1" is "Tail", the second name. A misspelt key is refused under its own name and
    // not silently ignored.
    const Case cases[] = {
        {R"({"height": -2})", "/height", "a number from 0.1 to 50"},
        {R"({"skinBones": ["Head", "Tail"]})", "/skinBones/1", "a bone of the humanoid skeleton"},
        {R"({"clothesColor": "red"})", "/clothesColor", ""},
        {R"({"hieght": 1.7})", "/hieght", ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The files are named bad0 to bad3, so finding the name in the message proves that it
        // speaks of this case's file.
        std::string name = "figures/bad" + std::to_string(i++) + ".json";
        // The stream is a temporary that dies at the end of the statement, which flushes and
        // closes the file before Load opens it.
        std::ofstream(dir.File(name)) << c.json;
        ContentError error;
        auto spec = Resources::Load<FigureSpec>(tw.world(), name, &error);
        EXPECT_EQ(spec, nullptr) << c.json;
        std::string message = error.Message();
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_NE(message.find(c.pointer), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    std::ofstream(dir.File("figures/good.json"))
        << R"({"name": "Tall", "height": 2.0, "clothesColor": "#3366FF"})";
    auto good = Resources::Load<FigureSpec>(tw.world(), "figures/good.json", nullptr);
    ASSERT_NE(good, nullptr);
    EXPECT_FLOAT_EQ(good->height, 2.0f);
}

} // namespace Test
