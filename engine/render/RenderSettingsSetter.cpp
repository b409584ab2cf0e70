/*
 * Copies the component's fields over the current world's settings, replacing all of them. The sky
 * is settled first, since its horizon colour may become the fog colour.
 */
#include "engine/render/RenderSettingsSetter.h"

#include "engine/render/RenderSettings.h"

namespace Engine {

void RenderSettingsSetter::Apply() const {
    RenderSettings& s = RenderSettings::Get();
    Color horizon = horizonColor;
    if (skybox) {
        s.skybox = skybox;
        // `horizonColor` steps in if the material has no "_Color2".
        horizon = skybox->GetColor("_Color2", horizonColor);
    } else if (sky) {
        auto m = Material::Create("Skybox", "Sky");
        m->SetColor("_SkyColor1", skyColor);
        m->SetColor("_Color2", horizonColor);
        m->SetFloat("_Exponent", skyExponent);
        s.skybox = m;
    } else {
        s.skybox = nullptr;
    }
    s.fog = fog;
    s.fogMode = fogMode;
    s.fogColor = fogFromHorizon ? horizon : fogColor;
    s.fogStartDistance = fogStartDistance;
    s.fogEndDistance = fogEndDistance;
    s.fogDensity = fogDensity;
    s.ambientLight = ambientLight;
}

} // namespace Engine
