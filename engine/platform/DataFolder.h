#pragma once
// Where player data lives: the platform's per-user folder (SDL's pref path for the game), or a
// folder given on the command line. Created on first use.
#include <filesystem>
#include <string>

namespace Engine {

class DataFolder {
public:
    static constexpr const char* kOrganisation = "Korvel";
    static constexpr const char* kApplication = "DiscRail";

    // The folder in force; the platform default until Set is called.
    static const std::filesystem::path& Get();
    static void Set(const std::filesystem::path& folder);
    static std::filesystem::path PlatformDefault();
};

} // namespace Engine
