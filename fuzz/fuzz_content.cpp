// Feeds arbitrary bytes to the scene and prefab loader under the game's own composition root. An
// input holds up to four files separated by NUL bytes: a level scene, two prefabs and a settings
// asset, which can refer to one another and to every shipped content file (scenes, prefabs, UI
// screens), so the game's components load with the field tables and services they have in the
// game. Each input gets a fresh world with the global part built, is loaded at once and
// asynchronously, instantiated, stepped and torn down, so both the refusal paths and the live
// paths run under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/GameRoot.h"

namespace FuzzContent {

using namespace Engine;

enum class Kind { A, B, C };
DR_ENUM_NAMES(Kind, {"A", Kind::A}, {"B", Kind::B}, {"C", Kind::C})

struct Record {
    int n = 0;
    std::vector<float> values;
    Ref<GameObject> link;
    void FromJson(JsonReader& r) { r.Field("n", n).Field("values", values).Field("link", link); }
};

struct Settings {
    float speed = 1;
    std::vector<Record> records;
    std::shared_ptr<Settings> next;
    Ref<GameObject> prefab;
    void FromJson(JsonReader& r) {
        r.Field("speed", speed).Field("records", records).Field("next", next).Field("prefab", prefab);
    }
};

class Probe : public Component {
    DR_COMPONENT(Probe)
public:
    bool b = false;
    int8_t small = 0;
    uint32_t big = 0;
    double d = 0;
    std::string s;
    Vector2 v2{0};
    Vector4 v4{0};
    Quaternion q{1, 0, 0, 0};
    Color c;
    Kind kind = Kind::A;
    std::vector<std::vector<int>> grid;
    Record record;
    Ref<GameObject> go;
    Ref<Transform> t;
    Ref<Probe> peer;
    std::vector<Ref<Probe>> peers;
    std::shared_ptr<Settings> settings;
    AnimationCurve curve;
    SceneEvent<int> onPoke;

    void Poke(int n) {
        _sink += static_cast<size_t>(n & 3) + static_cast<size_t>(curve.Evaluate(float(n)) > 0);
    }

    // Touch whatever the file wired up, so a bad reference shows as a sanitizer report.
    void Awake() override {
        if (go) _sink += go->name().size();
        if (t) _sink += static_cast<size_t>(t->position().x != 0);
        if (peer) _sink += peer->s.size();
        for (auto& p : peers)
            if (p) _sink += static_cast<size_t>(p->big);
        if (settings) _sink += settings->records.size();
        if (record.link) _sink += record.link->transform().childCount();
    }
    void Update() override {
        onPoke.Invoke(static_cast<int>(_sink & 7));
        if (peer && peer.get() != this && _sink % 7 == 3) world().Destroy(&peer->gameObject());
    }

private:
    size_t _sink = 0;
};

REGISTER_COMPONENT(Probe) {
    fields.Add("b", &Probe::b)
        .Add("small", &Probe::small)
        .Add("big", &Probe::big)
        .Add("d", &Probe::d)
        .Add("s", &Probe::s)
        .Add("v2", &Probe::v2)
        .Add("v4", &Probe::v4)
        .Add("q", &Probe::q)
        .Add("c", &Probe::c)
        .Add("kind", &Probe::kind)
        .Add("grid", &Probe::grid)
        .Add("record", &Probe::record)
        .Add("go", &Probe::go)
        .Add("t", &Probe::t)
        .Add("peer", &Probe::peer)
        .Add("peers", &Probe::peers)
        .Add("settings", &Probe::settings)
        .Add("curve", &Probe::curve)
        .Add("onPoke", &Probe::onPoke);
    fields.Method("Poke", &Probe::Poke);
}

// Fixed asset files every input may name: a 2 x 2 picture, a short sound, and the JSON assets
// that refer to them, so asset fields reach their decoders and sharing paths.
void AddAssetFiles(std::map<std::string, std::string>& files) {
    static const char kPng[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02"
        "\x00\x00\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x13\x49\x44"
        "\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x0c\x81\x34\x08\x34\x00\x00\x49\x49"
        "\x09\x78\x28\xa0\xdb\x77\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    files["t.png"] = std::string(kPng, sizeof kPng - 1);
    // 16-bit mono PCM, 8 frames at 8000 Hz.
    std::string wav = "RIFF";
    auto u32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&wav](uint16_t v) {
        wav += static_cast<char>(v & 0xff);
        wav += static_cast<char>(v >> 8);
    };
    u32(36 + 16);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    wav += "data";
    u32(16);
    for (int i = 0; i < 8; ++i)
        u16(static_cast<uint16_t>(i * 1000));
    files["a.wav"] = wav;
    files["ui/atlas.json"] = R"({"texture": "t.png", "sprites": {"a": [0, 0, 1, 1], "b": [1, 0, 1, 2]}})";
    files["materials/m.json"] =
        R"({"shader": "Toon", "colors": {"_Color": "#FF8000"}, "textures": {"_MainTex": "t.png"}})";
    files["meshes/m.json"] = R"({"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "submeshes": [[0, 1, 2]]})";
    files["curves/c.json"] = R"({"keys": [[0, 0, 0, 1], [1, 1]], "postWrapMode": "PingPong"})";
}

