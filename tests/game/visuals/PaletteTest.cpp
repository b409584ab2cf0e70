// Palettes against the real content: the shipped palette files and level scenes, loaded through
// the content cache; small scenes built in code where a fixture shows a rule better.
#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <set>

#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/flow/LevelScenePlay.h"
#include "game/path/Path.h"
#include "game/visuals/ColorPalette.h"
#include "game/visuals/PaletteSetters.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Vantor;

// Runs the palette classes on loaded levels and on small scenes, then checks the colours that
// reach materials, the sky, the fog and interface images. A world's ProjectColorSetup holds the
// active palette, and a RandomPalettePicker replaces it when it starts. Each setter component
// looks up its colorKey in that palette and writes the colour to its target, either on its own or
// when the setup updates the whole scene. The setup belongs to a world, so tests that want their
// own install it before they step or update anything. Failed lookups appear as log messages, which
// the tests read back too.
const std::vector<std::string> kPalettes = {"Sunny", "Mint",     "Candy", "Sunset",
                                            "Ocean", "Lavender", "Lime",  "Desert"};

// Leaves settings null, so the palette has just the entries given and no slot list to be compared
// with.
std::shared_ptr<ColorPalette> Palette(std::vector<ColorProperty> props) {
    auto p = std::make_shared<ColorPalette>();
    p->colorProperties = std::move(props);
    return p;
}

// Must run before anything in the world asks for the setup: a world without an installed instance
// looks for one in the content files instead. The active palette may be null, as in the random
// pick test.
std::shared_ptr<ProjectColorSetup> SetupWith(World& w, std::shared_ptr<ColorPalette> active) {
    auto s = std::make_shared<ProjectColorSetup>();
    s->activePalette = std::move(active);
    ProjectColorSetup::SetInstance(w, s);
    return s;
}

// The mesh is null because only colours matter here. The caller keeps its pointer to the material,
// so a test can read the result without going through the renderer.
MeshRenderer* Box(TestWorld& tw, const std::string& name, MaterialPtr m) {
    auto* go = tw.Create(name);
    return go->AddComponent<MeshRenderer>(nullptr, std::move(m));
}

// Compares each channel by itself, alpha included, so a colour with the right RGB but the wrong
// alpha does not match.
bool Near(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

// Every shipped palette reads, fills every slot of the project's list exactly once, and the
// set-up names the list and a palette in use.
TEST(Palettes, ShippedPalettesFillEverySlotOfTheProjectList) {
    TestWorld tw;
    // No setup is installed in this test, so Instance loads the shipped one.
    auto setup = ProjectColorSetup::Instance(tw.world());
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(setup->paletteSettings, nullptr);
    ASSERT_NE(setup->activePalette, nullptr);
    const auto& ids = setup->paletteSettings->colorIds;
    EXPECT_GE(ids.size(), 8u);
    for (const std::string& name : kPalettes) {
        SCOPED_TRACE(name);
        ContentError error;
        auto p = Resources::Load<ColorPalette>(tw.world(), "palettes/" + name, &error);
        ASSERT_NE(p, nullptr) << error.Message();
        // Compares pointers: the palette must refer to the very slot list the setup holds, and an
        // equal copy would fail.
        EXPECT_EQ(p->settings, setup->paletteSettings) << "one slot list shared by all";
        // Stops the test on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(p->colorProperties.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            // Order counts as well as names. With equal sizes and a match at each index, no slot
            // can be left out or doubled.
            EXPECT_EQ(p->colorProperties[i].colorId, ids[i]);
            EXPECT_EQ(p->colorProperties[i].color.a, 1.0f);
        }
    }
}

