/*
 * Plays the part of an advert network inside the game, driven by the world's real-time clock. A
 * load call only marks a slot and sets when it is due; OnFrameStart later answers it, raises the
 * events and runs the countdown of the advert on screen. Interstitial and rewarded video share one
 * _showing record, so one full-screen advert can be up at a time, while the banner has its own
 * slot and screen. Init must come first, as loads before it fail at once. Calls and events are
 * also written to the log, each event's line ahead of its handlers.
 */
#include "engine/sdk/AdMediationSdk.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/sdk/StandInScreens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Engine::Sdk {

using Screens::Place;

// The header only declares this name, so files that include it do not pull in the JSON library.
class AdJsonLine {
public:
    nlohmann::json j;
};

namespace {
constexpr int kBannerOrder = 900;      // over the game's screens, under the loading screen
constexpr int kFullScreenOrder = 2000; // over everything, the loading screen included
constexpr float kBannerHeight = 150;

AdError NoFill() { return AdError{204, "No fill"}; }
AdError NotInitialised() { return AdError{508, "Mediation not initialised"}; }
} // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    }
    // Reached only by a value outside the enum, since each format returns above.
    return "?";
}

// Stops at the first bad field and reports that one. Keys it does not know are passed over without
// an error.
std::optional<LocalAdSettings> LoadLocalAdSettings(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    // The last argument turns exceptions off, so broken syntax comes back as a discarded value,
    // which the next test catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + ": expected a JSON object";
        return std::nullopt;
    }
    LocalAdSettings s;
    // Returns nullopt so that a caller can report and leave in one statement. A fillRate of 2 ends
    // the message with "/fillRate: expected a number from 0 to 1".
    auto bad = [&](const char* key, const char* what) {
        error = file.string() + ": /" + key + ": expected " + what;
        return std::nullopt;
    };
    // Like the three readers below, it returns true for a missing key and leaves the default in
    // place; false means present but wrong. Both 0 and 1 are accepted.
    auto fraction = [&](const char* key, float& out) -> bool {
        if (!j.contains(key)) return true;
        const auto& v = j[key];
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1) return false;
        out = v.get<float>();
        return true;
    };
    auto seconds = [&](const char* key, float& out) -> bool {
        if (!j.contains(key)) return true;
        const auto& v = j[key];
        if (!v.is_number() || v.get<double>() < 0 || !std::isfinite(v.get<double>())) return false;
        out = v.get<float>();
        return true;
    };
    auto money = [&](const char* key, double& out) -> bool {
        if (!j.contains(key)) return true;
        if (!j[key].is_number() || j[key].get<double>() < 0) return false;
        out = j[key].get<double>();
        return true;
    };
    // A key that is present must hold text: an empty string is refused and does not fall back to
    // the default.
    auto text = [&](const char* key, std::string& out) -> bool {
        if (!j.contains(key)) return true;
        if (!j[key].is_string() || j[key].get<std::string>().empty()) return false;
        out = j[key].get<std::string>();
        return true;
    };
    for (const char* k : {"fillRate", "displayFailRate"})
        if (!fraction(k, std::string(k) == "fillRate" ? s.fillRate : s.displayFailRate))
            return bad(k, "a number from 0 to 1");
    struct Sec {
        const char* key;
        float* out;
    };
    for (Sec x :
         {Sec{"loadDelay", &s.loadDelay}, Sec{"retryDelay", &s.retryDelay},
          Sec{"interstitialSeconds", &s.interstitialSeconds}, Sec{"rewardedSeconds", &s.rewardedSeconds}})
        if (!seconds(x.key, *x.out)) return bad(x.key, "a number of seconds, 0 or more");
    struct Money {
        const char* key;
        double* out;
    };
    for (Money m :
         {Money{"bannerRevenue", &s.bannerRevenue}, Money{"interstitialRevenue", &s.interstitialRevenue},
          Money{"rewardedRevenue", &s.rewardedRevenue}})
        if (!money(m.key, *m.out)) return bad(m.key, "an amount, 0 or more");
    if (j.contains("failInit")) {
        if (!j["failInit"].is_boolean()) return bad("failInit", "true or false");
        s.failInit = j["failInit"].get<bool>();
    }
    if (j.contains("rewardAmount")) {
        // Tests the JSON type and not just the value, so 2 passes while 2.0 and 2.5 are refused.
        if (!j["rewardAmount"].is_number_integer() || j["rewardAmount"].get<int64_t>() < 0)
            return bad("rewardAmount", "a whole number, 0 or more");
        s.rewardAmount = j["rewardAmount"].get<int>();
    }
    if (j.contains("seed")) {
        // The parser stores whole numbers without a minus sign as unsigned, so this one test turns
        // away both -1 and 1.5.
        if (!j["seed"].is_number_unsigned()) return bad("seed", "a whole number, 0 or more");
        s.seed = j["seed"].get<uint32_t>();
    }
    if (!text("defaultPlacement", s.defaultPlacement)) return bad("defaultPlacement", "a name");
    if (!text("rewardName", s.rewardName)) return bad("rewardName", "a name");
    // The test after this one compares the name with its own last path part: "logs/ads.jsonl"
    // gives "ads.jsonl", which differs, so it is refused. "." and ".." equal their own last part
    // and have to be named separately.
    if (!text("logFileName", s.logFileName)) return bad("logFileName", "a file name");
    // The log stays in the data folder: a plain file name, no folders.
    if (std::filesystem::path(s.logFileName).filename() != s.logFileName || s.logFileName == "." ||
        s.logFileName == "..")
        return bad("logFileName", "a plain file name without folders");
    return s;
}

