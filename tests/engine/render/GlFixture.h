#pragma once
// One hidden offscreen window for the whole suite (making GL contexts is the slow part), and a
// fresh world per test drawing into it at a small portrait size.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/window/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "support/TestWorld.h"

namespace Test {

class GlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 160;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    Engine::RenderSystem& renderer() { return _world->world().GetSubsystem<Engine::RenderSystem>(); }
    Engine::GraphicsDevice& device() { return *_device; }
    TestWorld& tw() { return *_world; }

    // A camera at `position` looking along +Z (tagged main).
    Engine::Camera* AddCamera(Engine::Vector3 position = {0, 0, 0}, float fov = 60);
    Engine::MeshRenderer* AddBox(Engine::Vector3 position, Engine::MaterialPtr material, float size = 1);
    static Engine::MaterialPtr Unlit(Engine::Color c);
    // "Toon" in colour `c` with the props' thin outline.
    static Engine::MaterialPtr OutlinedToon(Engine::Color c);

    // Steps one frame and reads it back.
    Engine::Image Frame();

    // Compares with a tolerance; on failure writes NAME.actual.png / NAME.expected.png /
    // NAME.diff.png into the test output folder and names them in the message.
    ::testing::AssertionResult ImagesMatch(const Engine::Image& actual, const Engine::Image& expected,
                                           int tolerance, size_t allowedPixels, const std::string& name);

    static std::unique_ptr<Engine::GameWindow> s_window;
    static std::string s_error;
    std::unique_ptr<TestWorld> _world;
    Engine::GraphicsDevice* _device = nullptr;
};

// Channel distance for EXPECT_NEAR-style checks on colours.
float ColorDistance(const Engine::Color& a, const Engine::Color& b);
float Luminance(const Engine::Color& c);

} // namespace Test
