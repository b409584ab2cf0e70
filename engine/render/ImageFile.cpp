/*
 * Moves pictures between Image and PNG through stb_image, and measures how far two pictures
 * differ. Pixels are four bytes each with rows from the top down on both sides, so buffers pass to
 * and from stb without flipping. Failure shows in the return value, and the reason goes to `error`
 * only if the caller passed one.
 */
#include "engine/render/ImageFile.h"

#include <algorithm>
#include <cstdlib>

// Static so another part of the program may carry its own copy of the stb implementations.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace Engine {

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    // stb reads width * height * 4 bytes from the bare pointer, so a shorter buffer would be read
    // past its end. The size_t cast comes first so that the product cannot overflow int.
    if (image.empty() || image.rgba.size() != size_t(image.width) * image.height * 4) {
        if (error) *error = "cannot write " + path + ": the picture is empty";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = "cannot write " + path + ": the file could not be created";
        return false;
    }
    return true;
}

std::optional<Image> ReadPng(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error)
            *error =
                "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return std::nullopt;
    }
    Image img;
    img.width = w;
    img.height = h;
    // `n` receives the file's own channel count, but the buffer has four channels because four
    // were requested, so the size must not use `n`.
    img.rgba.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return img;
}

std::optional<Image> DecodePng(std::string_view bytes, std::string* error, int maxSide) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // stb takes the length as an int; a larger size would be cut by the cast below.
    if (bytes.size() > size_t(INT32_MAX)) return fail("a PNG image of a sane size");
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = static_cast<int>(bytes.size()), w = 0, h = 0, n = 0;
    // Reads just the header, so the size limit applies before memory for the pixels is allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &n))
        return fail(std::string("a PNG image (") +
                    (stbi_failure_reason() ? stbi_failure_reason() : "unreadable") + ")");
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide)
        return fail("a PNG image of at most " + std::to_string(maxSide) + " pixels a side, got " +
                    std::to_string(w) + " x " + std::to_string(h));
    unsigned char* pixels = stbi_load_from_memory(data, len, &w, &h, &n, 4);
    if (!pixels)
        return fail(std::string("a PNG image (") +
                    (stbi_failure_reason() ? stbi_failure_reason() : "unreadable") + ")");
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(pixels, pixels + size_t(w) * h * 4);
    stbi_image_free(pixels);
    return img;
}

ImageDifference CompareImages(const Image& a, const Image& b, int tolerance) {
    ImageDifference d;
    // The byte counts are compared too, since the loop indexes both buffers by the length of `a`.
    d.sameSize = a.width == b.width && a.height == b.height && a.rgba.size() == b.rgba.size();
    if (!d.sameSize) return d;
    d.difference.width = a.width;
    d.difference.height = a.height;
    d.difference.rgba.resize(a.rgba.size());
    double sum = 0;
    for (size_t p = 0; p < a.rgba.size(); p += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            int diff = std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c]));
            worst = std::max(worst, diff);
            sum += diff;
            // Scaled by 8: a difference of 3 shows as 24, and 32 or more saturates at 255. Alpha
            // counts in the figures but is not drawn.
            if (c < 3) d.difference.rgba[p + c] = uint8_t(std::min(255, diff * 8));
        }
        d.difference.rgba[p + 3] = 255;
        d.maxChannelDifference = std::max(d.maxChannelDifference, worst);
        // A pixel counts once, by its worst channel, and one exactly at the tolerance passes.
        if (worst > tolerance) ++d.pixelsOverTolerance;
    }
    d.meanChannelDifference = a.rgba.empty() ? 0 : sum / double(a.rgba.size());
    return d;
}

} // namespace Engine
