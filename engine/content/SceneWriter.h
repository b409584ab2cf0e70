#pragma once
// Writes live objects back into the scene document they were built from, for authoring tools that
// load a level, run commands on it and save it. Nodes keep their ids; objects the commands made
// get ids (freed ones first, lowest first, in tree order) so that re-running the same commands
// over the saved file writes the same file again. Prefab instances are kept as the file has them.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/JsonRead.h"

namespace Engine {

class SceneWriter {
public:
    // Gives every plain object node and component entry without an id the next free id, so every
    // built object can be traced back to its node. Call before building from the document.
    static void AssignIds(Json& document);

    // Remembers what the builder made from which id (call right after building, before any
    // command runs, so later destroys read as such).
    void Track(const IdTable& ids);

    // Replaces the document's objects with the live tree under `roots` (in order). Prefab
    // instances are written as the file has them; components of unregistered types are left out
    // and listed in `skipped`.
    bool Write(Json& document, const std::vector<GameObject*>& roots, std::string& error);

    // Components left out of the last Write because scene files cannot name their type.
    std::vector<std::string> skipped;

private:
    std::unordered_map<std::string, Ref<Object>> _tracked;
};

} // namespace Engine
