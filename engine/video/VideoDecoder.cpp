#include "engine/video/VideoDecoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/video/VideoBackend.h"

namespace Engine {
namespace {

std::atomic<bool> g_pictures{true};

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// Loaded once, on the first video opened; the reason it could not be is kept for every caller.
const VideoBackend::Api* Backend(std::string& error) {
    static std::once_flag once;
    static const VideoBackend::Api* api = nullptr;
    static std::string why;
    std::call_once(once, [] {
        std::vector<std::filesystem::path> candidates;
        if (const char* env = std::getenv("DISCRAIL_VIDEO_MODULE"); env && *env) candidates.emplace_back(env);
        auto exe = ExecutableFolder();
        if (!exe.empty()) {
            candidates.push_back(exe / DISCRAIL_VIDEO_MODULE_NAME);
            candidates.push_back(exe / "lib" / DISCRAIL_VIDEO_MODULE_NAME);
        }
        candidates.emplace_back(DISCRAIL_VIDEO_MODULE_PATH); // the build tree's copy
        std::string tried;
        for (const auto& c : candidates) {
            std::error_code ec;
            if (!std::filesystem::exists(c, ec)) continue;
            void* lib = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib) {
                tried += fmt::format("{}: {}; ", c.string(), dlerror());
                continue;
            }
            using Get = const VideoBackend::Api* (*)();
            auto get = reinterpret_cast<Get>(dlsym(lib, "DiscRailVideoBackend"));
            const VideoBackend::Api* a = get ? get() : nullptr;
            if (!a || a->version != VideoBackend::kApiVersion) {
                tried += fmt::format("{}: not a video module of this build; ", c.string());
                dlclose(lib);
                continue;
            }
            api = a; // stays loaded for the rest of the process
            return;
        }
        why = "the video module " + std::string(DISCRAIL_VIDEO_MODULE_NAME) + " could not be loaded" +
              (tried.empty() ? std::string(" (not found)") : ": " + tried);
    });
    if (!api) error = why;
    return api;
}

} // namespace

struct VideoDecoder::Impl {
    const VideoBackend::Api* api = nullptr;
    void* handle = nullptr;
    bool pictures = true;
    VideoBackend::Info info;
    ~Impl() {
        if (handle) api->close(handle);
    }
};

void VideoDecoder::SetPicturesWanted(bool wanted) { g_pictures = wanted; }
bool VideoDecoder::picturesWanted() { return g_pictures; }

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, std::string& error) {
    error.clear();
    const VideoBackend::Api* api = Backend(error);
    if (!api) return nullptr;
    char why[512] = {};
    bool pictures = g_pictures;
    void* handle = api->open(path.c_str(), pictures, why, sizeof why);
    if (!handle) {
        error = why;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->api = api;
    impl->handle = handle;
    impl->pictures = pictures;
    api->info(handle, &impl->info);
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

int VideoDecoder::width() const { return _impl->info.width; }
int VideoDecoder::height() const { return _impl->info.height; }
double VideoDecoder::frameRate() const { return _impl->info.frameRate; }
double VideoDecoder::duration() const { return _impl->info.duration; }
int64_t VideoDecoder::frameCount() const { return _impl->info.frameCount; }
bool VideoDecoder::Peek(double& time) { return _impl->api->peek(_impl->handle, &time); }
void VideoDecoder::Take() { _impl->api->take(_impl->handle); }
bool VideoDecoder::HasHeld() const { return _impl->api->hasHeld(_impl->handle); }
double VideoDecoder::heldTime() const { return _impl->api->heldTime(_impl->handle); }
bool VideoDecoder::Rewind() { return _impl->api->rewind(_impl->handle); }

const std::string& VideoDecoder::error() const {
    _error = _impl->api->error(_impl->handle);
    return _error;
}

bool VideoDecoder::ConvertHeld(VideoFrame& out) {
    const auto& info = _impl->info;
    if (!_impl->pictures || !HasHeld()) return false;
    out.rgba.resize(size_t(info.width) * size_t(info.height) * 4);
    if (!_impl->api->convertHeld(_impl->handle, out.rgba.data(), out.rgba.size())) return false;
    out.width = info.width;
    out.height = info.height;
    out.time = heldTime();
    return true;
}

} // namespace Engine
