#pragma once
// The game's names for the camera's full-screen colour passes; the engine's passes do the work
// (private material from curShader, settings written each frame, off when the shader is missing).
#include "engine/render/ScreenPass.h"

namespace Vantor {

class RenderBSC : public Engine::BrightnessSaturationContrastPass {
    DR_COMPONENT(RenderBSC)
};

class RenderDepth : public Engine::DepthPass {
    DR_COMPONENT(RenderDepth)
};

// Greyscale by greyScaleAmount ("_Luminosity").
class TestRenderImage : public Engine::GreyscalePass {
    DR_COMPONENT(TestRenderImage)
};

} // namespace Vantor
