#include <cstdio>

#include "app/discrail/Run.h"

namespace DiscRail {

// The window build arrives with the renderer; until then a window request plays headless.
int RunWindowed(const RunOptions& o) {
    std::puts("discrail: window build not available yet; running headless");
    return RunHeadless(o);
}

} // namespace DiscRail
