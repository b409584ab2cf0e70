/*
 * Moves colours from the active palette to their targets in the scene. A picker installs a palette
 * in the shared ProjectColorSetup and asks for a scene update; each setter then looks up its own
 * key there and writes the result to a material, the fog or a graphic. Setters also run at their
 * own start if a palette is already active.
 */
#include "game/visuals/PaletteSetters.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace Vantor {

using namespace Engine;

namespace {
void WarnNoProperty(const std::string& property, const Component& c) {
    Log::Warning("No shader property named " + property +
                 " found. Please check the shader property again on gameobject " + c.name());
}
RenderSettings& Settings(const Component& c) { return c.world().GetSubsystem<RenderSystem>().settings(); }
} // namespace

Color RendererPaletteBase::GetPaletteColor() const {
    auto setup = ProjectColorSetup::Instance(world());
    if (!setup) return Color::Black();
    const ColorProperty* p = setup->activePalette ? setup->activePalette->Find(colorKey.value) : nullptr;
    if (p) return p->color;
    Log::Warning("No color property named " + colorKey.value +
                 " found. Please check the color id again on gameobject " + name());
    return Color::Black();
}

void RendererPaletteBase::Start() {
    // Only once a palette is in use: a scene without palettes logs nothing.
    auto setup = ProjectColorSetup::Cached(world());
    if (setup && setup->activePalette) SetPaletteColor();
}

void RendererPaletteSetter::SetPaletteColor() {
    // Looked up at each use: a cached pointer would follow a copy of this component to the wrong object.
    auto* renderer = GetComponent<Renderer>();
    if (!renderer) {
        Log::Warning("RendererPaletteSetter: no renderer on gameobject " + name());
        return;
    }
    // The range is checked before indexing: with two materials, -1 or 2 gives null and ends in the
    // same warning as a missing property.
    const auto& shared = renderer->sharedMaterials();
    Material* m =
        materialIndex >= 0 && materialIndex < int(shared.size()) ? shared[materialIndex].get() : nullptr;
    if (!m || !m->HasProperty(shaderProperty)) {
        WarnNoProperty(shaderProperty, *this);
        return;
    }
    m->SetColor(shaderProperty, GetPaletteColor());
}

void SkyboxPaletteSetter::SetPaletteColor() {
    Material* sky = Settings(*this).skybox.get();
    if (!sky || !sky->HasProperty(shaderProperty)) {
        WarnNoProperty(shaderProperty, *this);
        return;
    }
    sky->SetColor(shaderProperty, GetPaletteColor());
}

// There is no target to check here, so a failed lookup turns the fog black.
void FogPaletteSetter::SetPaletteColor() { Settings(*this).fogColor = GetPaletteColor(); }

void UIColorPaletteSetter::SetPaletteColor() {
    auto* graphic = GetComponent<UI::Graphic>();
    if (!graphic) {
        Log::Warning("UIColorPaletteSetter: no interface graphic on gameobject " + name());
        return;
    }
    graphic->color = GetPaletteColor();
}

void RandomPalettePicker::Start() {
    if (palettes.empty()) {
        Log::Warning("RandomPalettePicker: no palettes to choose from on gameobject " + name());
        return;
    }
    auto setup = ProjectColorSetup::Instance(world());
    // Leaving here keeps _picked as it was, so picked() reports only a palette that was really
    // made active.
    if (!setup) return;
    // The upper bound is exclusive: three palettes give index 0, 1 or 2.
    _picked = palettes[size_t(Random::Range(0, int(palettes.size())))];
    // Must be set before the update, because the setters read their colours from activePalette.
    setup->activePalette = _picked;
    setup->UpdateSceneMaterialColors(world());
}

} // namespace Vantor
