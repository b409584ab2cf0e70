#pragma once
// Draws a DrawList into an RGBA image on the CPU, the way the GL pass does (alpha blending,
// bilinear texels): screenshots and pixel checks of the interface without a GPU.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/DrawList.h"

namespace Engine::UI {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // row 0 at the bottom, like the screen
    Color At(int x, int y) const;
};

void Rasterize(const DrawList& list, RgbaImage& target, Color clear = Color::Black());
// PNG with the top row first; false (and a logged error naming the file) when it cannot be written.
bool WritePng(const RgbaImage& image, const std::string& path);

} // namespace Engine::UI