// _rng can read the seed here because the class declares _settings before it, and members are
// initialised in that order. Keep that order when adding fields.
LocalAdMediationSdk::LocalAdMediationSdk(World& world) : _world(world), _rng(_settings.seed) {}

LocalAdMediationSdk::~LocalAdMediationSdk() = default;

// Reseeding starts the sequence of draws again. A load already under way keeps its due time and a
// showing advert its duration, as both were worked out from the earlier settings.
void LocalAdMediationSdk::Configure(const LocalAdSettings& settings) {
    _settings = settings;
    _rng.seed(settings.seed);
}

// Built on first use and then kept, which is why the member is mutable. A path given to SetLogFile
// wins, and a logFileName from Configure counts only if it arrives before the first line is
// written.
const std::filesystem::path& LocalAdMediationSdk::logFile() const {
    if (_logFile.empty()) _logFile = DataFolder::Get() / _settings.logFileName;
    return _logFile;
}

// `kind` becomes a key of its own, so a reader can tell {"call":"init"} from {"event":"loaded"}.
// `fill` adds further fields and may be null. If the file cannot be opened, the line is lost with
// a warning and the advert flow goes on.
void LocalAdMediationSdk::Write(const char* kind, const std::string& name,
                                const std::function<void(AdJsonLine&)>& fill) {
    AdJsonLine line;
    line.j[kind] = name;
    line.j["frame"] = _world.time().frameCount;
    line.j["realtime"] = _world.time().realtime;
    if (fill) fill(line);
    // One append per line, flushed at once, like the analytics: a killed game keeps what it did.
    std::ofstream out(logFile(), std::ios::app);
    if (!out) {
        Log::WarningF("ads: cannot append to {}", logFile().string());
        return;
    }
    out << line.j.dump() << '\n';
}

bool LocalAdMediationSdk::Draw(float chance) {
    if (chance >= 1) return true;
    if (chance <= 0) return false;
    return std::uniform_real_distribution<float>(0, 1)(_rng) < chance;
}

// Revenue is read from the settings at the time of the call, so the caller keeps the result if
// several events must agree on it.
AdInfo LocalAdMediationSdk::Info(AdFormat format, const std::string& placement) const {
    AdInfo info;
    info.format = format;
    info.placement = placement;
    info.network = "local";
    info.revenue = format == AdFormat::Banner         ? _settings.bannerRevenue
                   : format == AdFormat::Interstitial ? _settings.interstitialRevenue
                                                      : _settings.rewardedRevenue;
    return info;
}

