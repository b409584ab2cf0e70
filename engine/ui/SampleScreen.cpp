/*
 * Builds the sample screen by running one lookup twice: first over the loaded prefab, as a dry run
 * that can refuse it, then over the instance made from it. Because the check comes before
 * Instantiate, a refusal leaves no object in the world. Successful records go into a per-world
 * list and are handed out by reference, while refusals share a per-thread record that carries only
 * the message.
 */
#include "engine/ui/SampleScreen.h"

#include <deque>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Counter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

namespace Engine::UI {
namespace {

SampleScreen& Refused(std::string message) {
    thread_local SampleScreen empty;
    empty = SampleScreen{};
    empty.error = std::move(message);
    return empty;
}

// The records of one world's screens; they are few, and a deque keeps each where it is.
struct Screens : Subsystem {
    explicit Screens(World&) {}
    std::deque<SampleScreen> list;
};

// Only the first failure is written to `missing`; the lookups after it still run and fill what
// they can.
template <typename T>
T* Piece(GameObject& root, const char* path, std::string& missing) {
    Transform* t = root.transform().Find(path);
    T* c = t ? t->gameObject().GetComponent<T>() : nullptr;
    if (!c && missing.empty()) missing = path;
    return c;
}

// Fills `s` from the tree under `root`; the path of the first missing piece, or "".
std::string Find(GameObject& root, SampleScreen& s) {
    std::string missing;
    s.canvas = root.GetComponent<Canvas>();
    if (!s.canvas) return "(the root's Canvas)";
    s.panel = Piece<View>(root, "Panel", missing);
    s.title = Piece<Text>(root, "Panel/Title", missing);
    // The text and the counter sit on the same object, so a message naming this path can mean that
    // either component is absent.
    s.counter = Piece<Text>(root, "Panel/TopBar/Taps", missing);
    s.tapCounter = Piece<Counter>(root, "Panel/TopBar/Taps", missing);
    s.progress = Piece<Progressor>(root, "Panel/Card/Progress", missing);
    s.progressFill = Piece<Image>(root, "Panel/Card/Progress/Fill", missing);
    s.timer = Piece<Image>(root, "Panel/Card/Timer", missing);
    s.play = Piece<Button>(root, "Panel/Play", missing);
    s.boost = Piece<Button>(root, "Panel/Boost", missing);
    s.reset = Piece<Button>(root, "Panel/Reset", missing);
    return missing;
}

} // namespace

int SampleScreen::taps() const { return tapCounter ? tapCounter->value() : 0; }

SampleScreen& BuildSampleScreen(World& world) {
    ContentError error;
    GameObject* prefab = Resources::Load<GameObject>(world, kSamplePrefab, &error);
    if (!prefab) return Refused(error.Message()); // Resources has logged it
    SampleScreen probe;
    if (std::string missing = Find(*prefab, probe); !missing.empty()) {
        std::string message = std::string(kSamplePrefab) + ".json: (document): expected the piece \"" +
                              missing + "\" of the sample screen, got nothing";
        Log::Error(message);
        return Refused(std::move(message));
    }
    GameObject* root = world.Instantiate(*prefab);
    SampleScreen& s = world.GetSubsystem<Screens>().list.emplace_back();
    // The probe points into the prefab, so the lookup runs again to collect the instance's own
    // pieces.
    Find(*root, s);
    return s;
}

} // namespace Engine::UI
