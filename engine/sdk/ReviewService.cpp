/*
 * Runs a review request from queue to answer, then a rating dialog from launch to outcome.
 * RequestReviewFlow queues the callback, and OnFrameStart answers it once its delay has passed,
 * remembering the issued ticket. LaunchReviewFlow spends that ticket and builds the dialog, whose
 * buttons call SelectStars, Submit and NotNow. The last two end in Finish, which logs the outcome,
 * takes the dialog down and only then calls the launch callback.
 */
#include "engine/sdk/ReviewService.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/sdk/StandInScreens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Engine::Sdk {

using Screens::Place;

class ReviewJsonLine {
public:
    nlohmann::json j;
};

namespace {
constexpr int kDialogOrder = 1900;
const Color kStarOff{0.80f, 0.82f, 0.88f, 1};
const Color kStarOn{1.0f, 0.76f, 0.15f, 1};
const Color kInk{0.12f, 0.13f, 0.2f, 1};
} // namespace

LocalReviewService::LocalReviewService(World& world) : _world(world) {}
// Defined here, where UI::Button and UI::Text are complete types; the header only forward-declares
// them.
LocalReviewService::~LocalReviewService() = default;

const std::filesystem::path& LocalReviewService::logFile() const {
    if (_logFile.empty()) _logFile = DataFolder::Get() / _settings.logFileName;
    return _logFile;
}

void LocalReviewService::Write(const std::string& call, const std::function<void(ReviewJsonLine&)>& fill) {
    ReviewJsonLine line;
    line.j["call"] = call;
    line.j["frame"] = _world.time().frameCount;
    line.j["realtime"] = _world.time().realtime;
    // Calls with nothing to add pass nullptr, which makes an empty function.
    if (fill) fill(line);
    std::ofstream out(logFile(), std::ios::app);
    if (!out) {
        Log::WarningF("review: cannot append to {}", logFile().string());
        return;
    }
    out << line.j.dump() << '\n';
}

void LocalReviewService::RequestReviewFlow(
    std::function<void(std::optional<ReviewTicket>, std::string)> done) {
    ++_requests;
    Write("request_review_flow", nullptr);
    // The callback never runs inside this call: even with no delay it waits for an OnFrameStart.
    _pending.push_back({_world.time().realtime + _settings.requestDelay, std::move(done)});
}

void LocalReviewService::OnFrameStart() {
    double now = _world.time().realtime;
    // Answers go out in request order; a callback may ask again, which lands after this walk.
    std::vector<Pending> due;
    // Due entries are moved out before any callback runs, because a new request made from one
    // could reallocate _pending under the iterator.
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (now >= it->dueAt) {
            due.push_back(std::move(*it));
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) {
        if (_settings.failRequest) {
            Write("request_failed", nullptr);
            if (p.done) p.done(std::nullopt, "Review service unavailable");
        } else {
            // Ids start at 1. Only the newest is remembered, so once ticket 2 is issued, ticket 1
            // can no longer be launched.
            ReviewTicket t{++_nextTicket};
            _issued = t.id;
            if (p.done) p.done(t, "");
        }
    }
}

void LocalReviewService::LaunchReviewFlow(const ReviewTicket& ticket,
                                          std::function<void(bool, std::string)> done) {
    ++_launches;
    Write("launch_review_flow", [&](ReviewJsonLine& l) { l.j["ticket"] = ticket.id; });
    // A ticket is good for one launch, and only one dialog is up at a time.
    if (_settings.failLaunch || !_issued || *_issued != ticket.id || _dialog) {
        // A refusal leaves _issued as it was, so a ticket refused because a dialog is up can still
        // be launched after that dialog closes.
        Write("launch_failed", nullptr);
        if (done) done(false, "Review flow could not be launched");
        return;
    }
    _issued.reset();
    // Held until Finish, so the caller hears nothing while the dialog is open.
    _launchDone = std::move(done);
    _stars = 0;
    BuildDialog();
}

void LocalReviewService::SelectStars(int stars) {
    if (!_dialog) return;
    // Out-of-range input is pulled in: 0 becomes 1 and 9 becomes 5. For 3, the stars at indices 0
    // to 2 light up and the other two go dark.
    _stars = std::clamp(stars, 1, 5);
    for (int i = 0; i < 5; ++i)
        if (_starTexts[i]) _starTexts[i]->color = i < _stars ? kStarOn : kStarOff;
    if (_submit) _submit->interactable = true;
}

