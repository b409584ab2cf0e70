#pragma once
// The world's look (RenderSettings) said in a scene: each time it is enabled it writes the sky,
// fog and ambient light below into the current world's settings. One per scene is the rule; with
// several, the last one enabled wins.
#include "engine/core/Component.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine {

class RenderSettingsSetter : public Component {
    DR_COMPONENT(RenderSettingsSetter)
public:
    // A sky material (a "Skybox" shader material file); when set it is the sky, and its "_Color2" is
    // the horizon colour fog may take.
    MaterialPtr skybox;
    // Else a gradient sky ("Skybox" shader): `skyColor` overhead, `horizonColor` at the horizon.
    bool sky = false;
    Color skyColor{0.25f, 0.55f, 0.95f, 1};
    Color horizonColor{0.85f, 0.92f, 1.0f, 1};
    float skyExponent = 0.6f;

    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    // Fog the colour of the horizon, so distant things melt into the sky.
    bool fogFromHorizon = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStartDistance = 10;
    float fogEndDistance = 60;
    float fogDensity = 0.02f;
    Color ambientLight{0.25f, 0.25f, 0.28f, 1};

    // Writes the fields into RenderSettings::Get().
    void Apply() const;
    void OnEnable() override { Apply(); }
};

} // namespace Engine
