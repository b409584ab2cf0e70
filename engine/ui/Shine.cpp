/*
 * Animates a slanted band of light and draws it. Tick only adds up real time while playing,
 * sweep() derives the position from that time, and Populate turns the position into a clipped
 * shape without changing any state.
 */
#include "engine/ui/Shine.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/UISystem.h"

namespace Engine::UI {

void Shine::Play() {
    _playing = true;
    _time = 0;
}

void Shine::Stop() {
    _playing = false;
    _time = 0;
}

float Shine::sweep() const {
    if (!_playing || duration <= 0) return -1;
    // With the defaults a cycle lasts 2.2 s: 0.3 s in gives 0.5, 1 s falls in the pause and gives
    // -1, and 2.5 s is 0.3 s into the next cycle.
    float cycle = duration + std::max(0.0f, interval);
    float t = std::fmod(_time, cycle);
    return t <= duration ? t / duration : -1;
}

void Shine::OnEnable() {
    RequireRect(gameObject())._shine = this;
    world().GetSubsystem<UISystem>().RegisterAnimated(this, this);
    if (playOnEnable) Play();
}

void Shine::OnDisable() {
    if (auto* rt = FindRect(gameObject()); rt && rt->_shine == this) rt->_shine = nullptr;
    if (auto* ui = world().FindSubsystem<UISystem>()) ui->UnregisterAnimated(this);
    Stop();
}

void Shine::Tick(float, float unscaledDeltaTime) {
    if (_playing) _time += unscaledDeltaTime;
}

void Shine::Populate(DrawBuilder& out, const Rect& r, float alpha) const {
    float s = sweep();
    if (s < 0 || r.width <= 0 || r.height <= 0) return;
    float bandW = r.width * width;
    float lean = r.height * slant;
    // The band travels from fully left of the rectangle to fully right of it.
    float travel = r.width + bandW + lean;
    // For a 100 x 40 rectangle with the defaults the band is 22 wide and leans 14, so x0 runs from
    // r.x - 36 to r.x + 100.
    float x0 = r.x - bandW - lean + travel * s;
    ShapeMesh band, clipped;
    band.vertices = {{{x0, r.y}, 1},
                     {{x0 + bandW, r.y}, 1},
                     {{x0 + bandW + lean, r.y + r.height}, 1},
                     {{x0 + lean, r.y + r.height}, 1}};
    band.indices = {0, 1, 2, 0, 2, 3};
    // Each entry is a normal and an offset; for a point inside the rectangle, normal · point +
    // offset is never negative.
    const HalfPlane planes[4] = {
        {{1, 0}, -r.x}, {{-1, 0}, r.x + r.width}, {{0, 1}, -r.y}, {{0, -1}, r.y + r.height}};
    ClipMesh(band, planes, 4, clipped);
    Color c = color;
    c.a *= alpha;
    out.AddShape(clipped, r, nullptr, c);
}

} // namespace Engine::UI
