// What the GL renderer actually puts on screen, read back through the offscreen driver.
#include "GlFixture.h"

#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ScreenPass.h"
#include "engine/render/SpriteRenderer.h"

namespace Test {
using namespace Engine;

namespace {
constexpr float kOneStep = 1.5f / 255.0f; // a unit of rounding plus a little
}

TEST_F(GlTest, SkyIsAGradientFromHorizonColourToSkyColourAtTheTop) {
    Camera* cam = AddCamera({0, 1, 0}, 60);
    cam->clearFlags = CameraClearFlags::Skybox;
    auto sky = Material::Create("Skybox");
    sky->SetColor("_SkyColor1", {0, 0, 1, 1});
    sky->SetColor("_Color2", {1, 1, 1, 1});
    sky->SetFloat("_Exponent", 1);
    renderer().settings().skybox = sky;

    Image img = Frame();
    Color top = img.AtScreen(kWidth / 2, kHeight - 1), middle = img.AtScreen(kWidth / 2, kHeight / 2),
          bottom = img.AtScreen(kWidth / 2, 0);
    // Looking level with a 60 degree view, the top edge looks 30 degrees up: sin 30 = half way.
    EXPECT_LT(ColorDistance(top, {0.5f, 0.5f, 1, 1}), 0.02f) << top.r << " " << top.g << " " << top.b;
    EXPECT_LT(ColorDistance(middle, {1, 1, 1, 1}), 0.02f);
    EXPECT_LT(ColorDistance(bottom, {1, 1, 1, 1}), kOneStep);      // below the horizon stays horizon
    EXPECT_LT(top.r, img.AtScreen(kWidth / 2, kHeight * 3 / 4).r); // monotonic towards the top
}

TEST_F(GlTest, KnownColouredObjectFillsTheCentre) {
    AddCamera();
    AddBox({0, 0, 5}, Unlit({1, 0, 0, 1}));
    Image img = Frame();
    EXPECT_LT(ColorDistance(img.AtScreen(kWidth / 2, kHeight / 2), Color::Red()), kOneStep);
    EXPECT_LT(ColorDistance(img.AtScreen(1, 1), Color::Black()), kOneStep); // background
}

TEST_F(GlTest, ObjectBehindTheCameraOrCulledLayerIsNotDrawn) {
    Camera* cam = AddCamera();
    AddBox({0, 0, -5}, Unlit(Color::Red()));
    MeshRenderer* hidden = AddBox({0, 0, 5}, Unlit(Color::Green()));
    hidden->gameObject().SetLayer(3);
    cam->cullingMask = ~(1 << 3);
    Image img = Frame();
    EXPECT_LT(ColorDistance(img.AtScreen(kWidth / 2, kHeight / 2), Color::Black()), kOneStep);
}

TEST_F(GlTest, PropertyBlockOnSecondSlotChangesOnlyThatRenderersSecondSlot) {
    AddCamera({0, 0, -8});
    // Each renderer: a left half in slot 0 and a right half in slot 1, sharing both materials.
    auto mesh = std::make_shared<Mesh>();
    MeshBuilder::Append(*mesh, *MeshBuilder::Box({1, 2, 1}), glm::translate(Matrix4(1), Vector3(-0.5f, 0, 0)),
                        0);
    MeshBuilder::Append(*mesh, *MeshBuilder::Box({1, 2, 1}), glm::translate(Matrix4(1), Vector3(0.5f, 0, 0)),
                        1);
    auto red = Unlit(Color::Red()), blue = Unlit(Color::Blue());
    auto* a = tw().Create("A")->AddComponent<MeshRenderer>(mesh, std::vector<MaterialPtr>{red, blue});
    auto* b = tw().Create("B")->AddComponent<MeshRenderer>(mesh, std::vector<MaterialPtr>{red, blue});
    a->transform().SetPosition({-1.2f, 1.5f, 0});
    b->transform().SetPosition({-1.2f, -1.5f, 0});

    PropertyBlock block;
    b->GetPropertyBlock(block, 1);
    block.SetColor("_Color", Color::Green());
    b->SetPropertyBlock(block, 1);

    Image img = Frame();
    auto at = [&](Vector3 world) {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return img.AtScreen(int(s.x), int(s.y));
    };
    EXPECT_LT(ColorDistance(at({-1.7f, 1.5f, -0.5f}), Color::Red()), kOneStep);    // A slot 0
    EXPECT_LT(ColorDistance(at({-0.7f, 1.5f, -0.5f}), Color::Blue()), kOneStep);   // A slot 1
    EXPECT_LT(ColorDistance(at({-1.7f, -1.5f, -0.5f}), Color::Red()), kOneStep);   // B slot 0
    EXPECT_LT(ColorDistance(at({-0.7f, -1.5f, -0.5f}), Color::Green()), kOneStep); // B slot 1
    EXPECT_EQ(blue->color(), Color::Blue()); // the shared material is untouched
}

TEST_F(GlTest, FogDarkensWithDistanceAndOnlyWithFog) {
    AddCamera({0, 0, 0}, 60);
    // Three white boxes, further and further away, side by side so none hides another.
    const float distances[3] = {5, 12, 20};
    for (int i = 0; i < 3; ++i) {
        float z = distances[i];
        AddBox({(i - 1) * z * 0.3f, 0, z}, Unlit(Color::White()), 0.1f * z);
    }
    auto& s = renderer().settings();
    s.fog = true;
    s.fogColor = Color::Black();
    s.fogStartDistance = 0;
    s.fogEndDistance = 30;
    auto brightness = [&](const Image& img) {
        std::vector<float> out;
        for (int i = 0; i < 3; ++i) {
            float z = distances[i];
            Vector3 p = Camera::main()->WorldToScreenPoint({(i - 1) * z * 0.3f, 0, z - 0.05f * z});
            out.push_back(Luminance(img.AtScreen(int(p.x), int(p.y))));
        }
        return out;
    };
    auto fogged = brightness(Frame());
    EXPECT_GT(fogged[0], fogged[1]);
    EXPECT_GT(fogged[1], fogged[2]);
    // Linear fog: the near face at 4.75 m keeps (30 - 4.75) / 30 of its brightness.
    EXPECT_NEAR(fogged[0], (30 - 4.75f) / 30, 0.02f);
    s.fog = false;
    auto clear = brightness(Frame());
    for (float b : clear)
        EXPECT_NEAR(b, 1.0f, kOneStep);
}

TEST_F(GlTest, ToonOutlineRingsTheSilhouetteOnlyWhenWidthIsSet) {
    AddCamera({0, 0, -4});
    auto toon = Material::Create("Toon");
    toon->SetColor("_OutlineColor", Color::Green());
    auto* ball = tw().Create("Ball")->AddComponent<MeshRenderer>(MeshBuilder::Sphere(0.5f, 32, 16), toon);
    Vector3 edge = Camera::main()->WorldToScreenPoint({0.56f, 0, 0}); // just outside the sphere
    Color without = Frame().AtScreen(int(edge.x), int(edge.y));
    ball->material()->SetFloat("_Outline", 0.15f);
    Color with = Frame().AtScreen(int(edge.x), int(edge.y));
    EXPECT_LT(ColorDistance(without, Color::Black()), kOneStep);
    EXPECT_LT(ColorDistance(with, Color::Green()), kOneStep);
}

// Outlines come from depth in one pass: they also ring a near object where it covers a far one
// (not only against the sky), follow the near object's colour, and stay under the interface.
TEST_F(GlTest, ToonOutlineMarksInnerEdgesAndStaysUnderTheInterface) {
    AddCamera({0, 0, -4});
    auto far = Material::Create("Toon");
    far->SetMainColor(Color::White());
    auto nearMat = Material::Create("Toon");
    nearMat->SetMainColor(Color::White());
    nearMat->SetColor("_OutlineColor", Color::Blue());
    nearMat->SetFloat("_Outline", 0.1f);
    tw().Create("Wall")
        ->AddComponent<MeshRenderer>(MeshBuilder::Box({6, 6, 0.2f}), far)
        ->transform()
        .SetPosition({0, 0, 3});
    tw().Create("Ball")->AddComponent<MeshRenderer>(MeshBuilder::Sphere(0.5f, 32, 16), nearMat);
    Vector3 edge = Camera::main()->WorldToScreenPoint({0.53f, 0, 0}); // just outside, over the wall
    Vector3 away = Camera::main()->WorldToScreenPoint({0.9f, 0, 0});
    s_window->BeginFrame();
    tw().Step();
    // An opaque interface panel over the left half of the reference space.
    std::vector<Vertex2D> panel = {{{0, 0}, {0, 0}, Color::Red()},      {{540, 0}, {1, 0}, Color::Red()},
                                   {{540, 1920}, {1, 1}, Color::Red()}, {{0, 0}, {0, 0}, Color::Red()},
                                   {{540, 1920}, {1, 1}, Color::Red()}, {{0, 1920}, {0, 1}, Color::Red()}};
    device().Draw2D(panel, 0);
    Image img = device().ReadPixels();
    Color ring = img.AtScreen(int(edge.x), int(edge.y));
    EXPECT_LT(ColorDistance(ring, Color::Blue()), 0.05f) << ring.r << " " << ring.g << " " << ring.b;
    EXPECT_GT(Luminance(img.AtScreen(int(away.x), int(away.y))), 0.2f); // the wall itself, no line
    Vector3 left = Camera::main()->WorldToScreenPoint({-0.53f, 0, 0});  // under the panel
    EXPECT_LT(ColorDistance(img.AtScreen(int(left.x), int(left.y)), Color::Red()), kOneStep);
}

struct PassCase {
    const char* name;
    void (*add)(GameObject&);
    Color expected;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class ScreenPassTest : public GlTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ScreenPassTest, PassChangesTheCentrePixel) {
    Camera* cam = AddCamera();
    AddBox({0, 0, 5}, Unlit({1, 0, 0, 1}));
    GetParam().add(cam->gameObject());
    Image img = Frame();
    EXPECT_LT(ColorDistance(img.AtScreen(kWidth / 2, kHeight / 2), GetParam().expected), 0.02f)
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Passes, ScreenPassTest,
    ::testing::Values(
        PassCase{"greyscale", [](GameObject& g) { g.AddComponent<GreyscalePass>(); },
                 Color(0.299f, 0.299f, 0.299f)},
        PassCase{"half greyscale",
                 [](GameObject& g) { g.AddComponent<GreyscalePass>()->greyScaleAmount = 0.5f; },
                 Color(0.65f, 0.15f, 0.15f)},
        PassCase{"no brightness",
                 [](GameObject& g) { g.AddComponent<BrightnessSaturationContrastPass>()->brightness = 0; },
                 Color(0, 0, 0)},
        PassCase{"no saturation",
                 [](GameObject& g) { g.AddComponent<BrightnessSaturationContrastPass>()->saturation = 0; },
                 Color(0.2125f, 0.2125f, 0.2125f)},
        PassCase{"no contrast",
                 [](GameObject& g) { g.AddComponent<BrightnessSaturationContrastPass>()->contrast = 0; },
                 Color(0.5f, 0.5f, 0.5f)},
        PassCase{"without a shader the picture is unchanged",
                 [](GameObject& g) { g.AddComponent<GreyscalePass>()->curShader.clear(); }, Color(1, 0, 0)},
        PassCase{"two passes in order",
                 [](GameObject& g) {
                     g.AddComponent<BrightnessSaturationContrastPass>()->brightness = 0.5f;
                     g.AddComponent<GreyscalePass>();
                 },
                 Color(0.1495f, 0.1495f, 0.1495f)}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(GlTest, DepthPassShowsNearAsDarkAndFarAsLight) {
    Camera* cam = AddCamera();
    cam->farClipPlane = 20;
    AddBox({-1, 0, 4}, Unlit(Color::White()), 1);
    AddBox({1, 0, 12}, Unlit(Color::White()), 3);
    cam->gameObject().AddComponent<DepthPass>();
    Image img = Frame();
    Vector3 nearP = cam->WorldToScreenPoint({-1, 0, 3.5f}), farP = cam->WorldToScreenPoint({1, 0, 10.5f});
    float nearV = img.AtScreen(int(nearP.x), int(nearP.y)).r, farV = img.AtScreen(int(farP.x), int(farP.y)).r;
    EXPECT_NEAR(nearV, 3.5f / 20, 0.02f);
    EXPECT_NEAR(farV, 10.5f / 20, 0.02f);
}

TEST_F(GlTest, PassWithUnknownShaderTurnsItselfOffWithAWarning) {
    Camera* cam = AddCamera();
    AddBox({0, 0, 5}, Unlit(Color::Red()));
    auto* pass = cam->gameObject().AddComponent<GreyscalePass>();
    pass->curShader = "Screen/Nope";
    Image img = Frame();
    EXPECT_FALSE(pass->enabled());
    EXPECT_TRUE(Log::Contains("Screen/Nope", LogLevel::Warning));
    EXPECT_LT(ColorDistance(img.AtScreen(kWidth / 2, kHeight / 2), Color::Red()), kOneStep);
}

TEST_F(GlTest, InterfaceTrianglesLandInReferencePixelsOnTopOfTheScene) {
    AddCamera();
    AddBox({0, 0, 4}, Unlit(Color::Red()), 4);
    s_window->BeginFrame();
    tw().Step();
    // A tinted R8 mask over the bottom-left quarter of the reference space: 1080 x 1920.
    uint8_t mask[4] = {255, 255, 0, 0}; // bottom row opaque, top row clear
    TextureHandle tex = device().CreateTexture(2, 2, TextureFormat::R8, mask, false);
    Color green = Color::Green();
    std::vector<Vertex2D> quad = {{{0, 0}, {0, 0}, green},     {{540, 0}, {1, 0}, green},
                                  {{540, 960}, {1, 1}, green}, {{0, 0}, {0, 0}, green},
                                  {{540, 960}, {1, 1}, green}, {{0, 960}, {0, 1}, green}};
    device().Draw2D(quad, tex);
    Image img = device().ReadPixels();
    device().DestroyTexture(tex);
    EXPECT_LT(ColorDistance(img.AtScreen(kWidth / 8, kHeight / 16), Color::Green()), kOneStep); // opaque row
    EXPECT_LT(ColorDistance(img.AtScreen(kWidth / 8, kHeight * 7 / 16), Color::Red()), kOneStep); // clear row
    EXPECT_LT(ColorDistance(img.AtScreen(kWidth * 3 / 4, kHeight * 3 / 4), Color::Red()),
              kOneStep); // outside
}

TEST_F(GlTest, ScreenshotFileHoldsExactlyTheFrame) {
    AddCamera({0, 1.5f, -4});
    Camera::main()->transform().LookAt({0, 0.5f, 0});
    auto toon = Material::Create("Toon");
    toon->SetMainColor({0.9f, 0.4f, 0.2f, 1});
    toon->SetFloat("_Outline", 0.03f);
    tw().Create("Ball")->AddComponent<MeshRenderer>(MeshBuilder::Sphere(0.8f), toon);
    auto* ps = tw().Create("Sparks")->AddComponent<ParticleSystem>();
    ps->bursts.push_back({0, 30});
    ps->rateOverTime = 0;
    ps->seed = 3;
    auto* marker = tw().Create("Marker")->AddComponent<SpriteRenderer>();
    marker->transform().SetPosition({1, 1, 0});
    marker->billboard = true;

    Image frame = Frame();
    TempDir dir;
    std::string path = dir.File("shot.png");
    ASSERT_TRUE(WritePng(path, frame));
    auto file = ReadPng(path);
    ASSERT_TRUE(file);
    // PNG is lossless: the file is the frame to the bit.
    EXPECT_TRUE(ImagesMatch(*file, frame, 0, 0, "screenshot"));
    // And the picture is not blank: the ball covers the centre.
    EXPECT_GT(Luminance(frame.AtScreen(kWidth / 2, kHeight / 2)), 0.2f);
}

// Particles face the camera and show with the default, one-sided particle material.
TEST_F(GlTest, ParticlesInFrontOfTheCameraShowTheirColour) {
    AddCamera({0, 0, -4});
    auto* ps = tw().Create("Puff")->AddComponent<ParticleSystem>();
    ps->startSize = 3.0f;
    ps->startSpeed = 0.0f;
    ps->startColor = ps->startColor2 = Color::Red();
    ps->shape = ParticleShape::Point;
    ps->rateOverTime = 0;
    ps->bursts.push_back({0, 1});
    Image img = Frame();
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_LT(ColorDistance(img.AtScreen(kWidth / 2, kHeight / 2), Color::Red()), 0.02f);
}

TEST_F(GlTest, SameSceneDrawsTheSamePictureTwice) {
    // Software rasterisers are deterministic frame to frame; the tolerance of one unit covers
    // drivers that are not, and was measured at 0 here.
    AddCamera({0, 1.5f, -4});
    Camera::main()->transform().LookAt({0, 0.5f, 0});
    tw().Create("Ball")->AddComponent<MeshRenderer>(MeshBuilder::Torus(0.8f, 0.3f), Material::Create("Toon"));
    Image a = Frame();
    Image b = device().ReadPixels();
    s_window->BeginFrame();
    renderer().Render();
    Image c = device().ReadPixels();
    EXPECT_TRUE(ImagesMatch(b, a, 0, 0, "readback"));
    EXPECT_TRUE(ImagesMatch(c, a, 1, 0, "redraw"));
}

TEST_F(GlTest, ChangedMeshIsUploadedAgain) {
    AddCamera();
    MeshRenderer* box = AddBox({0, 0, 5}, Unlit(Color::Red()));
    EXPECT_LT(ColorDistance(Frame().AtScreen(kWidth / 2, kHeight / 2), Color::Red()), kOneStep);
    // Move every vertex far to the side: the centre must go dark once the mesh is marked changed.
    for (auto& p : box->GetMesh()->positions)
        p.x += 50;
    box->GetMesh()->MarkChanged();
    EXPECT_LT(ColorDistance(Frame().AtScreen(kWidth / 2, kHeight / 2), Color::Black()), kOneStep);
}

// Meshes without vertex colours under no texture take a shorter path through the shaders; it
// must draw what the full one does, and vertex colours or a texture from the material or a
// property block must still show.
TEST_F(GlTest, VertexColoursAndTexturesShowAndWhiteUntexturedMeshesLookTheSameEitherWay) {
    AddCamera({0, 0, -3});
    tw().Create("Sun")->AddComponent<Light>()->transform().SetRotation(Math::Euler(40, 20, 0));
    for (const char* shader : {"Toon", "Unlit"}) {
        SCOPED_TRACE(shader);
        auto mat = Material::Create(shader);
        mat->SetMainColor({0.8f, 0.8f, 0.8f, 1});
        MeshPtr plain = MeshBuilder::Sphere(1, 16, 12);
        MeshPtr white = std::make_shared<Mesh>(*plain);
        white->colors.assign(white->positions.size(), Color::White());
        white->MarkChanged();
        MeshPtr green = std::make_shared<Mesh>(*plain);
        green->colors.assign(green->positions.size(), Color::Green());
        green->MarkChanged();
        auto* r = tw().Create("Ball")->AddComponent<MeshRenderer>(plain, mat);

        const Image withoutColours = Frame();
        r->SetMesh(white);
        EXPECT_TRUE(ImagesMatch(Frame(), withoutColours, 0, 0, std::string("white_vertices_") + shader));
        EXPECT_GT(Luminance(withoutColours.AtScreen(kWidth / 2, kHeight / 2)), 0.2f);

        r->SetMesh(green);
        Color c = Frame().AtScreen(kWidth / 2, kHeight / 2);
        EXPECT_LT(c.r, 0.05f);
        EXPECT_GT(c.g, 0.2f);

        r->SetMesh(plain);
        PropertyBlock red;
        red.SetTexture("_MainTex", Texture::Solid(Color::Red()));
        r->SetPropertyBlock(red);
        c = Frame().AtScreen(kWidth / 2, kHeight / 2);
        EXPECT_GT(c.r, 0.2f);
        EXPECT_LT(c.g, 0.05f);
        r->SetPropertyBlock(PropertyBlock{});
        mat->SetMainTexture(Texture::Solid(Color::Blue()));
        c = Frame().AtScreen(kWidth / 2, kHeight / 2);
        EXPECT_GT(c.b, 0.2f);
        EXPECT_LT(c.r, 0.05f);
        tw().world().DestroyImmediate(&r->gameObject());
    }
}

} // namespace Test
