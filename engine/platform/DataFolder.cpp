/*
 * Keeps one process-wide path for player data, filled by the first Get from SDL's per-user path
 * unless Set came earlier.
 */
#include "engine/platform/DataFolder.h"

#include <SDL.h>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine {
namespace {
std::filesystem::path& Current() {
    static std::filesystem::path folder;
    return folder;
}
} // namespace

std::filesystem::path DataFolder::PlatformDefault() {
    char* p = SDL_GetPrefPath(kOrganisation, kApplication);
    if (p) {
        std::filesystem::path out(p);
        // SDL allocates this string for the caller, so it is freed once the path has copied it.
        SDL_free(p);
        return out;
    }
    Log::WarningF("no per-user data folder ({}); using ./discrail-data", SDL_GetError());
    return std::filesystem::current_path() / "discrail-data";
}

const std::filesystem::path& DataFolder::Get() {
    if (Current().empty()) Set(PlatformDefault());
    return Current();
}

void DataFolder::Set(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A failure is only logged: the path is stored anyway.
    if (ec) Log::ErrorF("cannot create data folder {}: {}", folder.string(), ec.message());
    Current() = folder;
}

} // namespace Engine
