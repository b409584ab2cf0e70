#pragma once
// A skin variant of a figure (the thrower's hand): when its object is switched on, the figure above
// it wears the variant's clothes and skin materials; the variant's own children (a glove, a band,
// spikes) are the shape part of the skin. Nothing is undone when it is switched off: the next
// variant switched on dresses the figure in its own materials.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace Korvel::Items {

class ItemFigureSkin final : public Engine::Component {
    DR_COMPONENT(ItemFigureSkin)
public:
    Engine::MaterialPtr clothes;
    Engine::MaterialPtr skin;

    void OnEnable() override { Apply(); }
    // Dresses the figure above; false when there is none yet (it is applied when it is built).
    bool Apply();
};

} // namespace Korvel::Items
