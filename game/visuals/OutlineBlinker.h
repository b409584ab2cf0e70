#pragma once
// Makes the outline of one material slot blink: the outline is hidden at wake-up, shown while
// StartBlinking runs a colour loop from the full outline colour to a transparent one, and left
// fully shown by StopBlinking. The looping colour lives on a dummy sprite renderer when one is
// given (so other scene wiring can read it), otherwise on the blinker itself, and is copied into
// the renderer's own outline colour every frame while blinking.
#include "engine/core/Component.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/visuals/Fresh.h"

namespace Vantor {

class OutlineBlinker : public Engine::Component {
    DR_COMPONENT(OutlineBlinker)
public:
    Engine::Ref<Engine::Renderer> meshRenderer;
    int32_t matIndex = 0;
    float delay = 0.5f;
    Engine::Ref<Engine::SpriteRenderer> dummySprite;

    void Awake() override;
    void StartBlinking();
    void StopBlinking();

    bool blinking() const { return *_copyColor; }
    Engine::Color outlineFinalColor() const { return _outlineFinalColor; }

private:
    Engine::Routine CopyColor();
    Engine::Material* OutlineMaterial();
    Engine::Color Carried() const;
    void SetCarried(Engine::Color c);
    void SetOutline(Engine::Color c);

    Engine::Color _outlineFinalColor = Engine::Color::Black();
    Engine::Color _outlineStartColor{0, 0, 0, 0};
    Engine::Color _currentColor = Engine::Color::Black();
    float _finalAlpha = 1;
    Fresh<Engine::Tween> _tween;
    Fresh<bool> _copyColor;
    Fresh<Engine::RoutineId> _copyRoutine;
    Fresh<bool> _hasRoutine;
};

} // namespace Vantor
