#pragma once
// content/build.json: the scenes of the build, in build-index order. A scene's name is its file
// name without the extension, so "scenes/levels/3.json" is the scene "3".
//   {"scenes": ["scenes/Boot.json", "scenes/levels/1.json", ..., "scenes/Main.json", "scenes/UI.json"]}
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"

namespace Engine {

class ContentCache;

struct BuildList {
    struct Entry {
        std::string name;
        std::string path;
    };
    std::vector<Entry> scenes;

    static constexpr const char* kPath = "build.json";

    // -1 when no scene has that name.
    int IndexOf(std::string_view name) const;
    static bool Read(ContentCache& cache, BuildList& out, ContentError& error);
};

} // namespace Engine
