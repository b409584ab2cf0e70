/*
 * Loads the ordered scene list from build.json and finds scenes by name. Read checks the
 * document's shape, then turns each path into an entry whose position is its build index. The
 * first bad item stops the reading, so `out` is meaningful only when Read returns true.
 */
#include "engine/content/BuildList.h"

#include <fmt/format.h>

#include "engine/content/ContentCache.h"

namespace Engine {

int BuildList::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

bool BuildList::Read(ContentCache& cache, BuildList& out, ContentError& error) {
    out.scenes.clear();
    auto doc = cache.ReadDocument(kPath, error);
    if (!doc) return false;
    ReadContext ctx(kPath);
    auto fail = [&](std::string expected) {
        ctx.Fail(std::move(expected));
        error = ctx.error();
        return false;
    };
    // Exactly one key is allowed, so a misspelt or extra key is an error.
    if (!doc->is_object() || doc->size() != 1 || !doc->contains("scenes"))
        return fail("a build list {\"scenes\": [\"scenes/Boot.json\", ...]}, got " +
                    ContentDetail::Describe(*doc));
    const Json& scenes = (*doc)["scenes"];
    PointerScope scope(ctx, "scenes");
    if (!scenes.is_array() || scenes.empty())
        return fail("a non-empty array of scene paths, got " + ContentDetail::Describe(scenes));
    for (size_t i = 0; i < scenes.size(); ++i) {
        PointerScope item(ctx, i);
        std::string path, why;
        if (!scenes[i].is_string())
            return fail("the path of a scene file, got " + ContentDetail::Describe(scenes[i]));
        if (!ContentCache::NormalizePath(scenes[i].get<std::string>(), path, why)) return fail(why);
        // With no slash the name starts at 0, so "Boot.json" gives "Boot".
        std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        name.resize(name.size() - 5); // ".json"
        // IndexOf returns the first match, so a second "1.json" in another folder could never be
        // found by name.
        if (out.IndexOf(name) >= 0)
            return fail(fmt::format("scene files with different names, got a second scene \"{}\"", name));
        out.scenes.push_back({std::move(name), std::move(path)});
    }
    return true;
}

} // namespace Engine