void LocalReviewService::Submit() {
    // Checked here as well as on the button, since this method is public and can be called without
    // a tap.
    if (!_dialog || _stars == 0) return;
    Finish("rated");
}

void LocalReviewService::NotNow() {
    if (!_dialog) return;
    // Drops stars already picked, so a "not_now" outcome is logged with 0.
    _stars = 0;
    Finish("not_now");
}

void LocalReviewService::Finish(const std::string& outcome) {
    Write("review_outcome", [&](ReviewJsonLine& l) {
        l.j["outcome"] = outcome;
        l.j["stars"] = _stars;
    });
    if (_dialog) _world.Destroy(_dialog.get());
    // Cleared by hand so that dialogVisible turns false at once, whenever the destruction itself
    // takes effect.
    _dialog = nullptr;
    // The real flow never tells the game what the player chose: it only completes.
    auto done = std::move(_launchDone);
    // The callback is moved out and the member emptied before the call, so it may launch another
    // flow without its new callback being wiped.
    _launchDone = nullptr;
    if (done) done(true, "");
}

void LocalReviewService::BuildDialog() {
    UI::RectTransform& root = Screens::Root(_world, "Review Dialog", kDialogOrder, true);
    Screens::Box(root, "Dim", Screens::Fill(), Color{0.02f, 0.03f, 0.08f, 0.62f});
    UI::Image& card =
        Screens::Box(root, "Card", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 720}},
                     Color{1, 1, 1, 1}, UI::Shape::RoundedRectangle, 56);
    UI::RectTransform& c = card.rectTransform();
    UI::Image& icon = Screens::Box(c, "Icon", Place{{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {180, 180}},
                                   Color{1.0f, 0.55f, 0.2f, 1}, UI::Shape::RoundedRectangle, 44);
    Screens::Label(icon.rectTransform(), "Glyph", Screens::Fill(), "\u25CE", 130, Color{1, 1, 1, 1}, true);
    Screens::Label(c, "Title", Place{{0, 1}, {1, 1}, {0.5f, 1}, {0, -120}, {-80, 90}},
                   "Enjoying " + _settings.appName + "?", 62, kInk, true);
    Screens::Label(c, "Line", Place{{0, 1}, {1, 1}, {0.5f, 1}, {0, -215}, {-120, 110}},
                   "Tap a star to rate it on the store.", 40, Color{0.42f, 0.45f, 0.55f, 1});
    // Offsets from the card's centre run -300, -150, 0, 150, 300. Stars 140 wide leave gaps of 10,
    // and the row ends at 370 on each side, inside the card's 450.
    for (int i = 0; i < 5; ++i) {
        UI::Button& star = Screens::PillButton(
            c, "Star" + std::to_string(i + 1),
            Place{{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {(i - 2) * 150.f, -400}, {140, 140}}, "\u2605",
            Color{1, 1, 1, 0}, kStarOff, [this, i] { SelectStars(i + 1); }, 120);
        // PillButton returns only the button and puts its text on a child, so the glyph that
        // SelectStars recolours is looked up there.
        _starTexts[i] = star.gameObject().GetComponentInChildren<UI::Text>();
    }
    Screens::Box(c, "Rule", Place{{0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {-80, 3}},
                 Color{0.9f, 0.91f, 0.94f, 1});
    Screens::PillButton(
        c, "NotNow", Place{{0, 0}, {0, 0}, {0, 0}, {50, 30}, {380, 100}}, "Not now",
        Color{0.93f, 0.94f, 0.97f, 1}, Color{0.35f, 0.38f, 0.48f, 1}, [this] { NotNow(); }, 44);
    UI::Button& submit = Screens::PillButton(
        c, "Submit", Place{{1, 0}, {1, 0}, {1, 0}, {-50, 30}, {380, 100}}, "Submit",
        Color{0.22f, 0.56f, 1.0f, 1}, Color{1, 1, 1, 1}, [this] { Submit(); }, 44);
    // Stays off until SelectStars records a rating.
    submit.interactable = false;
    _submit = &submit;
    // The root canvas object, which Finish destroys and LaunchReviewFlow tests to keep to one
    // dialog.
    _dialog = &root.gameObject();
}

} // namespace Engine::Sdk
