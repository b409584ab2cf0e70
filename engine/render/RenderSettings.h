#pragma once
// The world's look outside any renderer: the sky material drawn behind everything, distance fog
// and the ambient light. Get() reads the current world's; fog colour usually copies the sky's
// horizon colour ("_Color2") so distant things melt into it.
#include "engine/render/GraphicsDevice.h"

namespace Engine {

struct RenderSettings {
    MaterialPtr skybox; // a "Skybox" material; none clears to the camera's background colour
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStartDistance = 10;
    float fogEndDistance = 60;
    float fogDensity = 0.02f;
    Color ambientLight{0.25f, 0.25f, 0.28f, 1};

    static RenderSettings& Get();
};

} // namespace Engine
