#pragma once
// A coloured rectangle, a sprite, or a procedural shape (rounded rectangle, circle, ring) with a
// soft one-pixel edge. With a fill method, only `fillAmount` (0..1) of it is drawn: from one side
// (horizontal, vertical) or as a sweep around the centre (radial) - progress bars, timers, stars.
#include <memory>

#include "engine/ui/Graphic.h"

namespace Engine::UI {

class Image final : public Graphic {
    DR_COMPONENT(Image)
public:
    std::shared_ptr<Sprite> sprite;
    Shape shape = Shape::Rectangle;
    float cornerRadius = 24;  // canvas units, rounded rectangle
    float ringThickness = 16; // canvas units, ring
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0; // see FillParams
    bool fillClockwise = true;

    void Populate(DrawBuilder& out, const Rect& rect, const Color& finalColor) override;
    bool OutputKey(uint64_t& key) const override;

private:
    // The tessellated, filled shape of the last frame; rebuilt when anything it depends on changes.
    struct Key {
        Rect rect;
        Shape shape;
        float cornerRadius, ringThickness, fillAmount, pixelsPerUnit;
        FillMethod fillMethod;
        int fillOrigin;
        bool fillClockwise;
        bool operator==(const Key&) const = default;
    };
    Key _key{};
    bool _hasMesh = false;
    ShapeMesh _mesh;
};

} // namespace Engine::UI