void LocalAdMediationSdk::Init(const std::string& appKey) {
    Write("call", "init", [&](AdJsonLine& l) { l.j["appKey"] = appKey; });
    // Repeated calls are logged but do nothing more, so they cannot restart the rewarded load.
    if (_initialized) return;
    _initialized = true;
    // Only the rewarded video loads unasked; banner and interstitial wait for their own load
    // calls.
    StartLoad(_rewarded);
}

// Only records the due time. Asked at 10 s with a loadDelay of 1, the load is answered on the
// first frame at or after 11 s; even a delay of 0 waits for OnFrameStart, so no load succeeds
// inside the call that asked for it.
void LocalAdMediationSdk::StartLoad(Slot& slot) {
    slot.state = State::Loading;
    slot.dueAt = _world.time().realtime + _settings.loadDelay;
}

void LocalAdMediationSdk::LoadBanner(BannerSize size, BannerPosition position) {
    Write("call", "load_banner", [&](AdJsonLine& l) {
        l.j["size"] = size == BannerSize::Smart ? "smart" : "standard";
        l.j["position"] = position == BannerPosition::Bottom ? "bottom" : "top";
    });
    // Fails inside the call and leaves the slot idle, so the game has to ask again after Init.
    if (!_initialized) {
        onAdLoadFailed.Invoke(AdFormat::Banner, NotInitialised());
        return;
    }
    _bannerWanted = true;
    _bannerPosition = position;
    // A second call during a load does not push back its due time, yet its position still counts,
    // because ShowBannerScreen reads _bannerPosition when the load is answered. Over a showing
    // banner this starts a reload, and the old strip stays up until then.
    if (_banner.state != State::Loading) StartLoad(_banner);
}

void LocalAdMediationSdk::HideBanner() {
    Write("call", "hide_banner", nullptr);
    // Kept as a flag because the strip may not exist yet: one that finishes loading later is built
    // and switched off at once.
    _bannerHidden = true;
    if (_bannerScreen) _bannerScreen->SetActive(false);
}

void LocalAdMediationSdk::DisplayBanner() {
    Write("call", "display_banner", nullptr);
    _bannerHidden = false;
    if (_bannerScreen) _bannerScreen->SetActive(true);
}

void LocalAdMediationSdk::DestroyBanner() {
    Write("call", "destroy_banner", nullptr);
    _bannerWanted = false;
    // Back to idle, so a load still pending is dropped and OnFrameStart raises no event for it.
    // _bannerHidden is left as it was, so a banner loaded after this is still hidden if the last
    // one was.
    _banner = Slot{};
    if (_bannerScreen) _world.Destroy(_bannerScreen.get());
    _bannerScreen = nullptr;
}

void LocalAdMediationSdk::LoadInterstitial() {
    Write("call", "load_interstitial", nullptr);
    if (!_initialized) {
        onAdLoadFailed.Invoke(AdFormat::Interstitial, NotInitialised());
        return;
    }
    // Asking again while one is loading, ready or showing is ignored, so at most one interstitial
    // is held.
    if (_interstitial.state == State::Idle) StartLoad(_interstitial);
}

