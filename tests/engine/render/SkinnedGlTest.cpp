// Skinning on the GPU puts a posed figure exactly where baking the same pose on the CPU does, and
// the skinned vertex stage also compiles as GLSL ES 3.00.
#include <epoxy/gl.h>

#include "GlFixture.h"
#include "engine/render/Figure.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlShaders.h"

namespace Test {
using namespace Engine;

// Draws one posed figure twice from the same camera, first through its SkinnedMeshRenderer and
// then as an ordinary mesh baked from that pose. The skinnedDraws counts, 2 and then 0, prove that
// the two images really took different paths.
TEST_F(GlTest, GpuSkinnedFigureCoversWhatItsCpuBakedPoseCovers) {
    AddCamera({0, 1, -3.2f}, 60);
    GameObject* go = tw().Create("Figure");
    go->transform().SetRotation(Math::Euler(0, 180, 0));
    auto* figure = go->AddComponent<Figure>();
    SkinnedMeshRenderer* body = figure->body();
    // Flat white leaves only the silhouette to compare, so lighting and normals cannot add
    // differences.
    body->SetSharedMaterials({Unlit(Color::White()), Unlit(Color::White())});
    figure->Bone(FigureBones::UpperArmR)->SetLocalRotation(Math::Euler(0, 0, 120));
    figure->Bone(FigureBones::UpperLegL)->SetLocalRotation(Math::Euler(-60, 0, 0));
    figure->Bone(FigureBones::Spine)->SetLocalRotation(Math::Euler(0, 0, 20));
    for (Transform* face : {figure->Bone(FigureBones::Head)->Find("Face")})
        face->gameObject().SetActive(false);
    Image gpu = Frame();
    EXPECT_EQ(renderer().device().stats().skinnedDraws, 2u);

    auto baked = std::make_shared<Mesh>();
    body->BakeMesh(*baked);
    // Must come before the second frame: a body still drawn would cover the baked copy and hide a
    // mismatch.
    body->forceHidden = true;
    // Sharing the body's object gives the baked mesh the same transform.
    auto* cpu = body->gameObject().AddComponent<MeshRenderer>(baked, Unlit(Color::White()));
    cpu->SetSharedMaterials({Unlit(Color::White()), Unlit(Color::White())});
    Image reference = Frame();
    EXPECT_EQ(renderer().device().stats().skinnedDraws, 0u);
    size_t lit = 0;
    // Four bytes a pixel, so this reads red alone; without the count, two empty images would
    // match.
    for (size_t i = 0; i < reference.rgba.size(); i += 4)
        lit += reference.rgba[i] > 128;
    EXPECT_GT(lit, 500u); // the figure is really in view
    EXPECT_TRUE(ImagesMatch(gpu, reference, 8, 12, "skinned_vs_baked"));
}

// Compiles only, without linking or drawing. A desktop context need not accept ES 3.00 source
// unless it has the extension, hence the skip.
TEST_F(GlTest, SkinnedVertexStageCompilesAsGlslEs300) {
    auto* gl = dynamic_cast<Gl::GlDevice*>(&device());
    ASSERT_NE(gl, nullptr);
    if (!gl->isES() && !epoxy_has_gl_extension("GL_ARB_ES3_compatibility"))
        GTEST_SKIP() << "no ES 3 shaders on this context";
    const Gl::ShaderSource* toon = Gl::FindShaderSource("Toon");
    ASSERT_NE(toon, nullptr);
    std::string source = Gl::WithVersion(Gl::SkinnedVertexFor(*toon), true, false);
    const char* text = source.c_str();
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // Zeroed so that the failure message is an empty string if the driver writes no log.
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    EXPECT_TRUE(ok) << log;
}

} // namespace Test
