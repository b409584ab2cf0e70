#pragma once
// Reads the pictures of a video file in order, on libavformat/libavcodec, and converts the one
// asked for to RGBA with libswscale; those libraries sit in a module loaded while a decoder is
// open (see VideoBackend.h), so a process that plays no video never maps them, and one that has
// played its splash does not keep them. One frame of look-ahead: Peek
// decodes the next picture and tells its time, Take makes it the held picture, ConvertHeld turns the held
// picture into pixels. Times are seconds from the first picture. A decoder that fails keeps failing quietly:
// Peek answers false and error() says why.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// One picture as CPU pixels: rows top to bottom, 4 bytes (R, G, B, A) per pixel, no padding.
// `version` rises whenever the pixels change, so a GPU copy knows when to upload again.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 0;
    double time = 0; // seconds into the video
    int64_t index = -1;
};

class VideoDecoder {
public:
    // Null with the reason in `error` when the file cannot be opened or holds no decodable video.
    static std::unique_ptr<VideoDecoder> Open(const std::string& path, std::string& error);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const;
    int height() const;
    double frameRate() const;
    // Seconds per picture, from the frame rate.
    double frameDuration() const { return 1.0 / frameRate(); }
    // As the container states them (0 when it does not say).
    double duration() const;
    int64_t frameCount() const;

    // Decodes the next picture if none is waiting; false at the end of the stream or on failure.
    bool Peek(double& time);
    void Take();
    bool HasHeld() const;
    double heldTime() const;
    // Converts the held picture into `out` (resized to width × height).
    bool ConvertHeld(VideoFrame& out);
    // Back to the first picture.
    bool Rewind();

    // Empty while all is well; set when reading or decoding failed (the stream ends there).
    const std::string& error() const;

    // Whether decoders opened from now on make pictures. A run nobody watches (headless) turns
    // it off: the pictures keep their times, read from the stream, but none is decoded and
    // ConvertHeld answers false.
    static void SetPicturesWanted(bool wanted);
    static bool picturesWanted();

private:
    struct Impl;
    explicit VideoDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
    mutable std::string _error;
};

} // namespace Engine