// Every shipped level under its own palette: every slot user in it - tile, pillar and rider
// materials, their outlines, the sky's two colours and the fog - ends with the colour of its slot,
// whatever the seed, and no two levels share a palette.
TEST(Palettes, EveryShippedLevelTakesEverySlotFromItsOwnPalette) {
    std::map<std::string, std::string> levelOf; // a palette's colours -> the level that uses it
    for (int n = 1; n <= 20; ++n) {
        const std::string level = std::to_string(n);
        // Declared outside the inner block because the palette's colours are compared after that
        // level's world is gone.
        std::string picked;
        {
            const uint64_t seed = static_cast<uint64_t>(n);
            SCOPED_TRACE("level " + level + " seed " + std::to_string(seed));
            // Declared before the world, so the world is destroyed first and its data folder is
            // still there while it shuts down.
            TempDir data;
            DataFolder::Set(data.path());
            World world;
            // Seeded before the scene is played, so that a draw made while the level starts
            // depends on this seed alone.
            Random::InitState(seed);
            auto r = Korvel::PlayLevelScene(world, level, 2, 1.0f / 45.0f, 100);
            // Running out of time is the wanted end here. Any other outcome stops the test and
            // prints the error from the run.
            ASSERT_EQ(r.outcome, Korvel::LevelPlayResult::Outcome::TimedOut) << r.error;
            auto* picker = world.FindObjectOfType<RandomPalettePicker>();
            ASSERT_NE(picker, nullptr);
            // With one entry in the list the draw has a single possible result, which is what
            // makes the palette independent of the seed.
            EXPECT_EQ(picker->palettes.size(), 1u) << "the level's own palette, whatever the seed";
            auto palette = picker->picked();
            ASSERT_NE(palette, nullptr);
            EXPECT_EQ(ProjectColorSetup::Instance(world)->activePalette, palette);
            // Each level loads into a new world, so pointers cannot tell palettes apart across
            // levels. The red, green and blue of the entries, joined in slot order, serve as the
            // key instead; two palettes with different names but the same colours count as one.
            std::string colours; // the palette, told apart by its colours
            for (const ColorProperty& c : palette->colorProperties)
                colours += fmt::format("{} {} {} ", c.color.r, c.color.g, c.color.b);
            picked = colours;

            // Searching by the base class collects renderer, sky and fog setters in one pass. The
            // casts below then pick the place where each kind leaves its colour.
            auto users = world.FindObjectsOfType<RendererPaletteBase>();
            std::map<std::string, int> kinds;
            RenderSettings& settings = world.GetSubsystem<RenderSystem>().settings();
            for (RendererPaletteBase* u : users) {
                // Find gives null for an unknown key, so a slot name missing from the palette
                // stops the test and names the object that asked for it.
                const ColorProperty* want = palette->Find(u->colorKey.value);
                ASSERT_NE(want, nullptr) << u->name() << " asks for " << u->colorKey.value;
                ++kinds[u->TypeName()];
                if (auto* s = dynamic_cast<RendererPaletteSetter*>(u)) {
                    auto* rend = s->GetComponent<Renderer>();
                    ASSERT_NE(rend, nullptr);
                    // Reads the shared material, where the setter writes. The check comes after
                    // the level has run, so if two setters gave the same property of one material
                    // different colours, one of them would fail here.
                    Color got = rend->sharedMaterials()[s->materialIndex]->GetColor(s->shaderProperty);
                    EXPECT_TRUE(Near(got, want->color)) << u->name() << " " << s->shaderProperty;
                } else if (auto* s = dynamic_cast<SkyboxPaletteSetter*>(u)) {
                    ASSERT_NE(settings.skybox, nullptr);
                    EXPECT_TRUE(Near(settings.skybox->GetColor(s->shaderProperty), want->color));
                } else if (dynamic_cast<FogPaletteSetter*>(u)) {
                    EXPECT_TRUE(Near(settings.fogColor, want->color));
                }
            }
            // The subscript gives 0 for a kind that was not met, so a level without sky or fog
            // setters fails these checks in the ordinary way.
            EXPECT_GE(kinds["RendererPaletteSetter"], 8);
            EXPECT_EQ(kinds["SkyboxPaletteSetter"], 2);
            EXPECT_EQ(kinds["FogPaletteSetter"], 1);
            // No part of the track keeps a colour of its own; the enemies, hostages and level
            // objects of its encounters wear their own.
            auto* track = world.ActiveScene().FindObjectOfType<Korvel::PathCreator::Path>();
            ASSERT_NE(track, nullptr);
            // Only renderers below the track are looked at, and one with an EnemiesTrigger above
            // it is skipped. The check asks for a setter on the same object; the loop above has
            // already compared its colour.
            for (MeshRenderer* m : track->GetComponentsInChildren<MeshRenderer>())
                if (!m->GetComponentInParent<Vantor::EnemiesTrigger>()) {
                    EXPECT_NE(m->GetComponent<RendererPaletteSetter>(), nullptr)
                        << m->name() << " has a fixed colour";
                }
            // These are the messages setters log for a missing slot or shader property, so a
            // lookup that failed during the run shows up even if the colours above agree.
            EXPECT_FALSE(Log::Contains("No color property named")) << level;
            EXPECT_FALSE(Log::Contains("No shader property named")) << level;
        }
        // emplace leaves an existing entry alone. If levels 3 and 7 had the same colours, the call
        // for 7 would return fresh as false with at pointing to level 3, and the message would
        // name both.
        auto [at, fresh] = levelOf.emplace(picked, level);
        EXPECT_TRUE(fresh) << "levels " << at->second << " and " << level << " share a palette";
    }
}