void LocalAdMediationSdk::ShowInterstitial(const std::string& placement) {
    Write("call", "show_interstitial", [&](AdJsonLine& l) { l.j["placement"] = placement; });
    AdInfo info = Info(AdFormat::Interstitial, placement);
    // _showing is set by either full-screen format, so a rewarded video on screen blocks an
    // interstitial too. That case is reported first, as code 1, even when nothing is loaded. The
    // slot is left alone, so a ready advert can still be shown later.
    if (_interstitial.state != State::Ready || _showing) {
        AdError e{_showing ? 1 : 2, _showing ? "Another advert is showing" : "No interstitial loaded"};
        Write("event", "display_failed", [&](AdJsonLine& l) {
            l.j["format"] = "interstitial";
            l.j["error"] = e.message;
        });
        onAdDisplayFailed.Invoke(info, e);
        return;
    }
    if (Draw(_settings.displayFailRate)) {
        // A failed display uses the advert up. The slot is emptied before the event, so a handler
        // can call LoadInterstitial straight away.
        _interstitial = Slot{};
        Write("event", "display_failed", [&](AdJsonLine& l) { l.j["format"] = "interstitial"; });
        onAdDisplayFailed.Invoke(info, AdError{3, "Display failed"});
        return;
    }
    _interstitial.state = State::Showing;
    _showing = Showing{};
    _showing->info = info;
    _showing->startedAt = _world.time().realtime;
    _showing->duration = _settings.interstitialSeconds;
    // Needs info and duration filled in already: it picks the layout by format and prints the
    // starting count.
    BuildFullScreen(*_showing);
    Write("event", "displayed", [&](AdJsonLine& l) { l.j["format"] = "interstitial"; });
    onAdDisplayed.Invoke(info);
    Write("event", "revenue_paid", [&](AdJsonLine& l) {
        l.j["format"] = "interstitial";
        l.j["revenue"] = info.revenue;
    });
    onAdRevenuePaid.Invoke(info);
}

void LocalAdMediationSdk::ShowRewardedVideo(const std::string& placement) {
    // Replaced before logging, so the log and the events carry the real placement name.
    std::string name = placement.empty() ? _settings.defaultPlacement : placement;
    Write("call", "show_rewarded", [&](AdJsonLine& l) { l.j["placement"] = name; });
    AdInfo info = Info(AdFormat::Rewarded, name);
    if (_rewarded.state != State::Ready || _showing) {
        AdError e{_showing ? 1 : 2, _showing ? "Another advert is showing" : "No rewarded video loaded"};
        Write("event", "display_failed", [&](AdJsonLine& l) {
            l.j["format"] = "rewarded";
            l.j["error"] = e.message;
        });
        onAdDisplayFailed.Invoke(info, e);
        return;
    }
    if (Draw(_settings.displayFailRate)) {
        Write("event", "display_failed", [&](AdJsonLine& l) { l.j["format"] = "rewarded"; });
        // Starts the next load itself, because the game has no call for loading rewarded videos.
        StartLoad(_rewarded);
        onAdDisplayFailed.Invoke(info, AdError{3, "Display failed"});
        return;
    }
    // From here IsRewardedVideoAvailable is false, and the next OnFrameStart reports the change.
    _rewarded.state = State::Showing;
    _showing = Showing{};
    _showing->info = info;
    _showing->startedAt = _world.time().realtime;
    _showing->duration = _settings.rewardedSeconds;
    BuildFullScreen(*_showing);
    Write("event", "displayed", [&](AdJsonLine& l) { l.j["format"] = "rewarded"; });
    // A handler may close the video right here, which clears _showing. The lines after it use the
    // local `info`, so revenue is still reported for the advert that was shown.
    onAdDisplayed.Invoke(info);
    Write("event", "revenue_paid", [&](AdJsonLine& l) {
        l.j["format"] = "rewarded";
        l.j["revenue"] = info.revenue;
    });
    onAdRevenuePaid.Invoke(info);
}

// Answers one due load. With failInit set, Draw is not called, so such failures do not move the
// random sequence on. The state changes before the event goes out: a loaded handler finds the
// advert ready to show, and a failed one finds the slot idle and can ask again.
void LocalAdMediationSdk::FinishLoad(AdFormat format, Slot& slot) {
    // Fill is decided when the load answers, under the settings in force then.
    bool filled = !_settings.failInit && Draw(_settings.fillRate);
    const char* name = AdFormatName(format);
    if (filled) {
        slot.state = State::Ready;
        Write("event", "loaded", [&](AdJsonLine& l) { l.j["format"] = name; });
        onAdLoaded.Invoke(Info(format, {}));
    } else {
        AdError e = _settings.failInit ? NotInitialised() : NoFill();
        slot.state = State::Idle;
        Write("event", "load_failed", [&](AdJsonLine& l) {
            l.j["format"] = name;
            l.j["error"] = e.message;
        });
        onAdLoadFailed.Invoke(format, e);
    }
}

