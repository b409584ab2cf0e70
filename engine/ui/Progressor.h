#pragma once
// A progress display: a value between minValue and maxValue shown by an image's fill amount (and
// optionally as a percentage label). SetValue animates the shown value to the new one over
// `duration`; onValueChanged reports the shown value as it moves.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Ease.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

class Image;
class Text;

class Progressor final : public Component, public Animated {
    DR_COMPONENT(Progressor)
public:
    Progressor() = default;
    Progressor(const Progressor& o);

    Ref<Image> image;
    Ref<Text> percentText; // optional: "NN%"
    float minValue = 0;
    float maxValue = 1;
    float duration = 0.3f;
    Ease ease = Ease::OutQuad;
    bool useUnscaledTime = true;
    Event<float> onValueChanged;

    float value() const { return _value; }
    float targetValue() const { return _to; }
    // The shown value as a fraction 0..1 of the range.
    float progress() const;
    void SetValue(float v, bool instant = false);

    void Awake() override { Display(); }
    void OnEnable() override;
    void OnDisable() override;
    void Tick(float deltaTime, float unscaledDeltaTime) override;

private:
    void Display();
    void Shown(float v);
    float _value = 0, _from = 0, _to = 0;
    float _elapsed = 0;
    bool _animating = false;
};

} // namespace Engine::UI
