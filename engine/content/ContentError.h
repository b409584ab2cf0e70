#pragma once
// What a loader reports when a scene, prefab, settings asset or build list is refused: the file
// (relative to the content folder), the JSON pointer of the bad value and what was expected there.
#include <string>

namespace Engine {

struct ContentError {
    std::string file;
    std::string pointer; // "" is the whole document
    std::string expected;
    bool missing = false; // the file itself does not exist
    // The path naming the file is what is wrong (missing, outside the content folder, wrong kind of
    // file): whoever named it reports it at its own field instead of inside the file.
    bool atReference = false;

    bool empty() const { return expected.empty(); }
    // "scenes/1.json: /objects/0/layer: expected a layer from 0 to 31, got 40"
    std::string Message() const;
};

} // namespace Engine