// Loads are answered first, then availability is compared, then the countdown moves on, all but
// the first by the same `now`.
void LocalAdMediationSdk::OnFrameStart() {
    double now = _world.time().realtime;
    if (_banner.state == State::Loading && now >= _banner.dueAt) {
        FinishLoad(AdFormat::Banner, _banner);
        // Looked at afresh, since FinishLoad may have found no fill, or a handler of its event may
        // have called DestroyBanner.
        if (_banner.state == State::Ready && _bannerWanted) {
            _banner.state = State::Showing;
            ShowBannerScreen();
            AdInfo info = Info(AdFormat::Banner, {});
            Write("event", "displayed", [&](AdJsonLine& l) { l.j["format"] = "banner"; });
            onAdDisplayed.Invoke(info);
            Write("event", "revenue_paid", [&](AdJsonLine& l) {
                l.j["format"] = "banner";
                l.j["revenue"] = info.revenue;
            });
            onAdRevenuePaid.Invoke(info);
        }
    }
    if (_interstitial.state == State::Loading && now >= _interstitial.dueAt)
        FinishLoad(AdFormat::Interstitial, _interstitial);
    if (_rewarded.state == State::Loading && now >= _rewarded.dueAt) {
        FinishLoad(AdFormat::Rewarded, _rewarded);
        // A rewarded video that found no fill is tried again later, as the real SDKs do.
        if (_rewarded.state == State::Idle) {
            // Set by hand because StartLoad would use loadDelay. A failure at 20 s with a
            // retryDelay of 5 is tried again from 25 s, and so on until one fills.
            _rewarded.state = State::Loading;
            _rewarded.dueAt = now + _settings.retryDelay;
        }
    }
    // Compared once a frame against the last value reported, so the event marks changes only. A
    // video that becomes ready and is shown before this point raises nothing.
    bool available = IsRewardedVideoAvailable();
    if (available != _lastAvailability) {
        _lastAvailability = available;
        Write("event", "rewarded_availability", [&](AdJsonLine& l) { l.j["available"] = available; });
        onRewardedVideoAvailabilityChanged.Invoke(available);
    }
    if (_showing) UpdateShowing(now);
}

void LocalAdMediationSdk::UpdateShowing(double now) {
    Showing& s = *_showing;
    if (!s.screen) {
        // The screen went without a close (a tool tore every scene down): the advert is over.
        CloseShowingAd();
        return;
    }
    // Held at 0 once the time is up, so a late frame gives neither a negative count nor a bar past
    // full.
    float left = float(std::max(0.0, s.startedAt + s.duration - now));
    // Rounded up, so the count does not read 0 while time is left: 4.2 s shows as 5. At that
    // moment a 5 s advert has its progress at 1 - 4.2 / 5 = 0.16.
    if (s.countdown) s.countdown->SetText(left > 0 ? std::to_string(int(std::ceil(left))) : "");
    if (s.progress) s.progress->fillAmount = s.duration > 0 ? 1 - left / s.duration : 1;
    // `finished` lets this block run once per advert. Without it the reward would be paid again on
    // each frame until the player closes the video.
    if (left <= 0 && !s.finished) {
        s.finished = true;
        if (s.closeButton) s.closeButton->SetActive(true);
        // The label's parent is the round plate that also holds the ring, so switching it off
        // clears the corner for the close button.
        if (s.countdown) s.countdown->gameObject().transform().parent()->gameObject().SetActive(false);
        if (s.leaveEarly) s.leaveEarly->SetActive(false);
        if (s.info.format == AdFormat::Rewarded) {
            if (s.status) s.status->SetText("Reward earned! Close the video to collect it.");
            // The reward is raised when the countdown ends, while the video is still up; closing
            // it afterwards raises only the hidden event. Name and amount come from the settings
            // in force now.
            AdPlacement p{s.info.placement, _settings.rewardName, _settings.rewardAmount};
            Write("event", "rewarded", [&](AdJsonLine& l) {
                l.j["placement"] = p.name;
                l.j["reward"] = p.rewardName;
                l.j["amount"] = p.rewardAmount;
            });
            onAdRewarded.Invoke(s.info, p);
        }
    }
}

