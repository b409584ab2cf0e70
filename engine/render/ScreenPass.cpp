/*
 * Runs a full-screen effect through one lazily built material. Start checks the shader against
 * both the registry and the device, Render fills the material through the subclass's
 * WriteProperties and hands it to the device, and OnDisable drops it. The subclasses differ only
 * in the properties they write.
 */
#include "engine/render/ScreenPass.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

void ScreenPass::Start() {
    if (curShader.empty()) return; // a pass-through: nothing to check
    auto& dev = world().GetSubsystem<RenderSystem>().device();
    if (!FindShader(curShader) || !dev.SupportsShader(curShader)) {
        Log::WarningF("{} on {}: shader \"{}\" is not available; pass disabled", TypeName(), name(),
                      curShader);
        SetEnabled(false);
    }
}

void ScreenPass::OnDisable() { _screenMat.reset(); }

void ScreenPass::Render(GraphicsDevice& device) {
    if (curShader.empty()) return;
    // The shader name is read only here, so changing it to another shader takes effect once the
    // old material has been dropped by OnDisable.
    if (!_screenMat) _screenMat = Material::Create(curShader, std::string(TypeName()) + " material");
    WriteProperties(*_screenMat);
    device.ApplyScreenPass(*_screenMat);
}

void BrightnessSaturationContrastPass::WriteProperties(Material& m) {
    m.SetFloat("_Brightness", brightness);
    m.SetFloat("_Saturation", saturation);
    m.SetFloat("_Contrast", contrast);
}

void DepthPass::WriteProperties(Material& m) { m.SetFloat("_DepthPower", depthPower); }

void GreyscalePass::WriteProperties(Material& m) { m.SetFloat("_Luminosity", greyScaleAmount); }

} // namespace Engine
