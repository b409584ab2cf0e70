// Static batching: the props under a StaticBatchRoot are drawn merged, one call per material and
// cell, and the picture stays what it was.
#include "GlFixture.h"

#include "engine/render/Light.h"
#include "engine/render/StaticBatchRoot.h"

namespace Test {
using namespace Engine;

namespace {
// Something that could move its object every frame: its branch must not be merged.
class Spinner : public Component {
    DR_COMPONENT(Spinner)
};
} // namespace

TEST_F(GlTest, StaticPropsDrawMergedPerMaterialAndLookTheSame) {
    AddCamera({4.5f, 3, -9})->transform().LookAt({4.5f, 0, 4});
    tw().Create("Sun")->AddComponent<Light>()->transform().SetRotation(Math::Euler(50, -30, 0));
    MaterialPtr mats[2] = {OutlinedToon({0.9f, 0.4f, 0.3f, 1}), OutlinedToon({0.3f, 0.6f, 0.9f, 1})};
    MeshPtr meshes[2] = {MeshBuilder::Box({1, 1, 1}), MeshBuilder::Sphere(0.6f, 12, 8)};
    GameObject* props = tw().Create("Props");
    props->transform().SetPosition({4.5f, 0, 1}); // inside one ground cell
    for (int i = 0; i < 24; ++i) {
        GameObject* p = tw().world().CreateGameObject("Prop", &props->transform());
        p->transform().SetLocalPosition({(i % 6 - 2.5f) * 1.3f, (i % 3) * 0.4f - 1, (i / 6) * 2.0f});
        p->transform().SetLocalRotation(Math::Euler(0, i * 17.0f, i * 5.0f));
        // One mirrored and one squashed prop: faces stay outward, normals stay true.
        p->transform().SetLocalScale(i == 7   ? Vector3(-1, 1, 1)
                                     : i == 9 ? Vector3(1.5f, 0.5f, 1)
                                              : Vector3(1));
        p->AddComponent<MeshRenderer>(meshes[i % 2], mats[(i / 2) % 2]);
    }
    // Kept apart: a prop with its own colour block, and a moving branch with a child.
    GameObject* tinted = tw().world().CreateGameObject("Tinted", &props->transform());
    tinted->transform().SetLocalPosition({-3, 1.5f, 3});
    PropertyBlock block;
    block.SetColor("_Color", {0.2f, 0.9f, 0.2f, 1});
    tinted->AddComponent<MeshRenderer>(meshes[0], mats[0])->SetPropertyBlock(block);
    GameObject* spinning = tw().world().CreateGameObject("Spinning", &props->transform());
    spinning->transform().SetLocalPosition({3, 1.5f, 3});
    spinning->AddComponent<Spinner>();
    spinning->AddComponent<MeshRenderer>(meshes[1], mats[1]);
    GameObject* rider = tw().world().CreateGameObject("Rider", &spinning->transform());
    rider->transform().SetLocalPosition({0, 1, 0});
    rider->AddComponent<MeshRenderer>(meshes[0], mats[1]);

    const Image apart = Frame();
    const size_t apartDraws = device().stats().meshDraws;
    ASSERT_GE(apartDraws, 20u);

    auto* root = props->AddComponent<StaticBatchRoot>();
    const Image merged = Frame();
    EXPECT_TRUE(root->merged());
    EXPECT_EQ(root->mergedCount(), 24);
    EXPECT_EQ(root->batches().size(), 2u) << "one per material: the props fit in one cell";
    EXPECT_EQ(device().stats().meshDraws, 2u + 3u) << "the batches and the three props kept apart";
    EXPECT_TRUE(ImagesMatch(merged, apart, 3, kWidth * kHeight / 200, "static_batch"));

    // The root's promise holds after the merge too: nothing is merged twice.
    const Image again = Frame();
    EXPECT_EQ(root->batches().size(), 2u);
    EXPECT_TRUE(ImagesMatch(again, merged, 0, 0, "static_batch_again"));
}

} // namespace Test