std::optional<AdFormat> LocalAdMediationSdk::showingFormat() const {
    if (!_showing) return std::nullopt;
    return _showing->info.format;
}

// Worked out from the clock on each call, so it does not wait for UpdateShowing. It gives 0 both
// when the countdown is over and when nothing is showing.
float LocalAdMediationSdk::secondsLeft() const {
    if (!_showing) return 0;
    return float(std::max(0.0, _showing->startedAt + _showing->duration - _world.time().realtime));
}

bool LocalAdMediationSdk::closeAvailable() const {
    if (!_showing) return false;
    // A rewarded video can be closed at any time (forfeiting the reward); an interstitial only
    // once its countdown has run out.
    return _showing->info.format == AdFormat::Rewarded || _showing->finished;
}

// False for a strip that exists but is hidden, which also makes ClickBanner do nothing.
bool LocalAdMediationSdk::bannerVisible() const {
    return _bannerScreen && _bannerScreen->activeInHierarchy();
}
GameObject* LocalAdMediationSdk::bannerObject() const { return _bannerScreen.get(); }
GameObject* LocalAdMediationSdk::showingObject() const { return _showing ? _showing->screen.get() : nullptr; }

void LocalAdMediationSdk::CloseShowingAd() {
    if (!_showing) return;
    // Refuses to close an interstitial during its countdown, unless its screen has gone.
    // UpdateShowing relies on that exception: otherwise _showing would stay set and block later
    // adverts.
    if (!closeAvailable() && _showing->screen) return;
    // Copied because the reset below destroys the original, and the log line and event still need
    // it.
    AdInfo info = _showing->info;
    if (_showing->screen) _world.Destroy(_showing->screen.get());
    _showing.reset();
    Write("event", "hidden", [&](AdJsonLine& l) { l.j["format"] = AdFormatName(info.format); });
    if (info.format == AdFormat::Interstitial)
        _interstitial = Slot{};
    else
        StartLoad(_rewarded);
    // Raised last, when _showing is clear and the slot is reset, so a handler can load or show the
    // next advert.
    onAdHidden.Invoke(info);
}

// Reports the click and leaves the advert up with its countdown running.
void LocalAdMediationSdk::ClickShowingAd() {
    if (!_showing) return;
    AdInfo info = _showing->info;
    Write("event", "clicked", [&](AdJsonLine& l) { l.j["format"] = AdFormatName(info.format); });
    onAdClicked.Invoke(info);
}

void LocalAdMediationSdk::ClickBanner() {
    if (!bannerVisible()) return;
    Write("event", "clicked", [&](AdJsonLine& l) { l.j["format"] = "banner"; });
    onAdClicked.Invoke(Info(AdFormat::Banner, {}));
}

// --- the screens -------------------------------------------------------------------------------

namespace {
const Color kInk{0.10f, 0.11f, 0.17f, 1};
const Color kCard{1, 1, 1, 1};
const Color kAccent{0.22f, 0.56f, 1.0f, 1};
const Color kGold{1.0f, 0.78f, 0.2f, 1};
const Color kMuted{0.55f, 0.58f, 0.68f, 1};
const Color kWhite{1, 1, 1, 1};

// The text scales with the badge height: a badge 32 high gets a size of about 19.8.
void AdBadge(UI::RectTransform& parent, const Place& at) {
    UI::Image& badge = Screens::Box(parent, "AdBadge", at, kGold, UI::Shape::RoundedRectangle, 12);
    Screens::Label(badge.rectTransform(), "Text", Screens::Fill(), "AD", at.size.y * 0.62f, kInk, true);
}
} // namespace

