#pragma once
// Plays a video file on game time: Play shows the first picture at once, each Update advances by
// the frame's scaled delta and shows the latest picture that is due. The picture is CPU RGBA
// (CurrentFrame) for the renderer to upload and draw full-screen. A missing or undecodable file
// logs an error naming it and leaves the player stopped; it never throws.
//
//   Play -> started (first picture shown) -> ... -> endReached (last picture's time is over)
//
// endReached fires once per pass: a non-looping player then stops (isPlaying false, the last
// picture stays current); a looping one starts over.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/video/VideoDecoder.h"

namespace Engine {

class VideoPlayer : public Component {
    DR_COMPONENT(VideoPlayer)
public:
    VideoPlayer() = default;
    // Authored fields only: a clone starts unprepared.
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    std::string path; // the video file, as given (relative paths from the working folder)
    bool playOnAwake = false;
    bool isLooping = false;
    float playbackSpeed = 1;

    Event<VideoPlayer&> prepareCompleted;
    Event<VideoPlayer&> started;
    Event<VideoPlayer&> endReached;
    Event<VideoPlayer&, const std::string&> errorReceived;

    // Opens `path` and decodes its first picture; false (with an error logged) when it cannot.
    bool Prepare();
    void Play();
    void Pause();
    // Stops and goes back to the start; the last picture stays current until the next Play.
    void Stop();

    bool isPrepared() const { return _decoder != nullptr; }
    bool isPlaying() const { return _playing && !_paused; }
    bool isPaused() const { return _paused; }
    // The first picture of this play is on show.
    bool isStarted() const { return _started; }
    // Why the last Prepare or Play failed; empty when it did not.
    const std::string& error() const { return _error; }

    // Seconds into the video.
    double time() const { return _clock; }
    double length() const;
    int64_t frameCount() const;
    double frameRate() const;
    int width() const;
    int height() const;
    // Index of the picture on show, -1 before the first.
    int64_t frame() const { return _frame.index; }
    const VideoFrame& CurrentFrame() const { return _frame; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Present();
    void ReachEnd(double endTime);
    void ReportError(std::string what);

    std::unique_ptr<VideoDecoder> _decoder;
    std::string _preparedPath;
    std::string _error;
    VideoFrame _frame;
    double _clock = 0;
    uint64_t _playFrame = 0;
    bool _playing = false;
    bool _paused = false;
    bool _started = false;
    bool _atStart = true;
    bool _warnedBroken = false;
};

} // namespace Engine
