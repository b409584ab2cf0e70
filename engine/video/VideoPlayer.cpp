/*
 * Keeps a clock in video seconds and brings the current frame up to it. Play prepares the decoder,
 * rewinds it if it has been used, zeroes the clock and calls Present; Update advances the clock
 * and calls Present again. When no picture is left and the last one has had its time, Present
 * hands over to ReachEnd, which stops or starts another pass. Event listeners run inside these
 * steps and may stop the player or replace the decoder, so code that goes on after an event checks
 * the state again.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {
namespace {
// Frame times are sums of float deltas; a picture due "now" must not wait a frame for rounding.
constexpr double kDueSlack = 1e-6;
} // namespace

REGISTER_COMPONENT(VideoPlayer) {
    fields.Add("path", &VideoPlayer::path)
        .Add("playOnAwake", &VideoPlayer::playOnAwake)
        .Add("isLooping", &VideoPlayer::isLooping)
        .Add("playbackSpeed", &VideoPlayer::playbackSpeed);
}

VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Component(other), path(other.path), playOnAwake(other.playOnAwake), isLooping(other.isLooping),
      playbackSpeed(other.playbackSpeed) {}

VideoPlayer::~VideoPlayer() = default;

double VideoPlayer::length() const {
    if (!_decoder) return 0;
    if (_decoder->duration() > 0) return _decoder->duration();
    // Without a stated duration the count and rate decide: 300 pictures at 25 per second give 12
    // seconds.
    return double(_decoder->frameCount()) / _decoder->frameRate();
}
int64_t VideoPlayer::frameCount() const { return _decoder ? _decoder->frameCount() : 0; }
double VideoPlayer::frameRate() const { return _decoder ? _decoder->frameRate() : 0; }
int VideoPlayer::width() const { return _decoder ? _decoder->width() : 0; }
int VideoPlayer::height() const { return _decoder ? _decoder->height() : 0; }

// The player is already stopped when the event fires, so a listener sees the final state and its
// own Play is not undone here.
void VideoPlayer::ReportError(std::string what) {
    _error = fmt::format("VideoPlayer on '{}': cannot play '{}': {}", name(), path, what);
    _playing = false;
    _paused = false;
    Log::Error(_error);
    errorReceived.Invoke(*this, _error);
}

bool VideoPlayer::Prepare() {
    // The same path keeps the open decoder and fires no event; a changed path opens anew.
    if (_decoder && _preparedPath == path) return true;
    _decoder.reset();
    _preparedPath.clear();
    _atStart = true;
    _warnedBroken = false;
    _error.clear();
    if (path.empty()) {
        ReportError("no video file is set");
        return false;
    }
    std::string why;
    _decoder = VideoDecoder::Open(path, why);
    if (!_decoder) {
        ReportError(why);
        return false;
    }
    // Set before the event, so a listener that calls Prepare or Play finds the decoder ready and
    // does not open the file again.
    _preparedPath = path;
    prepareCompleted.Invoke(*this);
    return _decoder != nullptr;
}

void VideoPlayer::Play() {
    // While a play is running or paused this only resumes it, without looking at path.
    if (_playing) {
        _paused = false;
        return;
    }
    if (!Prepare()) return;
    if (!_atStart) {
        if (!_decoder->Rewind()) {
            // The text is copied first because the decoder that owns it is destroyed on the next
            // line.
            std::string why = _decoder->error();
            _decoder.reset();
            ReportError(why);
            return;
        }
        _atStart = true;
        _warnedBroken = false;
    }
    _playing = true;
    _paused = false;
    _started = false;
    _clock = 0;
    // The first picture taken raises this to 0. The version is not reset, so a copy made from an
    // earlier play is still seen as outdated.
    _frame.index = -1;
    _playFrame = world().time().frameCount;
    Present();
}

void VideoPlayer::Pause() {
    if (_playing) _paused = true;
}

void VideoPlayer::Stop() {
    _playing = false;
    _paused = false;
    _started = false;
    // The decoder stays where it is; _atStart is false after any Present, so the next Play
    // rewinds.
    _clock = 0;
}

void VideoPlayer::OnEnable() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Update() {
    if (!_playing || _paused) return;
    // The frame Play ran in shows the first picture for its whole length.
    if (world().time().frameCount == _playFrame) return;
    // A negative speed counts as 0 and holds the picture. A delta of 0.02 at speed 1.5 adds 0.03
    // seconds.
    _clock += double(world().time().deltaTime) * double(std::max(0.0f, playbackSpeed));
    Present();
}

void VideoPlayer::Present() {
    // Cleared before the first Peek, because even looking ahead moves the decoder on.
    _atStart = false;
    double due = 0;
    bool took = false;
    // Behind by several pictures (a slow frame): skip to the latest due one, convert only that.
    while (_decoder->Peek(due) && due <= _clock + kDueSlack) {
        // With pictures at 0.04, 0.08 and 0.12 waiting and the clock at 0.1, two are taken and the
        // third stays for a later call.
        _decoder->Take();
        ++_frame.index;
        took = true;
    }
    if (took) {
        // A decoder opened for timing only converts nothing: the index still moves, but the
        // version stays.
        if (_decoder->ConvertHeld(_frame)) ++_frame.version;
        if (!_started) {
            _started = true;
            started.Invoke(*this);
            if (!_playing || !_decoder) return; // a listener stopped or re-pointed us
        }
    }
    if (_decoder->Peek(due)) return;
    if (!_decoder->error().empty() && !_warnedBroken) {
        // A loop does not clear this flag, so a damaged file warns once and not on every pass.
        _warnedBroken = true;
        Log::WarningF("VideoPlayer on '{}': '{}' breaks off after {:.2f} s ({}); it ends there", name(), path,
                      _decoder->HasHeld() ? _decoder->heldTime() : 0.0, _decoder->error());
    }
    if (!_decoder->HasHeld()) {
        ReportError("no picture could be decoded");
        return;
    }
    // The last picture is due its own duration too: held at 9.96 with 25 pictures per second, it
    // ends at 10.
    double end = _decoder->heldTime() + _decoder->frameDuration();
    if (_clock + kDueSlack >= end) ReachEnd(end);
}

void VideoPlayer::ReachEnd(double endTime) {
    if (!isLooping) {
        _playing = false;
        _paused = false;
        // The clock may have run past the end; time() then reports the end itself.
        _clock = endTime;
        endReached.Invoke(*this);
        return;
    }
    // A hitch longer than the whole clip must not replay it several times in one frame.
    _clock = std::min(std::max(0.0, _clock - endTime), endTime);
    // The overshoot is already carried over: a clock of 10.03 against an end of 10 restarts near
    // 0.03.
    if (!_decoder->Rewind()) {
        std::string why = _decoder->error();
        _decoder.reset();
        ReportError(why);
        return;
    }
    _frame.index = -1;
    endReached.Invoke(*this);
    // Shows the new pass's picture in this same frame. If the clock was capped at the end, Present
    // comes back here once more and the clock drops to 0, which ends the recursion.
    if (_playing && _decoder) Present();
}

} // namespace Engine
