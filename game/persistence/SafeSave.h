#pragma once
// Saving at moments the game cannot stop at (quitting, going to the background): a write that
// fails - a damaged "_v", a folder in the file's place, a read-only folder, a full disk - is
// logged with its reason and the game goes on with its data in memory; the file on disk stays as
// it was, and the next accepted write tries again.
#include <string_view>

#include "game/persistence/ISaveSystem.h"

namespace Quillon::Lite {

// True when the save is on disk (or had nothing to write under its mode); waits for the disk.
bool SaveOrReport(ISaveSystem& save, SaveMode saveMode, std::string_view moment);

} // namespace Quillon::Lite
