#include "game/path/LevelAuthoring.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/ContentCache.h"
#include "engine/content/ObjectBuilder.h"
#include "engine/content/SceneWriter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/path/LevelBlock.h"
#include "game/path/Path.h"

namespace Korvel::PathCreator {

namespace fs = std::filesystem;
using namespace Engine;

namespace {

AuthorResult Fail(const std::string& file, const std::string& what) {
    return {AuthorResult::Status::Error, file + ": " + what};
}

fs::path FindContentRoot(const fs::path& file) {
    fs::path p = fs::absolute(file).parent_path();
    for (fs::path q = p; !q.empty(); q = q.parent_path()) {
        if (fs::exists(q / "build.json")) return q;
        if (q == q.root_path()) break;
    }
    return p;
}

bool ReadFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Through a temporary file and a rename, so a failed write never leaves half a level.
bool WriteFileAtomic(const fs::path& p, const std::string& text) {
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

} // namespace

AuthorResult RunLevelAuthoring(const AuthorOptions& o) {
    fs::path file = o.file;
    std::string text;
    if (!ReadFile(file, text)) return Fail(o.file, "cannot read the file");
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const std::exception& e) {
        return Fail(o.file, std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        return Fail(o.file, "expected a scene document {\"objects\": [...]}");
    SceneWriter::AssignIds(doc);

    World world;
    auto& cache = world.GetSubsystem<ContentCache>();
    fs::path root = o.contentRoot.empty() ? FindContentRoot(file) : fs::path(o.contentRoot);
    cache.SetRoot(root);
    std::string rel = fs::relative(fs::absolute(file), fs::absolute(root)).generic_string();

    Scene& scene = world.ActiveScene();
    GameObject* holder = scene.CreateGameObject("(authoring)");
    holder->SetActive(false);
    std::vector<GameObject*> roots;
    SceneWriter writer;
    {
        ObjectBuilder builder(cache, rel, holder->transform());
        if (!builder.BeginScene(std::make_shared<const Json>(doc)))
            return Fail(o.file, builder.error().Message());
        while (!builder.Step(1u << 20)) {
        }
        if (builder.failed()) return Fail(o.file, builder.error().Message());
        writer.Track(builder.ids());
        roots = builder.TopObjects();
    }
    world.BeginActivationBatch();
    for (auto* top : roots)
        top->transform().SetParent(nullptr, false);
    world.DestroyImmediate(holder);
    world.EndActivationBatch();

    Path* path = scene.FindObjectOfType<Path>(true);
    std::vector<LevelBlock*> blocks = scene.FindObjectsOfType<LevelBlock>(true);
    if (!o.block.empty()) {
        std::erase_if(blocks, [&](LevelBlock* b) { return b->gameObject().name() != o.block; });
        if (blocks.empty()) return Fail(o.file, "no block named '" + o.block + "'");
    }

    for (const std::string& cmd : o.commands) {
        Log::ClearEntries();
        if (cmd == "setup-tile" || cmd == "add-nodes-and-trigger" || cmd == "default-setup") {
            if (blocks.empty()) return Fail(o.file, "no LevelBlock in the level");
            for (auto* b : blocks) {
                if (cmd == "setup-tile")
                    b->SetupTile();
                else if (cmd == "add-nodes-and-trigger")
                    b->AddNodesAndTrigger();
                else
                    b->DefaultSetup();
                if (Log::Contains("Tile not found!", LogLevel::Error))
                    return Fail(o.file, "block '" + b->gameObject().name() + "': Tile not found!");
            }
        } else if (cmd == "generate-connectors" || cmd == "create-path") {
            if (!path) return Fail(o.file, "no Path in the level");
            path->GetNodes(); // the stored list may still name nodes the block commands replaced
            if (cmd == "generate-connectors")
                path->GenerateConnectorNodes();
            else
                path->CreatePath();
        } else {
            return Fail(o.file,
                        "unknown command '" + cmd +
                            "' (setup-tile, add-nodes-and-trigger, default-setup, generate-connectors, "
                            "create-path)");
        }
    }

    std::string error;
    Json out = doc;
    if (!writer.Write(out, scene.GetRootGameObjects(), error)) return Fail(o.file, error);
    std::string result = out.dump(2) + "\n";
    AuthorResult r;
    r.notSaved = writer.skipped;
    if (result == text) {
        r.status = AuthorResult::Status::Unchanged;
    } else if (o.check) {
        r.status = AuthorResult::Status::WouldChange;
    } else if (!WriteFileAtomic(file, result)) {
        return Fail(o.file, "cannot write the file");
    } else {
        r.status = AuthorResult::Status::Written;
    }
    return r;
}

} // namespace Korvel::PathCreator
