/*
 * Loads palettes and the project's colour set-up from JSON, keeps a palette's entries in line with
 * its slot list, and shares one set-up per world. The shared pointer sits in a world subsystem
 * that Instance fills on first use, SetInstance replaces and Cached only reads. Recolouring runs
 * from a palette to the world's set-up and on to its RendererPaletteBase objects.
 */
#include "game/visuals/ColorPalette.h"

#include "engine/content/ContentCache.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/visuals/PaletteSetters.h"

namespace Vantor {

using namespace Engine;

void ColorPaletteSettings::FromJson(JsonReader& r) { r.Field("colorIds", colorIds); }

void ColorProperty::FromJson(JsonReader& r) { r.Field("colorId", colorId).Field("color", color); }

void ColorId::FromJson(JsonReader& r) { r.Field("value", value).Field("index", index); }

void ColorPalette::FromJson(JsonReader& r) {
    r.Field("settings", settings).Field("colorProperties", colorProperties);
}

// The pointer aims into colorProperties, so it must not be kept across Init,
// UpdatePropertiesIfSettingsChanged or another change to that vector.
const ColorProperty* ColorPalette::Find(const std::string& colorId) const {
    for (const ColorProperty& p : colorProperties)
        if (p.colorId == colorId) return &p;
    return nullptr;
}

// The entries are cleared before the settings are tested, so a palette without settings ends up
// empty.
void ColorPalette::Init() {
    colorProperties.clear();
    if (!settings) return;
    for (const std::string& id : settings->colorIds)
        colorProperties.emplace_back(id, Color::Black());
}

void ColorPalette::UpdatePropertiesIfSettingsChanged() {
    if (!settings) return;
    const auto& ids = settings->colorIds;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Entries are matched by position, not by name: if the slots A, B become B, the first
        // entry is renamed B and keeps the colour A had.
        if (i < colorProperties.size())
            colorProperties[i].colorId = ids[i];
        else
            colorProperties.emplace_back(ids[i], Color::Black());
    }
    // The loop has already brought the list up to the number of slots, so this can only cut off
    // the surplus.
    colorProperties.resize(ids.size());
}

void ColorPalette::UpdateColorsInScene(World& world) const {
    if (auto setup = ProjectColorSetup::Instance(world)) setup->UpdateSceneMaterialColors(world);
}

void ProjectColorSetup::FromJson(JsonReader& r) {
    r.Field("paletteSettings", paletteSettings)
        .Field("activePalette", activePalette)
        .Field("checkContrast", checkContrast)
        .Field("modifyProperties", modifyProperties)
        .Field("brightness", brightness)
        .Field("saturation", saturation)
        .Field("contrast", contrast);
}

namespace {
// The world's cached shared instance.
struct PaletteInstance : Subsystem {
    explicit PaletteInstance(World&) {}
    std::shared_ptr<ProjectColorSetup> setup;
};
constexpr const char* kTypeName = "Vantor::ProjectColorSetup";
} // namespace

std::shared_ptr<ProjectColorSetup> ProjectColorSetup::Instance(World& world) {
    // A reference to the subsystem's own pointer, so the assignment at the end fills the cache for
    // later calls.
    auto& cached = world.GetSubsystem<PaletteInstance>().setup;
    if (cached) return cached;
    ContentError error;
    auto built = world.GetSubsystem<ContentCache>().LoadAsset(
        typeid(ProjectColorSetup), kResourcePath,
        [](const Json& doc, ReadContext& ctx) -> std::shared_ptr<void> {
            auto value = std::make_shared<ProjectColorSetup>();
            if (!ReadValue(doc, *value, ctx)) return nullptr;
            return value;
        },
        error);
    // A failed load leaves the cache empty, so the next call tries again and logs again.
    if (!built) {
        // A broken file says what is wrong with it; a missing one gets the set-up's own message.
        if (!error.missing) Log::Error(error.Message());
        Log::Error(std::string("[SingletonScriptableObject] Something is wrong. Can't find the object - ") +
                   kTypeName + ". Make sure it's on the Resources folder.");
        return nullptr;
    }
    // The cast from the untyped pointer is valid because the loader above creates a
    // ProjectColorSetup.
    cached = std::static_pointer_cast<ProjectColorSetup>(built);
    return cached;
}

// Only swaps the pointer; it recolours nothing by itself.
void ProjectColorSetup::SetInstance(World& world, std::shared_ptr<ProjectColorSetup> setup) {
    world.GetSubsystem<PaletteInstance>().setup = std::move(setup);
}

std::shared_ptr<ProjectColorSetup> ProjectColorSetup::Cached(World& world) {
    // Uses the lookup that may return null, so merely asking does not rely on the subsystem being
    // there.
    auto* s = world.FindSubsystem<PaletteInstance>();
    return s ? s->setup : nullptr;
}

void ProjectColorSetup::UpdateSceneMaterialColors(World& world) const {
    for (RendererPaletteBase* user : world.FindObjectsOfType<RendererPaletteBase>())
        user->SetPaletteColor();
}

} // namespace Vantor
