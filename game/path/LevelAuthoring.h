#pragma once
// The level authoring commands run on a scene file: load it, run the block and path commands in
// order, write the result back. Used by discrail-author and its tests.
#include <string>
#include <vector>

namespace Korvel::PathCreator {

struct AuthorOptions {
    std::string file;
    std::vector<std::string> commands;
    std::string block;       // block commands on this block only (object name); empty: all blocks
    std::string contentRoot; // empty: the nearest folder above the file holding build.json
    bool check = false;      // write nothing; report whether the file would change
};

struct AuthorResult {
    enum class Status { Unchanged, Written, WouldChange, Error } status = Status::Error;
    std::string message;               // the error, naming the file and the object
    std::vector<std::string> notSaved; // components no scene file can name, left out
};

AuthorResult RunLevelAuthoring(const AuthorOptions& o);

} // namespace Korvel::PathCreator
