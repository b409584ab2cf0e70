/*
 * Compute works out the game rectangle once; the two point mappings then apply the same shift and
 * y flip to it, one rejecting points in the bars and the other pulling them to the nearest edge.
 */
#include "engine/platform/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Letterbox Letterbox::Compute(int dw, int dh, int rw, int rh) {
    Letterbox lb;
    lb.drawableWidth = std::max(1, dw);
    lb.drawableHeight = std::max(1, dh);
    float ref = float(std::max(1, rw)) / float(std::max(1, rh));
    float w = float(lb.drawableWidth), h = float(lb.drawableHeight);
    float aw = w, ah = h;
    // A 1920 x 1080 drawable with ref 0.5625 gives aw = round(607.5) = 608, and the area then
    // starts at x = 656.
    if (w / h > ref)
        aw = std::round(h * ref); // too wide: bars left and right
    else
        ah = std::round(w / ref); // too tall: bars above and below
    aw = std::max(1.0f, aw);
    ah = std::max(1.0f, ah);
    lb.area = {std::floor((w - aw) * 0.5f), std::floor((h - ah) * 0.5f), aw, ah};
    return lb;
}

std::optional<Vector2> Letterbox::FromDrawableTopLeft(Vector2 p) const {
    Vector2 g(p.x - area.x, (float(drawableHeight) - p.y) - area.y);
    if (g.x < 0 || g.y < 0 || g.x > area.width || g.y > area.height) return std::nullopt;
    return g;
}

Vector2 Letterbox::FromDrawableTopLeftClamped(Vector2 p) const {
    Vector2 g(p.x - area.x, (float(drawableHeight) - p.y) - area.y);
    return {Math::Clamp(g.x, 0.0f, area.width), Math::Clamp(g.y, 0.0f, area.height)};
}

} // namespace Engine
