#pragma once
// The slot users: components that take one colour of the active palette and put it somewhere - a
// shader property of a renderer's shared material, of the sky material, the fog, or an interface
// graphic. ProjectColorSetup::UpdateSceneMaterialColors calls every live one; a slot user that
// starts after a palette was applied (a prefab spawned mid-level) colours itself at its start.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/visuals/ColorPalette.h"

namespace Engine {
class Renderer;
namespace UI {
class Graphic;
}
} // namespace Engine

namespace Vantor {

class RendererPaletteBase : public Engine::Component {
public:
    ColorId colorKey;

    // The active palette's colour for colorKey; opaque black, with a warning, when the palette has
    // no such slot or there is no palette at all.
    Engine::Color GetPaletteColor() const;
    virtual void SetPaletteColor() = 0;

    void Start() override;

    template <class T>
    static void BaseFields(Engine::ComponentFields<T>& f);
};

// Colours a property of the renderer's shared material: every renderer sharing that material
// takes the colour, which is the point of slot-coloured level materials.
class RendererPaletteSetter : public RendererPaletteBase {
    DR_COMPONENT(RendererPaletteSetter)
public:
    int32_t materialIndex = 0;
    std::string shaderProperty = "_Color";

    void SetPaletteColor() override;
};

// Colours a property of the world's current sky material.
class SkyboxPaletteSetter : public RendererPaletteBase {
    DR_COMPONENT(SkyboxPaletteSetter)
public:
    std::string shaderProperty = "_SkyColor1";

    void SetPaletteColor() override;
};

// Colours the distance fog, so it keeps matching a palette-coloured horizon.
class FogPaletteSetter : public RendererPaletteBase {
    DR_COMPONENT(FogPaletteSetter)
public:
    void SetPaletteColor() override;
};

// Colours the interface graphic (image or text) on its object.
class UIColorPaletteSetter : public RendererPaletteBase {
    DR_COMPONENT(UIColorPaletteSetter)
public:
    void SetPaletteColor() override;
};

// At its start, makes one of `palettes`, chosen uniformly at random, the active palette and
// colours the scene with it.
class RandomPalettePicker : public Engine::Component {
    DR_COMPONENT(RandomPalettePicker)
public:
    std::vector<std::shared_ptr<ColorPalette>> palettes;

    void Start() override;
    // The palette the last start chose (null before, or when there was nothing to choose from).
    const std::shared_ptr<ColorPalette>& picked() const { return _picked; }

private:
    std::shared_ptr<ColorPalette> _picked;
};

} // namespace Vantor