void LocalAdMediationSdk::ShowBannerScreen() {
    // A reload reaches here with the old strip still up, so it goes first.
    if (_bannerScreen) _world.Destroy(_bannerScreen.get());
    UI::RectTransform& root = Screens::Root(_world, "Ad Banner", kBannerOrder, false);
    bool bottom = _bannerPosition == BannerPosition::Bottom;
    // The first three pairs take y = 0 for the bottom edge and y = 1 for the top. The strip
    // stretches from x = 0 to 1, so its size gives only a height.
    Place strip{{0, bottom ? 0.f : 1.f},
                {1, bottom ? 0.f : 1.f},
                {0.5f, bottom ? 0.f : 1.f},
                {0, 0},
                {0, kBannerHeight}};
    UI::Image& bar = Screens::Box(root, "Strip", strip, kCard);
    bar.raycastTarget = true;
    auto* click = bar.gameObject().AddComponent<UI::Button>();
    click->transition = UI::Transition::None;
    // The callback holds `this`, so the SDK object has to outlive the strip.
    click->onClick.Add([this] { ClickBanner(); });
    UI::RectTransform& r = bar.rectTransform();
    Screens::Box(r, "TopLine", Place{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 4}},
                 Color{0.85f, 0.87f, 0.92f, 1});
    UI::Image& icon = Screens::Box(r, "Icon", Place{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {28, 0}, {104, 104}},
                                   kAccent, UI::Shape::RoundedRectangle, 26);
    Screens::Label(icon.rectTransform(), "Glyph", Screens::Fill(), "\u25B6", 54, kWhite, true);
    Screens::Label(r, "Title", Place{{0, 0.5f}, {1, 0.5f}, {0, 0}, {156, 4}, {-500, 56}}, "Puzzle Garden", 44,
                   kInk, true, UI::TextAnchor::MiddleLeft);
    Screens::Label(r, "Line", Place{{0, 0.5f}, {1, 0.5f}, {0, 1}, {156, -4}, {-500, 44}},
                   "\u2605\u2605\u2605\u2605\u2605  Free to play", 34, kMuted, false,
                   UI::TextAnchor::MiddleLeft);
    UI::Image& cta = Screens::Box(r, "Install", Place{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-28, 0}, {230, 88}},
                                  Color{0.2f, 0.75f, 0.35f, 1}, UI::Shape::RoundedRectangle, 44);
    Screens::Label(cta.rectTransform(), "Label", Screens::Fill(), "INSTALL", 38, kWhite, true);
    AdBadge(r, Place{{0, 1}, {0, 1}, {0, 1}, {6, -10}, {56, 32}});
    _bannerScreen = &root.gameObject();
    // Carries out a HideBanner that came before this strip was built.
    if (_bannerHidden) _bannerScreen->SetActive(false);
}

