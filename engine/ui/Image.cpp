#include "engine/ui/Image.h"

#include <cmath>

namespace Engine::UI {

void Image::Populate(DrawBuilder& out, const Rect& rect, const Color& finalColor) {
    static thread_local ShapeMesh shapeMesh, filled;
    shapeMesh.Clear();
    filled.Clear();
    ShapeParams sp;
    sp.shape = shape;
    sp.cornerRadius = cornerRadius;
    sp.ringThickness = ringThickness;
    sp.pixelsPerUnit = out.pixelsPerUnit;
    sp.fringe = out.pixelsPerUnit > 0 ? 1.0f / out.pixelsPerUnit : 1.0f;
    BuildShape(shapeMesh, rect, sp);
    FillParams fp{fillMethod, fillAmount, fillOrigin, fillClockwise};
    if (fillMethod == FillMethod::None || fillAmount >= 1.0f) {
        out.AddShape(shapeMesh, rect, sprite.get(), finalColor);
        return;
    }
    ApplyFill(shapeMesh, rect, fp, filled);
    out.AddShape(filled, rect, sprite.get(), finalColor);
}

} // namespace Engine::UI
