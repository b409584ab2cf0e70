#pragma once
// A band of light that sweeps across its object's rectangle, pauses, and sweeps again: the
// "watch a video" call to action. Drawn over the object's own graphic, clipped to its rectangle.
#include "engine/core/Component.h"
#include "engine/ui/DrawBuilder.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

class Shine final : public Component, public Animated {
    DR_COMPONENT(Shine)
public:
    Color color{1, 1, 1, 0.45f};
    float width = 0.22f;   // of the rectangle's width
    float slant = 0.35f;   // horizontal shift per unit of height
    float duration = 0.6f; // one sweep, seconds of real time
    float interval = 1.6f; // pause after a sweep
    bool playOnEnable = true;

    // Starts from the beginning of a sweep.
    void Play();
    // Stops and resets; nothing is drawn until the next Play.
    void Stop();
    bool isPlaying() const { return _playing; }
    // 0..1 through the current sweep, or a negative value while paused or stopped.
    float sweep() const;

    void OnEnable() override;
    void OnDisable() override;
    void Tick(float deltaTime, float unscaledDeltaTime) override;
    void Populate(DrawBuilder& out, const Rect& rect, float alpha) const;

private:
    bool _playing = false;
    float _time = 0;
};

} // namespace Engine::UI
