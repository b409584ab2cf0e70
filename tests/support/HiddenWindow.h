#pragma once
// One hidden offscreen window of a fixed pixel size, for suites that draw real frames: no vsync and
// no high-DPI scaling, so a test reads back exactly width x height pixels. Opening a GL context is
// the slow part, so suites keep one for all their tests.
#include <memory>
#include <string>

#include "engine/platform/window/GameWindow.h"

namespace Test {

inline std::unique_ptr<Engine::GameWindow> OpenHiddenWindow(int width, int height, std::string& error) {
    Engine::WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.vsync = false;
    o.highDpi = false;
    return Engine::GameWindow::Create(o, error);
}

} // namespace Test
