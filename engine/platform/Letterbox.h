#pragma once
// The game area inside a window: the largest rectangle of the reference aspect (portrait
// 1080 x 1920) centred in the drawable, in drawable pixels with the origin at the bottom-left.
// The viewport and the pointer go through the same transform, so a tap lands where it is drawn.
#include <optional>

#include "engine/math/Math.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine {

struct Letterbox {
    Rect area; // drawable pixels, origin bottom-left
    int drawableWidth = 1;
    int drawableHeight = 1;

    static Letterbox Compute(int drawableWidth, int drawableHeight, int referenceWidth = 1080,
                             int referenceHeight = 1920);
    int width() const { return int(area.width); }
    int height() const { return int(area.height); }
    // A point in drawable pixels with the origin at the top-left (as windows report it) to game
    // pixels with the origin at the bottom-left. Nothing when it falls in the bars.
    std::optional<Vector2> FromDrawableTopLeft(Vector2 p) const;
    // The same, clamped onto the game area (for moves and releases that stray into a bar).
    Vector2 FromDrawableTopLeftClamped(Vector2 p) const;
};

} // namespace Engine
