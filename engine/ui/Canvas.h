#pragma once
// The root of an interface tree, drawn over the whole screen. Layout happens in canvas units: the
// canvas is `referenceResolution` big after scaling the screen by scaleFactor, which blends (in log
// space) between matching the reference width (matchWidthOrHeight = 0) and height (1). So a
// 1080-wide layout keeps its proportions on any portrait phone and never stretches.
//
// The canvas object's Transform sits at the screen centre with scale = scaleFactor, so the world
// position of any interface object is its position in screen pixels (origin bottom-left).
//
// A world-space canvas instead stands in the 3D scene: its rectangle is the root's sizeDelta in
// canvas units around its pivot, in the object's XY plane (facing -Z) scaled by its Transform, and
// it is drawn in the 3D pass, depth-tested against the scene, by the CanvasRenderer it adds to its
// object. With faceCamera it turns to face each camera (a billboard). The pointer does not reach
// world-space canvases.
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

enum class RenderMode : uint8_t { ScreenSpaceOverlay, WorldSpace };

class Canvas final : public Component {
    DR_COMPONENT(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    bool faceCamera = false;
    // World space: texels per canvas unit its text is rasterised at (sharper when seen up close).
    float pixelsPerUnit = 1;
    bool isWorldSpace() const { return renderMode == RenderMode::WorldSpace; }

    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    // Canvases with a higher order draw on top and are hit first.
    int sortingOrder = 0;

    static float ScaleFor(Vector2 screen, Vector2 reference, float match);
    float scaleFactor() const;
    // Size of the canvas rectangle in canvas units for the current screen.
    Vector2 size() const;
    RectTransform& rectTransform() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Places the root for the current screen size (done by the UI system every layout).
    void UpdateRoot();
};

} // namespace Engine::UI
