#pragma once
// Small builders for the screens the outside-service stand-ins put over the game (adverts, the
// review dialog). Each screen is its own canvas above every game screen, kept across scene loads,
// so an advert that opens while a level reloads stays up.
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine::UI {
class Button;
}

namespace Engine::Sdk::Screens {

struct Place {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 position{0, 0};
    Vector2 size{100, 100};
};

// A canvas at `sortingOrder` that survives scene loads; `blocking` makes it catch every tap.
UI::RectTransform& Root(World& world, const std::string& name, int sortingOrder, bool blocking);
UI::Image& Box(UI::RectTransform& parent, const std::string& name, const Place& at, Color color,
               UI::Shape shape = UI::Shape::Rectangle, float radius = 24);
UI::Text& Label(UI::RectTransform& parent, const std::string& name, const Place& at, const std::string& text,
                float fontSize, Color color, bool bold = false,
                UI::TextAnchor align = UI::TextAnchor::MiddleCenter);
// A rounded button with a centred label.
UI::Button& PillButton(UI::RectTransform& parent, const std::string& name, const Place& at,
                       const std::string& text, Color color, Color textColor, std::function<void()> onClick,
                       float fontSize = 52);
Place Fill();

} // namespace Engine::Sdk::Screens
