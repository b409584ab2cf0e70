#pragma once
// The seam between the engine and the video libraries. libavformat, libavcodec and libswscale
// pull in more than a hundred shared libraries, which the dynamic loader would map at every
// process start; they live instead in a small module (engine/video/av) that VideoDecoder loads
// with dlopen while a video is open. The module hands back this table; handles are
// opaque to the engine.
#include <cstddef>
#include <cstdint>

namespace Engine::VideoBackend {

constexpr int kApiVersion = 1;

struct Info {
    int width = 0;
    int height = 0;
    double frameRate = 30;
    double duration = 0;
    int64_t frameCount = 0;
};

struct Api {
    int version;
    // Null with the reason in `error` (NUL-terminated, cut to `errorSize`). `pictures` false
    // opens for timing only: picture times come from the stream's packets, nothing is decoded.
    void* (*open)(const char* path, bool pictures, char* error, size_t errorSize);
    void (*close)(void* handle);
    void (*info)(void* handle, Info* out);
    bool (*peek)(void* handle, double* time);
    void (*take)(void* handle);
    bool (*hasHeld)(void* handle);
    double (*heldTime)(void* handle);
    // Writes width * height * 4 bytes of RGBA, rows top to bottom; false without a picture.
    bool (*convertHeld)(void* handle, uint8_t* rgba, size_t bytes);
    bool (*rewind)(void* handle);
    const char* (*error)(void* handle);
};

} // namespace Engine::VideoBackend

// The one symbol the module exports.
extern "C" const Engine::VideoBackend::Api* DiscRailVideoBackend();
