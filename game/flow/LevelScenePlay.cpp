/*
 * Checks that a scene name or file holds a level, loads it and steps the world until the level
 * ends or the frames run out. PlayLevelScene runs the check first, then builds the global part,
 * loads the scene, steps one frame and only then listens on the bus. The check and the load decide
 * in the same way whether a scene belongs to the build, so what was checked is what gets loaded.
 */
#include "game/flow/LevelScenePlay.h"

#include <filesystem>

#include "engine/content/BuildList.h"
#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/slicer/SliceSystem.h"
#include "game/flow/GameRoot.h"
#include "game/flow/Signals.h"

namespace Korvel {

using namespace Engine;

const char* OutcomeName(LevelPlayResult::Outcome o) {
    switch (o) {
    case LevelPlayResult::Outcome::Complete:
        return "complete";
    case LevelPlayResult::Outcome::Fail:
        return "fail";
    case LevelPlayResult::Outcome::TimedOut:
        return "timed-out";
    case LevelPlayResult::Outcome::NotLoaded:
        return "not-loaded";
    }
    return "?";
}

namespace {

// Whether the document, or a prefab it instantiates, names a LevelManager component.
bool HoldsLevelManager(ContentCache& cache, const Json& j, int depth) {
    // Depth counts prefab hops, not JSON nesting: the scene itself is 0 and nested values keep
    // their parent's depth. The limit ends the search when prefabs name each other in a circle.
    if (depth > 8) return false;
    if (j.is_object()) {
        auto type = j.find("type");
        if (type != j.end() && type->is_string() && *type == "LevelManager") return true;
        auto prefab = j.find("prefab");
        if (prefab != j.end() && prefab->is_string()) {
            // A prefab that cannot be read counts as holding no level manager; its error is
            // dropped and the search goes on with the object's other values.
            ContentError error;
            if (auto doc = cache.ReadDocument(prefab->get<std::string>(), error))
                if (HoldsLevelManager(cache, *doc, depth + 1)) return true;
        }
    }
    // Structured means object or array, and iterating an object yields its values, so a component
    // is found at any nesting.
    if (j.is_structured())
        for (const auto& v : j)
            if (HoldsLevelManager(cache, v, depth)) return true;
    return false;
}

// Reads every scene document of the build, so it is called only to word a refusal. Scenes that
// cannot be read are left out.
std::string LevelNames(const BuildList& list, ContentCache& cache) {
    std::string out;
    for (const auto& entry : list.scenes) {
        ContentError error;
        auto doc = cache.ReadDocument(entry.path, error);
        if (!doc || !HoldsLevelManager(cache, *doc, 0)) continue;
        out += (out.empty() ? "" : ", ") + entry.name;
    }
    return out.empty() ? "none" : out;
}

} // namespace

// The comparison is case-sensitive and looks at the last extension only: "levels/3.json" is a
// file, "3" is a name.
bool IsSceneFile(const std::string& scene) { return std::filesystem::path(scene).extension() == ".json"; }

std::string CheckLevelScene(World& world, const std::string& scene) {
    const std::string name = std::filesystem::path(scene).stem().string();
    auto& cache = world.GetSubsystem<ContentCache>();
    BuildList list;
    ContentError error;
    if (!BuildList::Read(cache, list, error)) return error.Message();
    // Looked up by stem, so "levels/3.json" finds build scene "3"; from there the path in the
    // build list is read, not the one passed in.
    int index = list.IndexOf(name);
    // A scene file outside the build (a test scene) is played from its own path.
    if (index < 0 && IsSceneFile(scene)) {
        auto doc = cache.ReadDocument(scene, error);
        if (!doc) return error.Message();
        if (!HoldsLevelManager(cache, *doc, 0)) return "'" + scene + "' holds no level (no LevelManager)";
        return {};
    }
    if (index < 0) {
        std::string names;
        for (const auto& entry : list.scenes)
            names += (names.empty() ? "" : ", ") + entry.name;
        return "'" + name + "' is not a scene of the build (its scenes: " + names + ")";
    }
    auto doc = cache.ReadDocument(list.scenes[static_cast<size_t>(index)].path, error);
    if (!doc) return error.Message();
    if (!HoldsLevelManager(cache, *doc, 0))
        return "'" + name +
               "' holds no level (no LevelManager); the build's level scenes: " + LevelNames(list, cache);
    return {};
}

Scene* LoadLevelScene(World& world, const std::string& scene) {
    auto& scenes = world.GetSubsystem<SceneManager>();
    std::string name = std::filesystem::path(scene).stem().string();
    const BuildList* list = scenes.buildList();
    // Without a build list every ".json" path counts as outside it and loads from its own file.
    if (IsSceneFile(scene) && (!list || list->IndexOf(name) < 0)) return scenes.LoadSceneFile(scene);
    return scenes.LoadScene(name);
}

LevelPlayResult PlayLevelScene(World& world, const std::string& scene, int maxFrames, float frameStep,
                               int tapAtFrame) {
    LevelPlayResult r;
    r.scene = std::filesystem::path(scene).stem().string();
    // Refused before anything is built; the outcome keeps its NotLoaded default, as it does when
    // the load below fails.
    if (std::string why = CheckLevelScene(world, scene); !why.empty()) {
        r.error = why;
        return r;
    }
    // A headless play does the same whatever the machine's load: each cut lands in the next frame.
    world.GetSubsystem<SliceSystem>().SetLockstep(true);
    auto& root = world.GetSubsystem<GameRoot>();
    root.BuildGlobal();
    if (!LoadLevelScene(world, scene)) {
        r.error = world.GetSubsystem<SceneManager>().lastError().Message();
        return r;
    }
    int frame = 0;
    auto step = [&] {
        // The tap lands in the input of frame `tapAtFrame`.
        if (++frame == tapAtFrame) Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.5f});
        world.Step(frameStep);
    };
    step(); // the load goes live and the level waits for its first tap

    bool complete = false, failed = false;
    SignalBus& bus = root.bus();
    // The address of `r` serves as the subscriber key for all three handlers, so one
    // UnsubscribeAll removes them. They capture locals by reference and must be gone before this
    // function returns.
    bus.Subscribe<LevelCompleteSignal>(&r, [&](const LevelCompleteSignal&) { complete = true; });
    bus.Subscribe<LevelFailSignal>(&r, [&](const LevelFailSignal&) { failed = true; });
    bus.Subscribe<ProgressUpdateSignal>(&r, [&](const ProgressUpdateSignal& s) { r.progress = s.Progress; });

    // Read after the load frame, so neither `seconds` nor `frames` includes it.
    double start = world.time().time;
    // Stands unless a signal arrives within maxFrames.
    r.outcome = LevelPlayResult::Outcome::TimedOut;
    for (r.frames = 0; r.frames < maxFrames; ++r.frames) {
        step();
        if (complete || failed) {
            // The break skips the loop's own increment, so the deciding frame is counted here: a
            // level that ends in the third pass has `frames` at 2 and reports 3.
            ++r.frames;
            // Complete wins when both signals arrive in the same frame.
            r.outcome = complete ? LevelPlayResult::Outcome::Complete : LevelPlayResult::Outcome::Fail;
            break;
        }
    }
    r.seconds = static_cast<float>(world.time().time - start);
    bus.UnsubscribeAll(&r);
    return r;
}

} // namespace Korvel
