/*
 * Start-up here is two timed steps polled at the end of a frame, while reports go straight to a
 * log file. Init marks the time; OnEndOfFrame compares the world's realtime clock with that mark,
 * raises loaded, then ready. IsInterstitialAllowed answers false until ready is set, then applies
 * its own two waits. Write does not look at start-up state, so a level reported before Init is
 * still logged.
 */
#include "engine/sdk/PublisherSdk.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/sdk/AdMediationSdk.h"

namespace Engine::Sdk {

// The header only forward-declares this wrapper, which keeps the JSON library out of its
// includers.
class JsonLine {
public:
    nlohmann::json j;
};

LocalPublisherSdk::LocalPublisherSdk(World& world) : _world(world) {}

const std::filesystem::path& LocalPublisherSdk::logFile() const {
    // Resolved on first use and then cached, so a logFileName configured later has no effect on a
    // path already in use.
    if (_logFile.empty()) _logFile = DataFolder::Get() / _settings.logFileName;
    return _logFile;
}

void LocalPublisherSdk::Write(const std::string& call, const std::function<void(JsonLine&)>& fill) {
    JsonLine line;
    line.j["call"] = call;
    line.j["frame"] = _world.time().frameCount;
    line.j["realtime"] = _world.time().realtime;
    fill(line);
    const std::string text = line.j.dump() + '\n';
    // The line is built first so that its exact size, newline included, counts towards the limit;
    // the move must come before the file is opened for appending.
    RotateIfFull(text.size());
    // One append per call, flushed at once, so a killed game keeps every report made before it.
    std::ofstream out(logFile(), std::ios::app);
    if (!out) {
        Log::WarningF("analytics: cannot append to {}", logFile().string());
        return;
    }
    out << text;
    out.flush();
    ++_lines;
}

void LocalPublisherSdk::RotateIfFull(size_t adding) {
    if (_settings.logMaxBytes <= 0) return;
    std::error_code ec;
    const auto size = std::filesystem::file_size(logFile(), ec);
    // A file that does not exist yet sets ec. With a limit of 1000, 950 bytes plus a 50-byte line
    // stays, plus 51 rotates. An empty file is never moved, so a line longer than the limit is
    // still written.
    if (ec || size == 0 || size + adding <= static_cast<uint64_t>(_settings.logMaxBytes)) return;
    auto previous = logFile();
    previous += ".1";
    // Replaces an earlier ".1", so at most two files exist.
    std::filesystem::rename(logFile(), previous, ec);
    if (ec)
        Log::WarningF("analytics: cannot move {} aside ({}); it keeps growing", logFile().string(),
                      ec.message());
    else
        Log::InfoF("analytics: {} reached {} bytes; the previous lines are in {}", logFile().string(), size,
                   previous.string());
}

void LocalPublisherSdk::Init() {
    if (_initCalled) return;
    _initCalled = true;
    _initAt = _world.time().realtime;
    Write("init", [](JsonLine&) {});
}

void LocalPublisherSdk::OnEndOfFrame() {
    if (!_initCalled) return;
    double now = _world.time().realtime;
    if (!_loadedRaised && now - _initAt >= _settings.startupDelay) {
        // Set before the listeners run, so the event is raised once.
        _loadedRaised = true;
        _loadedAt = now;
        if (_settings.failLoad)
            onLoaded.Invoke(false, "mediation adapter missing");
        else {
            if (_mediation) _mediation->Init(_settings.mediationAppKey);
            onLoaded.Invoke(true, "");
        }
    }
    // failLoad blocks this step for good. The wait counts from the frame that raised loaded, not
    // from Init.
    if (_loadedRaised && !_ready && !_settings.failLoad && now - _loadedAt >= _settings.readyDelay) {
        _ready = true;
        onReady.Invoke();
    }
}

bool LocalPublisherSdk::IsInterstitialAllowed() {
    ++_interstitialAsks;
    if (!_ready) return false;
    double now = _world.time().realtime;
    if (now - _initAt < _settings.firstInterstitialAfter) return false;
    // Negative means none shown yet. With the defaults and Init at 10 s, the first is allowed from
    // 55 s; one shown at 60 s blocks the next until 90 s.
    return _lastInterstitial < 0 || now - _lastInterstitial >= _settings.interstitialCooldown;
}

void LocalPublisherSdk::OnInterstitialShown() { _lastInterstitial = _world.time().realtime; }

void LocalPublisherSdk::LevelStarted(int level) {
    Write("level_start", [&](JsonLine& l) { l.j["level"] = level; });
}

void LocalPublisherSdk::LevelCompleted(int level, std::function<void()> onDone) {
    Write("level_complete", [&](JsonLine& l) { l.j["level"] = level; });
    // Runs before this method returns, after the report is written.
    if (onDone) onDone();
}

void LocalPublisherSdk::LevelFailed(int level, std::function<void()> onDone) {
    Write("level_fail", [&](JsonLine& l) { l.j["level"] = level; });
    if (onDone) onDone();
}

void LocalPublisherSdk::DesignEvent(const std::string& name, const std::string& value) {
    Write("design_event", [&](JsonLine& l) {
        l.j["name"] = name;
        l.j["value"] = value;
    });
}

void LocalPublisherSdk::OpenPrivacySettings() {
    Write("privacy_settings", [](JsonLine&) {});
}

void LocalPublisherSdk::RequestAppTrackingAuthorization() {
    Write("att_request", [](JsonLine&) {});
}

} // namespace Engine::Sdk
