#include "game/items/ItemFigureSkin.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/render/Figure.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace Korvel::Items {

REGISTER_COMPONENT(ItemFigureSkin) {
    fields.Add("clothes", &ItemFigureSkin::clothes).Add("skin", &ItemFigureSkin::skin);
}

bool ItemFigureSkin::Apply() {
    auto* figure = GetComponentInParent<Engine::Figure>(true);
    if (!figure) return false;
    figure->Build();
    Engine::SkinnedMeshRenderer* body = figure->body();
    if (!body) return false;
    // The figure's slots are clothes then skin; any slot after them (a cut surface) stays.
    std::vector<Engine::MaterialPtr> slots = body->sharedMaterials();
    if (slots.size() < 2) slots.resize(2);
    if (clothes) slots[0] = clothes;
    if (skin) slots[1] = skin;
    body->SetSharedMaterials(std::move(slots));
    return true;
}

} // namespace Korvel::Items
