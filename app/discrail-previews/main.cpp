// discrail-previews: renders the shop's preview sprites of every catalogue item from its variant
// prefab, through the GL device on an offscreen context (SDL's offscreen driver when there is no
// display). The owned picture (previewFg) is the model in its colours on a clear background; the
// locked picture (previewBg) is the same outline as a flat silhouette. Each picture is drawn twice,
// over black and over white, and the two are compared to recover how much each pixel covers, so
// outlines and soft edges keep their coverage. Reads the catalogue from prefabs/items/Items.json
// and each item's file for its model and picture paths; rerun after a variant changes.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/Figure.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Preview {
    std::string model, fg, bg, type;
};

bool ReadJson(const fs::path& file, json& out) {
    std::ifstream in(file);
    if (!in) return false;
    out = json::parse(in, nullptr, false);
    return !out.is_discarded();
}

// One picture of the model: the stage is built anew for every render so nothing carries over.
Engine::Image Render(Engine::GameWindow& window, const Preview& p, const Engine::Color& clear,
                     int settleFrames, std::string& error) {
    Engine::World world;
    world.GetSubsystem<Engine::RenderSystem>().SetDevice(&window.device());
    window.BeginFrame();
    Engine::GameObject* template_ = Engine::Resources::Load<Engine::GameObject>(world, p.model, nullptr);
    if (!template_) {
        error = p.model + ": the variant prefab did not load";
        return {};
    }
    auto* camGo = world.CreateGameObject("Camera");
    auto* cam = camGo->AddComponent<Engine::Camera>();
    cam->clearFlags = Engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = clear;
    cam->fieldOfView = 30;
    cam->nearClipPlane = 0.05f;
    auto* lightGo = world.CreateGameObject("Light");
    lightGo->AddComponent<Engine::Light>();
    lightGo->transform().SetEulerAngles({50, -30, 0});

    if (p.type == "Hand") {
        // The first-person arm, held out towards the viewer with the hand up, as the rider holds it.
        auto* pivot = world.CreateGameObject("Pivot");
        pivot->transform().SetEulerAngles({0, 0, -28});
        auto* armGo = world.CreateGameObject("Arm", &pivot->transform());
        armGo->SetActive(false); // the figure builds when it wakes, from the spec set here
        auto* figure = armGo->AddComponent<Engine::Figure>();
        figure->figure = Engine::Resources::Load<Engine::FigureSpec>(world, "figures/hand_male", nullptr);
        armGo->SetActive(true);
        // Upside down the arm rises from the shoulder; the forearm and hand sit round the origin.
        armGo->transform().SetLocalEulerAngles({0, 0, 180});
        armGo->transform().SetLocalPosition({0.24f, -0.46f, 0});
        world.Instantiate(*template_, &armGo->transform());
        camGo->transform().SetPosition({0.45f, 0.2f, -1.05f});
        camGo->transform().LookAt(Engine::Vector3{0.0f, 0.02f, 0.0f});
    } else {
        // The disc tipped towards the viewer so its face shows.
        auto* holder = world.CreateGameObject("Disc");
        holder->transform().SetEulerAngles({-68, 0, 0});
        world.Instantiate(*template_, &holder->transform());
        camGo->transform().SetPosition({0, 0, -1.12f});
        camGo->transform().LookAt(Engine::Vector3{0, 0, 0});
    }
    for (int i = 0; i < settleFrames; ++i) {
        window.BeginFrame();
        world.Step(1.0f / 45.0f);
    }
    return window.device().ReadPixels();
}

