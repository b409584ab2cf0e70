#include "game/flow/LevelScenePlay.h"

#include <filesystem>

#include "engine/content/SceneManager.h"
#include "engine/input/Input.h"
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

LevelPlayResult PlayLevelScene(World& world, const std::string& scene, int maxFrames, float frameStep) {
    LevelPlayResult r;
    r.scene = std::filesystem::path(scene).stem().string();
    auto& root = world.GetSubsystem<GameRoot>();
    root.BuildGlobal();
    auto& scenes = world.GetSubsystem<SceneManager>();
    if (!scenes.LoadScene(r.scene)) {
        r.error = scenes.lastError().Message();
        return r;
    }
    world.Step(frameStep); // the load goes live and the level waits for its first tap

    bool complete = false, failed = false;
    SignalBus& bus = root.bus();
    bus.Subscribe<LevelCompleteSignal>(&r, [&](const LevelCompleteSignal&) { complete = true; });
    bus.Subscribe<LevelFailSignal>(&r, [&](const LevelFailSignal&) { failed = true; });
    bus.Subscribe<ProgressUpdateSignal>(&r, [&](const ProgressUpdateSignal& s) { r.progress = s.Progress; });

    Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.5f});
    double start = world.time().time;
    r.outcome = LevelPlayResult::Outcome::TimedOut;
    for (r.frames = 0; r.frames < maxFrames; ++r.frames) {
        world.Step(frameStep);
        if (complete || failed) {
            ++r.frames;
            r.outcome = complete ? LevelPlayResult::Outcome::Complete : LevelPlayResult::Outcome::Fail;
            break;
        }
    }
    r.seconds = static_cast<float>(world.time().time - start);
    bus.UnsubscribeAll(&r);
    return r;
}

} // namespace Korvel
