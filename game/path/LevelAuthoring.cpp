/*
 * Runs authoring commands on a level file outside the game and saves the outcome. The JSON is
 * parsed and built into live objects in a private World, the commands change those objects in the
 * order given, and a SceneWriter carries the changes back into a copy of the document. That copy
 * must then pass the trigger pairing check and a trial load. Only after this is the file replaced,
 * so an error in an earlier step leaves it as it was.
 */
#include "game/path/LevelAuthoring.h"
#include "game/enemies/EnemyAuthoring.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/character/RagdollSetter.h"
#include "engine/content/ContentCache.h"
#include "engine/content/ObjectBuilder.h"
#include "engine/content/SceneWriter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/path/LevelBlock.h"
#include "game/path/LevelGenerator.h"
#include "game/path/Path.h"
#include "game/scoring/StarsAndGems.h"

namespace Korvel::PathCreator {

namespace fs = std::filesystem;
using namespace Engine;

namespace {

AuthorResult Fail(const std::string& file, const std::string& what) {
    AuthorResult r;
    r.status = AuthorResult::Status::Error;
    r.message = file + ": " + what;
    return r;
}

// The nearest folder at or above the file's own that holds build.json; without one, the file's own
// folder.
fs::path FindContentRoot(const fs::path& file) {
    fs::path p = fs::absolute(file).parent_path();
    for (fs::path q = p; !q.empty(); q = q.parent_path()) {
        if (fs::exists(q / "build.json")) return q;
        // The parent of the root path is the root itself, so without this break the loop would
        // never end.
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

// Reads errno, so call it straight after the failed call, before any cleanup that could overwrite
// it.
std::string SystemReason(const std::string& what, const fs::path& p) {
    return what + " " + p.string() + ": " + std::strerror(errno);
}

// Through a temporary file beside the target and a rename, so a failed write never leaves half a
// level: the data reaches the disk before the rename, and the rename before we report success.
// A symlink is written through to its target, the target keeps its mode, and a file nobody may
// write is refused rather than replaced. Empty on success, else the reason with the system's words.
std::string WriteFileAtomic(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        target = fs::canonical(file, ec);
        if (ec) return "cannot follow the symlink " + file.string() + ": " + ec.message();
    }
    struct stat st {};
    // The target has to exist already: its mode and owner are copied to the replacement, and a
    // missing file is an error here.
    if (::stat(target.c_str(), &st) != 0) return SystemReason("cannot read the mode of", target);
    // Root may write anything, so the mode bits decide as well as the access check.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
        return target.string() + " is read-only; make it writable to let the tool replace it";
    // Keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes 0644.
    const mode_t mode = st.st_mode & 07777;

    fs::path tmp = target;
    tmp += ".tmp";
    // O_TRUNC empties a temporary left behind by an interrupted run, so old bytes cannot trail the
    // new text.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return SystemReason("cannot create", tmp);
    auto fail = [&](const std::string& what) {
        // The reason is built first because close and unlink may change errno.
        std::string reason = SystemReason(what, tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return reason;
    };
    // The umask may have narrowed the mode; an existing temporary keeps its own.
    if (::fchmod(fd, mode) != 0) return fail("cannot set the mode of");
    // An ordinary user may not give a file away, so EPERM is accepted and the new file keeps the
    // owner it was created with.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) return fail("cannot set the owner of");
    // One write may take only part of the text. If 4096 of 10000 bytes go out, done becomes 4096
    // and the next call sends the remaining 5904; an interrupted call is repeated from the same
    // place.
    for (size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write");
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot flush");
    // Does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        std::string reason = SystemReason("cannot close", tmp);
        ::unlink(tmp.c_str());
        return reason;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        std::string reason = SystemReason("cannot replace", target);
        ::unlink(tmp.c_str());
        return reason;
    }
    // A bare file name such as "level.json" has no parent path, so the current folder stands in
    // for it. The folder is flushed because the rename is a change to its entries.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

// What the game's loader says of `doc`: built once more, rules between fields included, and
// thrown away. Empty when the game would load it.
std::string RefusalOf(ContentCache& cache, const std::string& file, const Json& doc, Scene& scene) {
    // The trial objects hang under an inactive holder, and destroying the holder at the end
    // removes them whether or not the build succeeded.
    GameObject* holder = scene.CreateGameObject("(check)");
    holder->SetActive(false);
    std::string message;
    {
        ObjectBuilder builder(cache, file, holder->transform());
        if (builder.BeginScene(std::make_shared<const Json>(doc))) {
            // Step does a limited share of the work per call and returns true when there is no
            // more to do.
            while (!builder.Step(1u << 20)) {
            }
        }
        // The message is copied out before Discard and before the builder goes out of scope.
        if (builder.failed()) message = builder.error().Message();
        builder.Discard();
    }
    cache.world().DestroyImmediate(holder);
    return message;
}

// The ragdoll setter's commands on every RagdollSetter of the file: "update-all",
// "change-masses:2" ... Empty when done, else why not.
std::string RunRagdollCommand(Scene& scene, const std::string& command) {
    // Command-line names on the left, the names RagdollSetter::Run receives on the right.
    static const std::pair<const char*, const char*> kNames[] = {{"update-all", "UpdateAll"},
                                                                 {"update-rigidbodies", "UpdateRigidBodies"},
                                                                 {"update-colliders", "UpdateColliders"},
                                                                 {"update-joints", "UpdateJoints"},
                                                                 {"change-masses", "ChangeMasses"},
                                                                 {"delete-all", "DeleteAll"}};
    // Splits at the first colon: "change-masses:2" gives op "change-masses" and argument "2".
    // Without a colon the argument stays empty.
    std::string op = command, argument;
    if (auto colon = op.find(':'); colon != std::string::npos) {
        argument = op.substr(colon + 1);
        op.resize(colon);
    }
    const char* name = nullptr;
    for (auto& [cli, method] : kNames)
        if (op == cli) name = method;
    if (!name) return "unknown command 'ragdoll-" + command + "'";
    float factor = 1;
    if (op == "change-masses") {
        char* end = nullptr;
        factor = argument.empty() ? 0 : std::strtof(argument.c_str(), &end);
        // The empty case is tested first because strtof was then not called and end is still null.
        // "2x" fails since end stops at the x; "inf", "nan", "0" and "-1" fail the tests on the
        // value.
        if (argument.empty() || *end != '\0' || !std::isfinite(factor) || factor <= 0)
            return "ragdoll-change-masses needs a positive factor (ragdoll-change-masses:2), got '" +
                   argument + "'";
    } else if (!argument.empty()) {
        return "ragdoll-" + op + " takes no value, got '" + argument + "'";
    }
    auto setters = scene.FindObjectsOfType<RagdollSetter>(true);
    if (setters.empty()) return "no RagdollSetter in the file";
    for (RagdollSetter* s : setters)
        s->Run(name, factor);
    return {};
}

} // namespace

AuthorResult RunLevelAuthoring(const AuthorOptions& o) {
    fs::path file = o.file;
    std::string text;
    // Cleared so that a stale error is not blamed on this read; if the stream fails without
    // setting errno, EIO is reported instead.
    errno = 0;
    if (!ReadFile(file, text))
        return Fail(o.file, std::string("cannot read the file: ") + std::strerror(errno ? errno : EIO));
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const std::exception& e) {
        return Fail(o.file, std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        return Fail(o.file, "expected a scene document {\"objects\": [...]}");
    // Runs before the document is built and before it is copied for output, so the objects the
    // writer tracks and the entries it updates share the same ids.
    SceneWriter::AssignIds(doc);

    World world;
    auto& cache = world.GetSubsystem<ContentCache>();
    fs::path root = o.contentRoot.empty() ? FindContentRoot(file) : fs::path(o.contentRoot);
    cache.SetRoot(root);
    // The builder is given the path relative to the content root, with forward slashes: root
    // /content and file /content/levels/a.json give "levels/a.json".
    std::string rel = fs::relative(fs::absolute(file), fs::absolute(root)).generic_string();

    Scene& scene = world.ActiveScene();
    GameObject* holder = scene.CreateGameObject("(authoring)");
    holder->SetActive(false);
    std::vector<GameObject*> roots;
    SceneWriter writer;
    {
        ObjectBuilder builder(cache, rel, holder->transform());
        // The commands may be about to make the stored samples agree again: check the result.
        builder.SetChecks(false);
        if (!builder.BeginScene(std::make_shared<const Json>(doc)))
            return Fail(o.file, builder.error().Message());
        while (!builder.Step(1u << 20)) {
        }
        if (builder.failed()) return Fail(o.file, builder.error().Message());
        // The ids and the top objects are taken while the builder is still alive.
        writer.Track(builder.ids());
        roots = builder.TopObjects();
    }
    // All roots leave the inactive holder within one activation batch. The holder is destroyed
    // only after they have moved out, or they would go with it.
    world.BeginActivationBatch();
    for (auto* top : roots)
        top->transform().SetParent(nullptr, false);
    world.DestroyImmediate(holder);
    world.EndActivationBatch();

    // May be null: only the path commands insist on a Path, and the pairing check is skipped
    // without one.
    Path* path = scene.FindObjectOfType<Path>(true);
    std::vector<LevelBlock*> blocks = scene.FindObjectsOfType<LevelBlock>(true);
    if (!o.block.empty()) {
        // The block option narrows the block commands alone; path, ragdoll, enemy and gem commands
        // still see the whole scene. Blocks that share the name are all kept.
        std::erase_if(blocks, [&](LevelBlock* b) { return b->gameObject().name() != o.block; });
        if (blocks.empty()) return Fail(o.file, "no block named '" + o.block + "'");
    }

    for (const std::string& cmd : o.commands) {
        // The tile check below reads the log, so entries from an earlier command must not be there
        // to be mistaken for this one's.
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
        } else if (cmd.starts_with("ragdoll-")) {
            // Drops the eight characters of "ragdoll-"; the enemy branch likewise drops the six of
            // "enemy-".
            if (std::string why = RunRagdollCommand(scene, cmd.substr(8)); !why.empty())
                return Fail(o.file, why);
        } else if (cmd.starts_with("enemy-")) {
            if (std::string why = Vantor::RunEnemyCommand(scene, cmd.substr(6)); !why.empty())
                return Fail(o.file, why);
        } else if (cmd == "gems-init-default" || cmd == "gems-generate") {
            auto generators = scene.FindObjectsOfType<GemGenerator>(true);
            if (generators.empty()) return Fail(o.file, "no GemGenerator in the file");
            for (GemGenerator* g : generators) {
                // Both gem commands reset to the defaults first, so gems-generate never works from
                // settings stored in the level.
                g->InitWithDefault();
                if (cmd == "gems-generate") {
                    if (!g->currencyPrefab)
                        return Fail(o.file,
                                    "GemGenerator '" + g->gameObject().name() + "' has no currencyPrefab");
                    g->Generate();
                }
            }
        } else {
            return Fail(
                o.file,
                "unknown command '" + cmd +
                    "' (setup-tile, add-nodes-and-trigger, default-setup, generate-connectors, "
                    "create-path, ragdoll-update-all, ragdoll-update-rigidbodies, ragdoll-update-colliders, "
                    "ragdoll-update-joints, ragdoll-change-masses:FACTOR, ragdoll-delete-all, "
                    "gems-init-default, gems-generate, " +
                    Vantor::kEnemyCommandList + ")");
        }
    }

    // The game pairs trigger nodes with encounters when the level starts; a level it would refuse
    // is not written.
    if (path) {
        std::string problem = TriggerPairing::Of(*path).Problem();
        if (!problem.empty()) return Fail(o.file, "not written: the level has " + problem);
    }

    std::string error;
    // The writer edits a copy of the parsed document. It runs before RefusalOf, so that function's
    // temporary holder is not among the roots being written.
    Json out = doc;
    if (!writer.Write(out, scene.GetRootGameObjects(), error)) return Fail(o.file, error);
    std::string result = out.dump(2) + "\n";
    if (std::string refusal = RefusalOf(cache, rel, out, scene); !refusal.empty())
        return Fail(o.file, "not written: the game would refuse the result: " + refusal);
    AuthorResult r;
    r.notSaved = writer.skipped;
    // Compared byte for byte with the text read, so a file with other indentation or no final
    // newline counts as changed even if its data is equal. Unchanged is decided before the check
    // option, which reports a difference without writing.
    if (result == text) {
        r.status = AuthorResult::Status::Unchanged;
    } else if (o.check) {
        r.status = AuthorResult::Status::WouldChange;
    } else if (std::string why = WriteFileAtomic(file, result); !why.empty()) {
        return Fail(o.file, "cannot write the file: " + why);
    } else {
        r.status = AuthorResult::Status::Written;
    }
    return r;
}

} // namespace Korvel::PathCreator