bool WritePictures(const fs::path& root, const Preview& p, const Engine::Image& black,
                   const Engine::Image& white, std::string& error) {
    if (black.width != white.width || black.height != white.height || black.rgba.empty()) {
        error = p.model + ": the two renders differ in size";
        return false;
    }
    Engine::Image fg = black, bg = black;
    for (size_t i = 0; i < black.rgba.size(); i += 4) {
        // Over black a pixel is c*a; over white it is c*a + (1 - a).
        float spread = 0;
        for (int k = 0; k < 3; ++k)
            spread += float(white.rgba[i + k]) - float(black.rgba[i + k]);
        float a = std::clamp(1.0f - spread / (3.0f * 255.0f), 0.0f, 1.0f);
        uint8_t alpha = uint8_t(std::lround(a * 255));
        for (int k = 0; k < 3; ++k)
            fg.rgba[i + k] =
                a > 0.004f ? uint8_t(std::clamp(std::lround(black.rgba[i + k] / a), 0L, 255L)) : 0;
        fg.rgba[i + 3] = alpha;
        // The locked silhouette: one deep slate colour, a shade lighter inside the outline.
        bg.rgba[i + 0] = 38;
        bg.rgba[i + 1] = 44;
        bg.rgba[i + 2] = 66;
        bg.rgba[i + 3] = alpha;
    }
    for (const auto& [file, img] : {std::pair{p.fg, &fg}, std::pair{p.bg, &bg}}) {
        fs::path out = root / file;
        fs::create_directories(out.parent_path());
        // The rasteriser may move an edge pixel by a unit between runs; a picture that is the same
        // but for that is left as it is, so a rerun over unchanged models changes no file.
        if (auto old = Engine::ReadPng(out.string())) {
            Engine::ImageDifference d = Engine::CompareImages(*old, *img, 4);
            if (d.sameSize && d.pixelsOverTolerance <= size_t(img->width * img->height / 500)) continue;
        }
        std::string why;
        if (!Engine::WritePng(out.string(), *img, &why)) {
            error = out.string() + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Renders the item preview sprites from the variant prefabs"};
    std::string contentDir = Engine::ContentCache::DefaultRoot().string();
    int size = 256;
    std::string only;
    app.add_option("--content", contentDir, "content folder")->capture_default_str();
    app.add_option("--size", size, "picture size in pixels")
        ->capture_default_str()
        ->check(CLI::Range(32, 1024));
    app.add_option("--only", only, "render only the items whose file path contains this");
    CLI11_PARSE(app, argc, argv);

    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const fs::path root = contentDir;
    Engine::ContentCache::SetDefaultRoot(root);

    json items;
    if (!ReadJson(root / "prefabs/items/Items.json", items)) {
        std::fprintf(stderr, "discrail-previews: %s: not readable JSON\n",
                     (root / "prefabs/items/Items.json").c_str());
        return 1;
    }
    std::vector<Preview> previews;
    for (const json& comp : items.value("components", json::array())) {
        if (comp.value("type", "") != "ItemsManager") continue;
        for (const json& path : comp["fields"].value("items", json::array())) {
            std::string file = path.get<std::string>();
            if (!only.empty() && file.find(only) == std::string::npos) continue;
            json item;
            if (!ReadJson(root / (file + ".json"), item)) {
                std::fprintf(stderr, "discrail-previews: %s.json: not readable JSON\n", file.c_str());
                return 1;
            }
            std::string type = item.value("itemType", "");
            type = type.substr(type.find_last_of('/') + 1);
            previews.push_back(
                {item.value("model", ""), item.value("previewFg", ""), item.value("previewBg", ""), type});
        }
    }

    Engine::WindowOptions o;
    o.width = o.height = o.referenceWidth = o.referenceHeight = size;
    o.hidden = true;
    o.vsync = false;
    o.highDpi = false;
    std::string error;
    auto window = Engine::GameWindow::Create(o, error);
    if (!window) {
        std::fprintf(stderr, "discrail-previews: no GL context: %s\n", error.c_str());
        return 1;
    }
    for (const Preview& p : previews) {
        if (p.model.empty() || p.fg.empty() || p.bg.empty()) {
            std::fprintf(stderr, "discrail-previews: an item lacks its model or picture paths\n");
            return 1;
        }
        Engine::Image black = Render(*window, p, {0, 0, 0, 1}, 3, error);
        Engine::Image white = Render(*window, p, {1, 1, 1, 1}, 3, error);
        if (!error.empty() || !WritePictures(root, p, black, white, error)) {
            std::fprintf(stderr, "discrail-previews: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s -> %s, %s\n", p.model.c_str(), p.fg.c_str(), p.bg.c_str());
    }
    return 0;
}
