/*
 * Runs render tests on a real GL device in a hidden window and compares the pictures they draw.
 * The window is opened once and kept in a static, while SetUp gives each test a fresh world and
 * points its renderer at the window's device. Tests fill that world through the Add and material
 * helpers, call Frame to step it and read the pixels back, then hand the images to ImagesMatch.
 * The helpers that touch the world or the device rely on SetUp having run.
 */
#include "GlFixture.h"
#include "support/HiddenWindow.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Test {
using namespace Engine;

std::unique_ptr<GameWindow> GlTest::s_window;
std::string GlTest::s_error;

void GlTest::SetUpTestSuite() {
    // When opening fails the pointer stays null and the reason stays in s_error, for SetUp to
    // report in each test.
    if (!s_window) s_window = ::Test::OpenHiddenWindow(kWidth, kHeight, s_error);
}

// Empty so that the window outlives the suite; the static pointer releases it when the program
// ends.
void GlTest::TearDownTestSuite() {}

void GlTest::SetUp() {
    ASSERT_TRUE(s_window) << "no offscreen GL context: " << s_error;
    _world = std::make_unique<TestWorld>();
    _device = &s_window->device();
    renderer().SetDevice(_device);
    s_window->BeginFrame();
    ASSERT_EQ(Screen::width(), kWidth);
    ASSERT_EQ(Screen::height(), kHeight);
}

Camera* GlTest::AddCamera(Vector3 position, float fov) {
    GameObject* go = tw().Create("Camera");
    go->SetTag("MainCamera");
    go->transform().SetPosition(position);
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = fov;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::Black();
    return cam;
}

MaterialPtr GlTest::Unlit(Color c) {
    auto m = Material::Create("Unlit");
    m->SetMainColor(c);
    return m;
}

MaterialPtr GlTest::OutlinedToon(Color c) {
    auto m = Material::Create("Toon");
    m->SetMainColor(c);
    m->SetFloat("_Outline", 0.03f);
    return m;
}

MeshRenderer* GlTest::AddBox(Vector3 position, MaterialPtr material, float size) {
    GameObject* go = tw().Create("Box");
    go->transform().SetPosition(position);
    return go->AddComponent<MeshRenderer>(MeshBuilder::Box(Vector3(size)), std::move(material));
}

Image GlTest::Frame() {
    s_window->BeginFrame();
    tw().Step();
    return device().ReadPixels();
}

::testing::AssertionResult GlTest::ImagesMatch(const Image& actual, const Image& expected, int tolerance,
                                               size_t allowedPixels, const std::string& name) {
    ImageDifference d = CompareImages(actual, expected, tolerance);
    // Images of different size fail whatever the pixel count says, and no difference picture is
    // written for them.
    if (d.sameSize && d.pixelsOverTolerance <= allowedPixels) return ::testing::AssertionSuccess();
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "discrail-render-failures";
    std::filesystem::create_directories(dir);
    std::string base = (dir / name).string();
    WritePng(base + ".actual.png", actual);
    WritePng(base + ".expected.png", expected);
    if (d.sameSize) WritePng(base + ".diff.png", d.difference);
    return ::testing::AssertionFailure()
           << name << ": " << (d.sameSize ? "" : "sizes differ; ") << d.pixelsOverTolerance
           << " pixels differ by more than " << tolerance << " (max " << d.maxChannelDifference << "); wrote "
           << base << ".{actual,expected,diff}.png";
}

float ColorDistance(const Color& a, const Color& b) {
    // The largest gap in one channel, with alpha left out: (1, 0, 0) and (0.8, 0.1, 0) are 0.2
    // apart.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The Rec. 709 weights add up to 1, so white gives 1.
float Luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

} // namespace Test
