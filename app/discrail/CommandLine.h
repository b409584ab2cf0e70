#pragma once
// The discrail command line: every option checked before anything runs, so a bad value is
// refused at once with a message naming the option and exit code 2, never after the frames.
#include "app/discrail/Run.h"

namespace DiscRail {

// Fills `o`; returns -1 to go on and run, else the exit code (0 after --help, 2 for a refusal).
int ParseCommandLine(int argc, char** argv, RunOptions& o);

} // namespace DiscRail
