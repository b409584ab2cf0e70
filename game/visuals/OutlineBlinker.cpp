/*
 * Blinks an outline with two workers joined by one carried colour: a looping tween writes that
 * colour, and a per-frame routine copies it into the material. Awake captures the full colour,
 * which StartBlinking and StopBlinking later put back, so it has to run before them.
 */
#include "game/visuals/OutlineBlinker.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace Vantor {

using namespace Engine;

Material* OutlineBlinker::OutlineMaterial() {
    // The renderer's own copy: the blink belongs to this object, not to everyone sharing the asset.
    return meshRenderer ? meshRenderer->MaterialAt(matIndex).get() : nullptr;
}

Color OutlineBlinker::Carried() const { return dummySprite ? dummySprite->color : _currentColor; }

// The blinker keeps its own copy even when a sprite carries the colour, so Carried can go on from
// the last value if the sprite vanishes.
void OutlineBlinker::SetCarried(Color c) {
    _currentColor = c;
    if (dummySprite) dummySprite->color = c;
}

void OutlineBlinker::SetOutline(Color c) {
    if (Material* m = OutlineMaterial()) m->SetColor("_OutlineColor", c);
}

void OutlineBlinker::Awake() {
    Material* m = OutlineMaterial();
    if (!m) {
        Log::Warning("OutlineBlinker: no material " + std::to_string(matIndex) + " to blink on gameobject " +
                     name());
        return;
    }
    _outlineFinalColor = m->GetColor("_OutlineColor", Color::Black());
    _outlineStartColor = _outlineFinalColor;
    // Only alpha differs between the two ends, so the blink fades without shifting hue.
    _outlineStartColor.a = 0;
    _currentColor = _outlineFinalColor;
    _finalAlpha = _outlineFinalColor.a;
    SetCarried(_outlineFinalColor);
    SetOutline(_outlineStartColor);
}

void OutlineBlinker::StartBlinking() {
    _tween->Kill();
    if (*_hasRoutine) StopRoutine(*_copyRoutine);
    SetOutline(_outlineFinalColor);
    // The tween starts from the carried colour; without this reset, a restart in mid-fade would
    // loop from a half-faded outline.
    SetCarried(_outlineFinalColor);
    // Bound to the blinker (the callbacks use it); a vanished dummy sprite only ends the carrying.
    _tween =
        Tween::To(
            this, [this] { return Carried(); }, [this](Color c) { SetCarried(c); }, _outlineStartColor, delay)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart);
    // CopyColor tests this flag on entry, so it is raised before the routine starts.
    _copyColor = true;
    _copyRoutine = StartRoutine(CopyColor());
    _hasRoutine = true;
}

void OutlineBlinker::StopBlinking() {
    _copyColor = false;
    _tween->Kill();
    if (*_hasRoutine) StopRoutine(*_copyRoutine);
    _hasRoutine = false;
    // Comes after the copying has stopped, so no later frame overwrites it.
    SetOutline(_outlineFinalColor);
}

Routine OutlineBlinker::CopyColor() {
    while (*_copyColor) {
        SetOutline(Carried());
        co_await NextFrame{};
    }
}

} // namespace Vantor
