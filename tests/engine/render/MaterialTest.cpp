// Shared and instanced materials and per-renderer property blocks, without a GPU.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullDevice.h"
#include "engine/render/RenderSystem.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

TEST(MaterialTest, ShadersDeclareTheirPropertiesWithDefaults) {
    auto toon = Material::Create("Toon");
    for (const char* p : {"_Color", "_MainTex", "_HColor", "_SColor", "_OutlineColor", "_Outline"})
        EXPECT_TRUE(toon->HasProperty(p)) << p;
    EXPECT_EQ(toon->GetColor("_SColor"), Color(0.5f, 0.5f, 0.5f, 1));
    auto sky = Material::Create("Skybox");
    EXPECT_TRUE(sky->HasProperty("_SkyColor1"));
    EXPECT_TRUE(sky->HasProperty("_Color2"));
    // "_HColor" is declared by Toon but not by Unlit, so HasProperty has to answer from the
    // material's own shader and not from one list common to them all.
    EXPECT_FALSE(Material::Create("Unlit")->HasProperty("_HColor"));
    for (const char* pass : {"Screen/BrightnessSaturationContrast", "Screen/Depth", "Screen/Greyscale"})
        EXPECT_TRUE(FindShader(pass)) << pass;
}

TEST(MaterialTest, UnknownShaderWarnsAndDeclaresNothing) {
    TestWorld tw;
    // An unknown shader name still yields a material object that can be called; the mistake shows
    // up as a logged warning and an empty set of properties.
    auto m = Material::Create("Nope", "Odd");
    EXPECT_FALSE(m->HasProperty("_Color"));
    EXPECT_TRUE(Log::Contains("no shader named \"Nope\"", LogLevel::Warning));
}

TEST(MaterialTest, ClearingMainTextureKeepsTheProperty) {
    auto m = Material::Create("Toon");
    m->SetMainTexture(Texture::Solid(Color::Red()));
    ASSERT_TRUE(m->mainTexture());
    // Setting null drops the texture but not the declaration, which comes from the shader. The
    // assertion before it makes sure there was a texture to drop.
    m->SetTexture("_MainTex", nullptr);
    EXPECT_FALSE(m->mainTexture());
    EXPECT_TRUE(m->HasProperty("_MainTex"));
}

TEST(MaterialTest, RendererMaterialIsItsOwnCopyAndSharedStaysShared) {
    TestWorld tw;
    auto shared = Material::Create("Toon", "Skin");
    auto mesh = MeshBuilder::Box();
    auto* a = tw.Create("A")->AddComponent<MeshRenderer>(mesh, shared);
    auto* b = tw.Create("B")->AddComponent<MeshRenderer>(mesh, shared);
    // The first call to material() copies the shared material and puts the copy in this renderer's
    // slot, so the red goes to the copy. From then on a's sharedMaterial() returns that copy too,
    // while b still points at the asset.
    a->material()->SetMainColor(Color::Red());
    EXPECT_EQ(shared->color(), Color::White());
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_NE(a->sharedMaterial(), shared);
    EXPECT_TRUE(a->sharedMaterial()->isInstance());
    // A new copy per call would lose whatever was set through the call before.
    EXPECT_EQ(a->material(), a->material()); // made once
    // Changing the shared asset reaches every renderer still sharing it.
    shared->SetMainColor(Color::Blue());
    EXPECT_EQ(b->sharedMaterial()->color(), Color::Blue());
}

TEST(MaterialTest, InstantiatedRendererMakesItsOwnCopyOnFirstUse) {
    TestWorld tw;
    auto shared = Material::Create("Toon");
    GameObject* go = tw.Create("Original");
    auto* r = go->AddComponent<MeshRenderer>(MeshBuilder::Box(), shared);
    // The copy is made before cloning, so the clone starts from a renderer that already holds an
    // instance and not the shared asset.
    MaterialPtr own = r->material();
    GameObject* clone = tw.world().Instantiate(*go);
    auto* rc = clone->GetComponent<MeshRenderer>();
    rc->material()->SetMainColor(Color::Green());
    // The clone may not take the original's instance for its own: if it did, its green would show
    // up here.
    EXPECT_EQ(own->color(), Color::White());
}

TEST(PropertyBlockTest, SlotBlockReadsBackAndOverridesTheWideBlock) {
    TestWorld tw;
    auto* r = tw.Create("R")->AddComponent<MeshRenderer>(
        MeshBuilder::Box(), std::vector<MaterialPtr>{Material::Create("Toon"), Material::Create("Toon")});
    PropertyBlock wide;
    wide.SetColor("_Color", Color::Red());
    r->SetPropertyBlock(wide);
    PropertyBlock slot;
    r->GetPropertyBlock(slot, 1);
    // Slot blocks are kept apart from the wide one. Slot 1 reads empty although a wide block with
    // "_Color" is set, so reading a slot does not fall back on the wide block.
    EXPECT_TRUE(slot.isEmpty());
    slot.SetColor("_HColor", Color::Green());
    r->SetPropertyBlock(slot, 1);
    PropertyBlock read;
    r->GetPropertyBlock(read, 1);
    EXPECT_EQ(read.GetColor("_HColor"), Color::Green());
    r->GetPropertyBlock(read, 0);
    // Writing slot 1 leaves slot 0 empty, and the wide block's red does not appear in it either.
    EXPECT_TRUE(read.isEmpty());
    EXPECT_TRUE(r->HasPropertyBlock());
}

TEST(RenderSystemTest, NullDeviceCountsWhatWouldBeDrawn) {
    TestWorld tw;
    auto& rs = tw.world().GetSubsystem<RenderSystem>();
    EXPECT_TRUE(rs.device().isNull());
    tw.CreateWith<Camera>("Camera");
    auto mesh = std::make_shared<Mesh>();
    // The last argument is the submesh: one box goes to submesh 0 and one, a unit to the right, to
    // submesh 1, so each needs a material slot of its own.
    MeshBuilder::Append(*mesh, *MeshBuilder::Box(), Matrix4(1), 0);
    MeshBuilder::Append(*mesh, *MeshBuilder::Box(), glm::translate(Matrix4(1), Vector3(1, 0, 0)), 1);
    auto toon = Material::Create("Toon");
    toon->SetFloat("_Outline", 0.02f);
    GameObject* go = tw.Create("Two slots");
    go->transform().SetPosition({0, 0, 5});
    go->AddComponent<MeshRenderer>(mesh, std::vector<MaterialPtr>{toon, Material::Create("Unlit")});
    GameObject* one = tw.Create("Missing slot");
    one->transform().SetPosition({0, 0, 5});
    one->AddComponent<MeshRenderer>(mesh, toon); // second sub-mesh has no material: not drawn
    GameObject* behind = tw.Create("Behind");
    behind->transform().SetPosition({0, 0, -5});
    behind->AddComponent<MeshRenderer>(mesh, toon);
    tw.Step();
    // Two slots, then one slot (outlines are one pass, not draws); the box behind the camera is skipped.
    EXPECT_EQ(rs.device().stats().meshDraws, 3u);
    go->SetActive(false);
    tw.Step();
    // The count belongs to the last frame alone: with the two-slot object off, one draw remains. A
    // running total would have reached 4.
    EXPECT_EQ(rs.device().stats().meshDraws, 1u);
}

} // namespace Test
