// Small meshes drawn one after the other under the same program and properties share one draw
// call, moved to world space on the CPU; the picture is the one they draw one by one, also after
// one of them moves or its mesh changes.
#include "GlFixture.h"

#include "engine/render/Light.h"

namespace Test {
using namespace Engine;

TEST_F(GlTest, SmallMeshesAlikeShareADrawCallAndLookAsDrawnOneByOne) {
    AddCamera({0, 3, -8})->transform().LookAt({0, 0, 3});
    tw().Create("Sun")->AddComponent<Light>()->transform().SetRotation(Math::Euler(50, -30, 0));
    auto& s = renderer().settings();
    s.fog = true;
    s.fogColor = {0.7f, 0.8f, 0.9f, 1};
    s.fogStartDistance = 6;
    s.fogEndDistance = 20;
    MaterialPtr mats[2] = {OutlinedToon({0.9f, 0.4f, 0.3f, 1}), OutlinedToon({0.3f, 0.6f, 0.9f, 1})};
    MeshPtr box = MeshBuilder::Box({1, 1, 1});
    MeshPtr meshes[2] = {box, MeshBuilder::Sphere(0.6f, 12, 8)};
    std::vector<MeshRenderer*> props;
    for (int i = 0; i < 16; ++i) {
        GameObject* p = tw().Create("Prop");
        p->transform().SetPosition({(i % 4 - 1.5f) * 1.6f, (i % 3) * 0.4f - 1, (i / 4) * 2.5f});
        p->transform().SetRotation(Math::Euler(0, i * 17.0f, i * 5.0f));
        // A mirrored one turns its triangles' winding: it keeps its own call.
        p->transform().SetLocalScale(i == 5   ? Vector3(-1, 1, 1)
                                     : i == 6 ? Vector3(1.5f, 0.5f, 1)
                                              : Vector3(1));
        props.push_back(p->AddComponent<MeshRenderer>(meshes[i % 2], mats[i < 8 ? 0 : 1]));
    }
    // Its own colour: its own call, between the others of its material.
    PropertyBlock green;
    green.SetColor("_Color", {0.2f, 0.9f, 0.2f, 1});
    props[3]->SetPropertyBlock(green);

    auto& gl = s_window->device();
    // One by one: a block of its own on every prop (the same colour as its material) keeps each
    // in its own call.
    auto apart = [&] {
        for (size_t i = 0; i < props.size(); ++i) {
            if (i == 3) continue;
            PropertyBlock same;
            same.SetColor("_Color", mats[i < 8 ? 0 : 1]->GetColor("_Color"));
            props[i]->SetPropertyBlock(same);
        }
        Image img = Frame();
        EXPECT_EQ(gl.meshDrawCalls(), device().stats().meshDraws);
        for (size_t i = 0; i < props.size(); ++i)
            if (i != 3) props[i]->SetPropertyBlock(PropertyBlock{});
        return img;
    };
    auto together = [&](const char* name) {
        const Image one = apart();
        const Image merged = Frame();
        EXPECT_EQ(device().stats().meshDraws, 16u);
        // Material 0 in four (two runs, split by the green prop and the mirrored one), material 1 in one.
        EXPECT_EQ(gl.meshDrawCalls(), 5u) << name;
        EXPECT_TRUE(ImagesMatch(merged, one, 2, 4, name));
        // Drawn again unchanged from what the frame before kept.
        EXPECT_TRUE(ImagesMatch(Frame(), merged, 0, 0, std::string(name) + "_again"));
    };
    together("draw_batch");

    // Sideways and turned in place: the order of the draws stays, only their matrices change.
    props[9]->transform().SetPosition(props[9]->transform().position() + Vector3(0.7f, 0, 0));
    props[12]->transform().SetRotation(Math::Euler(40, 10, 0));
    together("draw_batch_moved");

    for (auto& p : box->positions)
        p *= 1.3f;
    box->MarkChanged();
    together("draw_batch_mesh_changed");
}

} // namespace Test