// Builds the screen and leaves in `s` the parts that UpdateShowing changes later. Parts that only
// a rewarded video has stay empty for an interstitial, which is why UpdateShowing tests them
// before use.
void LocalAdMediationSdk::BuildFullScreen(Showing& s) {
    bool rewarded = s.info.format == AdFormat::Rewarded;
    UI::RectTransform& root =
        Screens::Root(_world, rewarded ? "Ad Rewarded Video" : "Ad Interstitial", kFullScreenOrder, true);
    // The "creative": a bright poster for a made-up game.
    Color top = rewarded ? Color{0.16f, 0.12f, 0.38f, 1} : Color{0.05f, 0.35f, 0.55f, 1};
    Screens::Box(root, "Backdrop", Screens::Fill(), top);
    Screens::Box(root, "Glow", Place{{0.5f, 0.62f}, {0.5f, 0.62f}, {0.5f, 0.5f}, {0, 0}, {1300, 1300}},
                 Color{1, 1, 1, 0.07f}, UI::Shape::Circle);
    Screens::Box(root, "Glow2", Place{{0.5f, 0.62f}, {0.5f, 0.62f}, {0.5f, 0.5f}, {0, 0}, {860, 860}},
                 Color{1, 1, 1, 0.08f}, UI::Shape::Circle);
    UI::Image& art =
        Screens::Box(root, "Art", Place{{0.5f, 0.62f}, {0.5f, 0.62f}, {0.5f, 0.5f}, {0, 0}, {520, 520}},
                     rewarded ? Color{1.0f, 0.45f, 0.35f, 1} : kGold, UI::Shape::RoundedRectangle, 120);
    Screens::Label(art.rectTransform(), "Glyph", Screens::Fill(), rewarded ? "\u265B" : "\u2663", 340, kWhite,
                   true);
    Screens::Label(root, "Title", Place{{0, 0.36f}, {1, 0.36f}, {0.5f, 0.5f}, {0, 0}, {-120, 130}},
                   rewarded ? "Castle Crush" : "Puzzle Garden", 104, kWhite, true);
    Screens::Label(root, "Pitch", Place{{0, 0.36f}, {1, 0.36f}, {0.5f, 1}, {0, -80}, {-160, 120}},
                   rewarded ? "Build, defend, conquer!" : "Relax with 1000 calm levels", 50,
                   Color{1, 1, 1, 0.8f}, false);
    UI::Button& install = Screens::PillButton(
        root, "Install", Place{{0.5f, 0.16f}, {0.5f, 0.16f}, {0.5f, 0.5f}, {0, 0}, {640, 150}}, "PLAY NOW",
        Color{0.2f, 0.78f, 0.38f, 1}, kWhite, [this] { ClickShowingAd(); }, 62);
    install.idleAnimation = true;
    AdBadge(root, Place{{0, 1}, {0, 1}, {0, 1}, {40, -60}, {96, 54}});

    // Countdown ring at the top right; the close button takes its place when it runs out.
    UI::Image& ringBack =
        Screens::Box(root, "Countdown", Place{{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {130, 130}},
                     Color{0, 0, 0, 0.45f}, UI::Shape::Circle);
    UI::Image& ring =
        Screens::Box(ringBack.rectTransform(), "Ring", Screens::Fill(), kWhite, UI::Shape::Ring);
    ring.ringThickness = 10;
    ring.fillMethod = UI::FillMethod::Radial;
    ring.fillAmount = 0;
    // An interstitial shows its progress on this ring, filling from 0 to 1. The rewarded branch
    // below points `progress` at its bar instead.
    s.progress = &ring;
    s.countdown = &Screens::Label(ringBack.rectTransform(), "Seconds", Screens::Fill(),
                                  std::to_string(int(std::ceil(s.duration))), 60, kWhite, true);

    UI::Button& close = Screens::PillButton(
        root, "Close", Place{{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {130, 130}}, "\u2715", Color{0, 0, 0, 0.55f},
        kWhite, [this] { CloseShowingAd(); }, 64);
    // Stays off until UpdateShowing sees the countdown end. It has the same place and size as the
    // countdown plate.
    close.gameObject().SetActive(false);
    s.closeButton = &close.gameObject();

    if (rewarded) {
        // A rewarded video has a bar of its progress and can be left early, without the reward.
        UI::Image& track = Screens::Box(root, "Track", Place{{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 16}},
                                        Color{1, 1, 1, 0.25f});
        UI::Image& fill = Screens::Box(track.rectTransform(), "Fill", Screens::Fill(), kGold);
        fill.fillMethod = UI::FillMethod::Horizontal;
        fill.fillAmount = 0;
        s.progress = &fill;
        // No longer driven by the countdown, so it is drawn as a full circle around the seconds.
        ring.fillAmount = 1;
        // Runs the same CloseShowingAd as the close button, which accepts a rewarded video at any
        // time. No reward follows, because only UpdateShowing pays it, at the end of the
        // countdown.
        UI::Button& skip = Screens::PillButton(
            root, "LeaveEarly", Place{{0, 1}, {0, 1}, {0, 1}, {160, -60}, {300, 80}}, "\u2715  Skip",
            Color{0, 0, 0, 0.45f}, Color{1, 1, 1, 0.85f}, [this] { CloseShowingAd(); }, 36);
        s.status =
            &Screens::Label(root, "Status", Place{{0, 0.07f}, {1, 0.07f}, {0.5f, 0.5f}, {0, 0}, {-120, 80}},
                            "Watch to the end to earn your reward", 40, Color{1, 1, 1, 0.85f});
        s.leaveEarly = &skip.gameObject();
    }
    // Must be set: UpdateShowing takes an empty `screen` as a destroyed one and would close the
    // advert on its next run.
    s.screen = &root.gameObject();
}

} // namespace Engine::Sdk