TEST(Palettes, RandomPickStaysWithinTheListAndReachesEveryEntry) {
    struct Case {
        int palettes;
        int starts;
    };
    // One palette must be picked every time. Three palettes over 300 starts should get about 100
    // picks each, and the bound 300 / 3 / 2 asks for more than 50.
    for (Case c : {Case{1, 20}, Case{3, 300}}) {
        SCOPED_TRACE(c.palettes);
        TestWorld tw;
        // Starts with no active palette, so the first one found after a step must have come from
        // the picker.
        SetupWith(tw.world(), nullptr);
        std::vector<std::shared_ptr<ColorPalette>> list;
        for (int i = 0; i < c.palettes; ++i)
            list.push_back(Palette({{"Ground", Color(float(i) / 4, 0, 0, 1)}}));
        std::map<ColorPalette*, int> seen;
        for (int i = 0; i < c.starts; ++i) {
            // Each round needs a new picker because the choice is made when it starts. The list
            // has to be filled before the step that starts it.
            auto* picker = tw.CreateWith<RandomPalettePicker>("Picker");
            picker->palettes = list;
            tw.Step();
            ASSERT_NE(picker->picked(), nullptr);
            // Counting by raw pointer works because the list keeps every palette alive for the
            // whole case, so no address is used twice.
            ++seen[picker->picked().get()];
            EXPECT_EQ(ProjectColorSetup::Instance(tw.world())->activePalette, picker->picked());
            tw.world().Destroy(&picker->gameObject());
        }
        // Together with the membership check below, this shows that the palettes picked are
        // exactly those in the list.
        ASSERT_EQ(seen.size(), size_t(c.palettes));
        for (auto& [p, n] : seen) {
            EXPECT_TRUE(std::any_of(list.begin(), list.end(), [p = p](auto& e) { return e.get() == p; }));
            // Uniform: each of n entries within a loose band around starts / n.
            EXPECT_GT(n, c.starts / c.palettes / 2);
        }
    }
}