// Every shipped content file, read once: inputs refer to them as the game's scenes do.
const std::map<std::string, std::string>& Shipped() {
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> out;
        const auto root = ContentCache::DefaultRoot();
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".json") continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out[std::filesystem::relative(it->path(), root).generic_string()] = text.str();
        }
        return out;
    }();
    return files;
}

void Run(const uint8_t* data, size_t size) {
    // The input's scene is level "1", so the game gives it a level container as it would.
    static const char* kNames[] = {"scenes/levels/1.json", "prefabs/a.json", "prefabs/b.json",
                                   "settings/s.json"};
    std::map<std::string, std::string> files = Shipped();
    files["build.json"] = R"({"scenes": ["scenes/base.json", "scenes/levels/1.json", "scenes/UI.json"]})";
    files["scenes/base.json"] = R"({"objects": [{"name": "base"}]})";
    AddAssetFiles(files);
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int i = 0; i < 4 && start <= input.size(); ++i) {
        size_t end = input.find('\0', start);
        if (end == std::string::npos) end = input.size();
        files[kNames[i]] = input.substr(start, end - start);
        start = end + 1;
    }

    World world;
    auto& cache = world.GetSubsystem<ContentCache>();
    cache.SetFileSource([&files](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    });
    world.GetSubsystem<Korvel::GameRoot>().BuildGlobal();
    auto& scenes = world.GetSubsystem<SceneManager>();
    scenes.LoadScene(0);

    if (scenes.LoadScene(1, LoadSceneMode::Additive)) {
        world.Step(1.0f / 45.0f);
        if (GameObject* prefab = Resources::Load<GameObject>(world, "prefabs/a", nullptr)) {
            GameObject* copy = world.Instantiate(*prefab, Vector3(1, 2, 3), Math::Identity);
            world.Step(1.0f / 45.0f);
            world.Destroy(copy);
        }
        Resources::Load<Settings>(world, "settings/s", nullptr);
        world.Step(1.0f / 45.0f);
    }

    // The asynchronous path, held for a few frames, replacing everything.
    cache.Clear();
    scenes.asyncNodesPerFrame = 2;
    auto op = scenes.LoadSceneAsync(1);
    op->allowSceneActivation = false;
    for (int frame = 0; frame < 64 && !op->isDone(); ++frame) {
        if (frame == 8) op->allowSceneActivation = true;
        world.Step(1.0f / 45.0f);
    }
    world.Step(1.0f / 45.0f);
    Log::ClearEntries();
}

} // namespace FuzzContent

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetConsole(false);
    // Player data of the runs (preferences, save file) goes to a folder of its own.
    Engine::DataFolder::Set(std::filesystem::temp_directory_path() / "discrail-fuzz-content");
    FuzzContent::Shipped();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 18) return 0;
    FuzzContent::Run(data, size);
    return 0;
}
