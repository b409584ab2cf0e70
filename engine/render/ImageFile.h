#pragma once
// PNG files for screenshots and golden images, and a tolerant picture comparison: software
// rasterisers differ from one another by a unit or so along edges, so comparisons count pixels
// whose channels differ by more than a tolerance instead of demanding equality.
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/GraphicsDevice.h"

namespace Engine {

// False (with `error` filled) when the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);
// Nothing (with `error` naming the file) when it is missing or not a picture.
std::optional<Image> ReadPng(const std::string& path, std::string* error = nullptr);

// A PNG held in memory, top row first; nothing with `error` saying what was expected. Pictures
// larger than `maxSide` a side are refused before they are decoded.
std::optional<Image> DecodePng(std::string_view bytes, std::string* error = nullptr, int maxSide = 4096);

struct ImageDifference {
    bool sameSize = false;
    int maxChannelDifference = 0; // 0..255
    size_t pixelsOverTolerance = 0;
    double meanChannelDifference = 0;
    Image difference; // per-pixel absolute difference, alpha opaque, scaled up to be visible
};
ImageDifference CompareImages(const Image& a, const Image& b, int tolerance);

} // namespace Engine
