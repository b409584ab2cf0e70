/*
 * Passes decoder calls on to a table of functions from a module loaded at run time, and counts the
 * decoders that use it. Open takes a reference through Acquire before it opens the file, and
 * Impl's destructor gives both back in reverse order. The mutex covers loading, counting and
 * unloading, not the calls made through the table.
 */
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

// An unreadable link gives an empty path, and Acquire then leaves out the two places next to the
// executable.
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// Loaded while a decoder is open. The module and the libraries it brings map some 25 MB, which a
// game that showed its splash at boot would otherwise carry through every level, so the last
// decoder to close unloads it. A module that could not be loaded is not tried again.
struct Module {
    std::mutex mutex;
    void* lib = nullptr;
    const VideoBackend::Api* api = nullptr;
    int users = 0;
    std::string why;
};

Module& TheModule() {
    static Module module;
    return module;
}

// Returns the table and counts one user, or returns null with the reason and counts nothing. Each
// success needs exactly one Release. The environment variable comes first, then the executable's
// folder, its lib folder and the build path; the first module that loads with the right version
// wins.
const VideoBackend::Api* Acquire(std::string& error) {
    Module& m = TheModule();
    std::lock_guard lock(m.mutex);
    // A normal unload clears api but leaves why empty, so the next Acquire loads again; a recorded
    // failure skips the search.
    if (!m.api && m.why.empty()) {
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
            // Absent files leave no note, so the message names just those that exist but were
            // refused.
            if (!std::filesystem::exists(c, ec)) continue;
            // RTLD_NOW makes an unresolved function fail here, where the next candidate can be
            // tried, and not in the middle of playback. RTLD_LOCAL keeps the module's symbols out
            // of later lookups by other libraries.
            void* lib = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib) {
                tried += fmt::format("{}: {}; ", c.string(), dlerror());
                continue;
            }
            using Get = const VideoBackend::Api* (*)();
            auto get = reinterpret_cast<Get>(dlsym(lib, "DiscRailVideoBackend"));
            const VideoBackend::Api* a = get ? get() : nullptr;
            // The table is a plain struct of function pointers, so with another layout a call
            // could land in the wrong function.
            if (!a || a->version != VideoBackend::kApiVersion) {
                tried += fmt::format("{}: not a video module of this build; ", c.string());
                dlclose(lib);
                continue;
            }
            m.lib = lib;
            m.api = a;
            break;
        }
        if (!m.api)
            m.why = "the video module " + std::string(DISCRAIL_VIDEO_MODULE_NAME) + " could not be loaded" +
                    (tried.empty() ? std::string(" (not found)") : ": " + tried);
    }
    if (!m.api) {
        error = m.why;
        return nullptr;
    }
    ++m.users;
    return m.api;
}

void Release() {
    Module& m = TheModule();
    std::lock_guard lock(m.mutex);
    // With two decoders open the first to close leaves the count at 1 and returns; the second
    // brings it to 0 and unloads.
    if (--m.users > 0) return;
#if defined(__SANITIZE_ADDRESS__)
    // What the libraries leave allocated would show in the leak report with no library left to
    // name, where no suppression can match it: under the sanitizers the module stays.
    return;
#else
    dlclose(m.lib);
    // Both pointers are cleared along with the library, or the next Acquire would hand out a table
    // from unloaded memory.
    m.lib = nullptr;
    m.api = nullptr;
#endif
}

} // namespace

struct VideoDecoder::Impl {
    const VideoBackend::Api* api = nullptr;
    void* handle = nullptr;
    bool pictures = true;
    VideoBackend::Info info;
    // The handle must be closed while the module is still loaded, since close is code inside it.
    // This also covers a half-finished Open: without a table nothing happens, and without a handle
    // only the reference is dropped.
    ~Impl() {
        if (handle) api->close(handle);
        if (api) Release();
    }
};

void VideoDecoder::SetPicturesWanted(bool wanted) { g_pictures = wanted; }
bool VideoDecoder::picturesWanted() { return g_pictures; }

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, std::string& error) {
    error.clear();
    auto impl = std::make_unique<Impl>();
    impl->api = Acquire(error);
    if (!impl->api) return nullptr;
    char why[512] = {};
    // Read once and kept in Impl, so the backend and ConvertHeld agree for this decoder even if
    // the setting changes later.
    bool pictures = g_pictures;
    void* handle = impl->api->open(path.c_str(), pictures, why, sizeof why);
    if (!handle) {
        error = why;
        return nullptr;
    }
    impl->handle = handle;
    impl->pictures = pictures;
    // Fetched once; the size, rate and length getters answer from this copy without entering the
    // module.
    impl->api->info(handle, &impl->info);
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
    // Copied into a member so that a reference can be returned; the next call overwrites the text
    // behind it.
    _error = _impl->api->error(_impl->handle);
    return _error;
}

bool VideoDecoder::ConvertHeld(VideoFrame& out) {
    const auto& info = _impl->info;
    if (!_impl->pictures || !HasHeld()) return false;
    // Widened to size_t before multiplying, so large pictures do not overflow int. 1920 x 1080
    // needs 8,294,400 bytes. The index and version of the frame are left to the caller.
    out.rgba.resize(size_t(info.width) * size_t(info.height) * 4);
    if (!_impl->api->convertHeld(_impl->handle, out.rgba.data(), out.rgba.size())) return false;
    out.width = info.width;
    out.height = info.height;
    out.time = heldTime();
    return true;
}

} // namespace Engine
