#pragma once
// Palettes: named colour slots ("Ground", "SkyTop") shared by the whole project, and palettes
// that give each slot a colour. A level colours itself from the palette ProjectColorSetup holds
// active; the palette files are authored data (content/palettes) that the game only reads, apart
// from the two authoring actions that keep a palette's entries in step with the slot list.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/JsonRead.h"
#include "engine/math/Math.h"

namespace Engine {
class World;
}

namespace Vantor {

// The ordered slot names every palette of the project fills.
struct ColorPaletteSettings {
    std::vector<std::string> colorIds;
    void FromJson(Engine::JsonReader& r);
};

struct ColorProperty {
    std::string colorId;
    Engine::Color color = Engine::Color::Black();
    ColorProperty() = default;
    ColorProperty(std::string id, Engine::Color c) : colorId(std::move(id)), color(c) {}
    void FromJson(Engine::JsonReader& r);
};

class ColorPalette {
public:
    std::shared_ptr<ColorPaletteSettings> settings;
    std::vector<ColorProperty> colorProperties;

    void FromJson(Engine::JsonReader& r);

    // The first entry named `colorId` (exact, case-sensitive), or null.
    const ColorProperty* Find(const std::string& colorId) const;

    // Authoring: one black entry per slot name of `settings`.
    void Init();
    // Authoring: after the slot list changed, renames the entries in order, appends black ones for
    // new slots and drops those past the end. Without settings it leaves the palette alone.
    void UpdatePropertiesIfSettingsChanged();
    // Colours the loaded scenes of `world` from the active palette of the project's setup.
    void UpdateColorsInScene(Engine::World& world) const;
};

// The slot reference a slot user carries: the name is what lookups use; the index is the slot's
// place in the project's list, kept for the authoring tools.
struct ColorId {
    std::string value;
    int32_t index = 0;
    void FromJson(Engine::JsonReader& r);
};

// The project's one colour set-up: the slot list and the palette in use. The brightness,
// saturation and contrast values and the contrast check are authoring aids nothing reads at run
// time; they are kept so a palette tool can round-trip the file.
class ProjectColorSetup {
public:
    std::shared_ptr<ColorPaletteSettings> paletteSettings;
    std::shared_ptr<ColorPalette> activePalette;
    bool checkContrast = false;
    bool modifyProperties = false;
    float brightness = 1;
    float saturation = 1;
    float contrast = 1;

    void FromJson(Engine::JsonReader& r);

    // Where the shared instance is loaded from, inside the content folder.
    static constexpr const char* kResourcePath = "palettes/ProjectColorSetup";

    // The world's shared instance: the one set or cached before, else the asset at kResourcePath,
    // loaded once. With none anywhere it logs the error and returns null.
    static std::shared_ptr<ProjectColorSetup> Instance(Engine::World& world);
    // Makes `setup` the world's shared instance (null forgets it, so the next call loads again).
    static void SetInstance(Engine::World& world, std::shared_ptr<ProjectColorSetup> setup);
    // The shared instance only if one is already there (loads nothing, logs nothing).
    static std::shared_ptr<ProjectColorSetup> Cached(Engine::World& world);

    // SetPaletteColor on every live slot user in the world's loaded scenes.
    void UpdateSceneMaterialColors(Engine::World& world) const;
};

} // namespace Vantor
