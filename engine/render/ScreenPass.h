#pragma once
// Full-screen colour passes that sit on a camera's object and run, in component order, after
// that camera has drawn. Each builds a private material from its shader on first use and writes
// its settings into it every frame. A pass whose shader is missing or unsupported by the device
// turns itself off at start; with no shader at all it leaves the picture as it is. Disabling a
// pass drops its material.
#include <string>

#include "engine/core/Component.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine {

class ScreenPass : public Component {
public:
    ScreenPass() = default;
    explicit ScreenPass(std::string shader) : curShader(std::move(shader)) {}
    ScreenPass(const ScreenPass& o) : Component(o), curShader(o.curShader) {}

    std::string curShader;

    void Start() override;
    void OnDisable() override;
    // Called by the render system after the camera drew.
    void Render(GraphicsDevice& device);
    Material* screenMaterial() const { return _screenMat.get(); }

protected:
    virtual void WriteProperties(Material& m) = 0;

private:
    MaterialPtr _screenMat;
};

class BrightnessSaturationContrastPass : public ScreenPass {
    DR_COMPONENT(BrightnessSaturationContrastPass)
public:
    BrightnessSaturationContrastPass() : ScreenPass("Screen/BrightnessSaturationContrast") {}
    float brightness = 1;
    float saturation = 1;
    float contrast = 1;

protected:
    void WriteProperties(Material& m) override;
};

// Shows linear depth, 0 at the camera to 1 at its far plane, raised to depthPower.
class DepthPass : public ScreenPass {
    DR_COMPONENT(DepthPass)
public:
    DepthPass() : ScreenPass("Screen/Depth") {}
    float depthPower = 1;

protected:
    void WriteProperties(Material& m) override;
};

class GreyscalePass : public ScreenPass {
    DR_COMPONENT(GreyscalePass)
public:
    GreyscalePass() : ScreenPass("Screen/Greyscale") {}
    float greyScaleAmount = 1;

protected:
    void WriteProperties(Material& m) override;
};

} // namespace Engine
