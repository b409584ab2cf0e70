// Linked into every test suite: no suite may open a real display or sound card, whether CTest or a
// developer starts it. Values already set in the environment win.
#include <cstdlib>

namespace {
const bool g_environmentSet = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();
} // namespace
