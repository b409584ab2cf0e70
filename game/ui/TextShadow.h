#pragma once
// A drop shadow for a label that changes: every frame it copies its source's text, font and
// layout into the Text on its own object and follows the source's place and scale, offset by a
// few canvas units, in the shadow colour (times the source's alpha). Put it on a sibling drawn
// before the source (an earlier child of the same parent), so white text stays readable over a
// bright sky or floor, and counted, animated or reused labels keep their shadow in step.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace Korvel {

class TextShadow final : public Engine::Component {
    DR_COMPONENT(TextShadow)
public:
    TextShadow() = default;
    TextShadow(const TextShadow& o) : Component(o), source(o.source), offset(o.offset), color(o.color) {}

    void Awake() override;
    void LateUpdate() override;

    Engine::Ref<Engine::UI::Text> source;
    Engine::Vector2 offset{5, -6};
    Engine::Color color{0.05f, 0.05f, 0.12f, 0.6f};

private:
    Engine::UI::Text* _self = nullptr;
};

} // namespace Korvel