// The rules of one update, on renderers built in code.
TEST(Palettes, SlotUsersColourSharedMaterialsSkyAndInterface) {
    TestWorld tw;
    auto palette = Palette({{"Ground", Color(1, 0.5f, 0, 1)},
                            {"Line", Color(0, 0, 1, 1)},
                            {"Sky", Color(0.2f, 0.4f, 0.9f, 1)},
                            {"Button", Color(0, 1, 0, 1)}});
    auto setup = SetupWith(tw.world(), palette);
    // The sky setter needs a material to write to. Without this one it would log a warning and
    // break the count at the end.
    tw.world().GetSubsystem<RenderSystem>().settings().skybox = Material::Create("Skybox");

    // Two slots of one renderer: the second material's outline only.
    auto first = Material::Create("Toon"), second = Material::Create("Toon");
    auto* twoSlots = tw.Create("Two slots");
    twoSlots->AddComponent<MeshRenderer>(nullptr, std::vector<MaterialPtr>{first, second});
    auto* line = twoSlots->AddComponent<RendererPaletteSetter>();
    line->colorKey.value = "Line";
    // Index 1 sends the colour to the second material, so `first` must keep its outline although
    // both sit on the same renderer.
    line->materialIndex = 1;
    line->shaderProperty = "_OutlineColor";
    // A renderer sharing `first`, and a sky and an image.
    auto* sharer = Box(tw, "Sharer", first);
    // Only the key is set. The defaults, material 0 and its _Color property, decide where the
    // colour goes.
    sharer->gameObject().AddComponent<RendererPaletteSetter>()->colorKey.value = "Ground";
    auto* sky = tw.CreateWith<SkyboxPaletteSetter>("Sky");
    sky->colorKey.value = "Sky";
    auto* ui = tw.Create("Button");
    auto* image = ui->AddComponent<UI::Image>();
    ui->AddComponent<UIColorPaletteSetter>()->colorKey.value = "Button";
    // Taken after the last material is made and before the update, so a copy made by any setter
    // would raise the count.
    uint64_t materialsBefore = Material::CreatedCount();

    // No frame is stepped: this one call has to find the setters in the scene and colour their
    // targets.
    setup->UpdateSceneMaterialColors(tw.world());

    EXPECT_TRUE(Near(second->GetColor("_OutlineColor"), Color(0, 0, 1, 1)));
    EXPECT_TRUE(Near(first->GetColor("_OutlineColor"), Color::Black())) << "slot 0 untouched";
    EXPECT_TRUE(Near(first->GetColor("_Color"), Color(1, 0.5f, 0, 1))) << "the shared material itself";
    // This renderer has no setter for slot 0. It shows the new colour because it holds the same
    // material as the sharer.
    EXPECT_TRUE(
        Near(twoSlots->GetComponent<MeshRenderer>()->sharedMaterials()[0]->color(), Color(1, 0.5f, 0, 1)));
    EXPECT_TRUE(Near(tw.world().GetSubsystem<RenderSystem>().settings().skybox->GetColor("_SkyColor1"),
                     Color(0.2f, 0.4f, 0.9f, 1)));
    EXPECT_TRUE(Near(image->color, Color(0, 1, 0, 1)));
    EXPECT_EQ(Material::CreatedCount(), materialsBefore) << "shared materials are coloured, never copied";
    // Every key is in the palette and every property exists, so a warning here would mean a lookup
    // went wrong.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}

TEST(Palettes, TwoUsersOfOneMaterialEndWithTheColourUpdatedLast) {
    TestWorld tw;
    auto setup = SetupWith(tw.world(), Palette({{"A", Color(1, 0, 0, 1)}, {"B", Color(0, 1, 0, 1)}}));
    auto shared = Material::Create("Toon");
    auto* a = Box(tw, "A", shared)->gameObject().AddComponent<RendererPaletteSetter>();
    auto* b = Box(tw, "B", shared)->gameObject().AddComponent<RendererPaletteSetter>();
    a->colorKey.value = "A";
    b->colorKey.value = "B";
    // Both setters write _Color of the same material, so the later write wins. B was created after
    // A, and its green is what remains.
    setup->UpdateSceneMaterialColors(tw.world());
    EXPECT_TRUE(Near(shared->color(), Color(0, 1, 0, 1)));
    // Calling one setter directly reads the active palette again and overwrites the shared
    // material, whoever wrote to it last.
    a->SetPaletteColor();
    EXPECT_TRUE(Near(shared->color(), Color(1, 0, 0, 1)));
}

TEST(Palettes, MissingSlotsAndPropertiesWarnAndColourBlack) {
    TestWorld tw;
    auto setup = SetupWith(tw.world(), Palette({{"Ground", Color(1, 1, 0, 1)}}));
    auto m1 = Material::Create("Toon"), m2 = Material::Create("Toon"), unlit = Material::Create("Unlit");
    // Starts m1 as white, so the black found later must have been written by the setter.
    m1->SetMainColor(Color(1, 1, 1, 1));
    // The key differs from the slot "Ground" only in its first letter, which is enough to miss
    // because keys are compared with case.
    for (auto [name, mat] : {std::pair{"Lost 1", m1}, {"Lost 2", m2}})
        Box(tw, name, mat)->gameObject().AddComponent<RendererPaletteSetter>()->colorKey.value = "ground";
    // The slot exists, but the Unlit material has no _OutlineColor. This separates a missing
    // property from a missing slot.
    auto* noOutline = Box(tw, "Plain", unlit)->gameObject().AddComponent<RendererPaletteSetter>();
    noOutline->colorKey.value = "Ground";
    noOutline->shaderProperty = "_OutlineColor";
    auto* outOfRange =
        Box(tw, "Beyond", Material::Create("Toon"))->gameObject().AddComponent<RendererPaletteSetter>();
    outOfRange->colorKey.value = "Ground";
    // The renderer has a single material, so index 3 lies outside its list. The setter has to
    // report that without reading past the end.
    outOfRange->materialIndex = 3;
    // The world has no sky material.
    tw.CreateWith<SkyboxPaletteSetter>("Sky")->colorKey.value = "Ground";

    setup->UpdateSceneMaterialColors(tw.world());

    EXPECT_TRUE(Near(m1->color(), Color::Black())) << "a lookup by the wrong case finds nothing";
    EXPECT_TRUE(Near(m2->color(), Color::Black()));
    for (const char* who : {"Lost 1", "Lost 2"})
        EXPECT_TRUE(
            Log::Contains(std::string("No color property named ground found. Please check the color id "
                                      "again on gameobject ") +
                              who,
                          LogLevel::Warning));
    // Either message is accepted for either object: Plain asks for _OutlineColor, while Beyond
    // keeps the default _Color.
    for (const char* who : {"Plain", "Beyond"})
        EXPECT_TRUE(
            Log::Contains(std::string("No shader property named _OutlineColor found. Please check the "
                                      "shader property again on gameobject ") +
                              who,
                          LogLevel::Warning) ||
            Log::Contains(std::string("No shader property named _Color found. Please check the shader "
                                      "property again on gameobject ") +
                              who,
                          LogLevel::Warning))
            << who;
    EXPECT_TRUE(
        Log::Contains("No shader property named _SkyColor1 found. Please check the shader property again "
                      "on gameobject Sky",
                      LogLevel::Warning));
    // Two lost keys, the missing outline, the index out of range and the absent sky material make
    // five. A setter that warned twice would break the count.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 5u) << "one warning per user";
}

TEST(Palettes, WithoutASetupAnywhereTheLookupLogsTheErrorAndNothingIsColoured) {
    TestWorld tw;
    // Every path reads as missing, so the setup can be neither found in the world nor loaded from
    // content.
    tw.world().GetSubsystem<ContentCache>().SetFileSource(
        [](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    EXPECT_EQ(ProjectColorSetup::Instance(tw.world()), nullptr);
    EXPECT_TRUE(Log::Contains("[SingletonScriptableObject] Something is wrong. Can't find the object - "
                              "Vantor::ProjectColorSetup. Make sure it's on the Resources folder.",
                              LogLevel::Error));
    auto* picker = tw.CreateWith<RandomPalettePicker>("Picker");
    // The list has an entry to choose, so a null pick can only come from the missing setup.
    picker->palettes = {Palette({})};
    tw.Step();
    EXPECT_EQ(picker->picked(), nullptr);
}

// A slot user spawned after the level picked its palette colours itself when it starts.
TEST(Palettes, ASlotUserStartingLaterTakesTheActivePalette) {
    TestWorld tw;
    SetupWith(tw.world(), Palette({{"Prop", Color(0, 0.5f, 1, 1)}}));
    auto m = Material::Create("Toon");
    Box(tw, "Late", m)->gameObject().AddComponent<RendererPaletteSetter>()->colorKey.value = "Prop";
    // Nothing calls UpdateSceneMaterialColors here. The step starts the setter, and starting is
    // what makes it read the active palette.
    tw.Step();
    EXPECT_TRUE(Near(m->color(), Color(0, 0.5f, 1, 1)));
}

TEST(Palettes, AuthoringActionsKeepEntriesInStepWithTheSlotList) {
    auto settings = std::make_shared<ColorPaletteSettings>();
    settings->colorIds = {"Sky", "Ground", "Rider"};
    ColorPalette p;
    p.settings = settings;
    // Init builds one entry for each slot id, in list order, with black as the first colour.
    p.Init();
    ASSERT_EQ(p.colorProperties.size(), 3u);
    EXPECT_EQ(p.colorProperties[2].colorId, "Rider");
    EXPECT_TRUE(Near(p.colorProperties[1].color, Color::Black()));

    struct Case {
        std::vector<std::string> ids;
        std::vector<std::string> want;
    };
    // The old entries are Sky, Ground and Rider. The shorter list drops the third, and the longer
    // one adds Fog as a new black entry.
    for (const Case& c : {Case{{"Top", "Floor"}, {"Top", "Floor"}},
                          Case{{"Top", "Floor", "Rider", "Fog"}, {"Top", "Floor", "Rider", "Fog"}}}) {
        ColorPalette q;
        q.settings = std::make_shared<ColorPaletteSettings>();
        q.settings->colorIds = c.ids;
        q.colorProperties = {
            {"Sky", Color(1, 0, 0, 1)}, {"Ground", Color(0, 1, 0, 1)}, {"Rider", Color(0, 0, 1, 1)}};
        // Entries are matched to the list by position: slot 0 turns from Sky into Top and keeps
        // its red. A renamed slot therefore keeps its colour, while reordering the list would pass
        // colours on to other slots.
        q.UpdatePropertiesIfSettingsChanged();
        ASSERT_EQ(q.colorProperties.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(q.colorProperties[i].colorId, c.want[i]);
        EXPECT_TRUE(Near(q.colorProperties[0].color, Color(1, 0, 0, 1))) << "renamed, colour kept";
        if (c.want.size() > 3) {
            EXPECT_TRUE(Near(q.colorProperties[3].color, Color::Black()));
        }
    }
    // The settings pointer is null here, so the update has no list to follow and must leave the
    // entry alone.
    ColorPalette bare;
    bare.colorProperties = {{"Sky", Color(1, 0, 0, 1)}};
    bare.UpdatePropertiesIfSettingsChanged();
    EXPECT_EQ(bare.colorProperties.size(), 1u) << "without settings nothing changes";
}

} // namespace
