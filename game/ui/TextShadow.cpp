/*
 * Mirrors another label onto this object's Text in LateUpdate. Awake looks that Text up once, and
 * without it or a source the frame is skipped.
 */
#include "game/ui/TextShadow.h"

#include "engine/content/ComponentRegistry.h"

namespace Korvel {

REGISTER_COMPONENT(TextShadow) {
    fields.Add("source", &TextShadow::source)
        .Add("offset", &TextShadow::offset)
        .Add("color", &TextShadow::color);
}

void TextShadow::Awake() { _self = GetComponent<Engine::UI::Text>(); }

void TextShadow::LateUpdate() {
    if (!_self || !source) return;
    const Engine::UI::Text& s = *source;
    if (_self->text != s.text) _self->SetText(s.text);
    _self->font = s.font;
    _self->fontSize = s.fontSize;
    _self->alignment = s.alignment;
    _self->wrap = s.wrap;
    _self->bestFit = s.bestFit;
    _self->minSize = s.minSize;
    _self->maxSize = s.maxSize;
    // The alphas multiply, so a 0.6 shadow under a source faded to 0.5 is drawn at 0.3.
    _self->color = Engine::Color{color.r, color.g, color.b, color.a * s.color.a};
    Engine::Transform& from = s.transform();
    Engine::Transform& to = transform();
    Engine::Vector3 p = from.localPosition();
    // Local positions match only under the same parent.
    to.SetLocalPosition({p.x + offset.x, p.y + offset.y, p.z});
    to.SetLocalScale(from.localScale());
}

} // namespace Korvel
