/*
 * Turns a Place and a few style values into UI elements under a parent. Root makes the canvas that
 * callers build on, Box and Label add one element each, and PillButton combines the two with a
 * click handler. Boxes and labels ignore taps unless a caller turns raycastTarget back on, as Root
 * and PillButton do.
 */
#include "engine/sdk/StandInScreens.h"

#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"

namespace Engine::Sdk::Screens {

UI::RectTransform& Root(World& world, const std::string& name, int sortingOrder, bool blocking) {
    UI::Canvas& canvas = UI::CreateCanvas(world, name, sortingOrder);
    world.DontDestroyOnLoad(canvas.gameObject());
    if (blocking) {
        // An invisible full-screen catcher: taps meant for the game stop at the advert.
        UI::Image& catcher = Box(canvas.rectTransform(), "Blocker", Fill(), Color{0, 0, 0, 0});
        // Box switches this off, and without it the catcher would let taps through.
        catcher.raycastTarget = true;
    }
    return canvas.rectTransform();
}

// Anchors on opposite corners with no extra size make the element cover its whole parent.
Place Fill() { return Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }

UI::Image& Box(UI::RectTransform& parent, const std::string& name, const Place& at, Color color,
               UI::Shape shape, float radius) {
    UI::RectTransform& rt =
        UI::CreateElement(parent, name, at.anchorMin, at.anchorMax, at.pivot, at.position, at.size);
    UI::Image* img = rt.gameObject().AddComponent<UI::Image>();
    img->color = color;
    img->shape = shape;
    img->cornerRadius = radius;
    img->raycastTarget = false;
    return *img;
}

UI::Text& Label(UI::RectTransform& parent, const std::string& name, const Place& at, const std::string& text,
                float fontSize, Color color, bool bold, UI::TextAnchor align) {
    UI::RectTransform& rt =
        UI::CreateElement(parent, name, at.anchorMin, at.anchorMax, at.pivot, at.position, at.size);
    UI::Text* t = rt.gameObject().AddComponent<UI::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = align;
    t->raycastTarget = false;
    // Regular labels keep the font that the Text component starts with.
    if (bold) t->font = UI::Font::Find("DejaVu Sans", "Bold");
    return *t;
}

UI::Button& PillButton(UI::RectTransform& parent, const std::string& name, const Place& at,
                       const std::string& text, Color color, Color textColor, std::function<void()> onClick,
                       float fontSize) {
    // A radius of half the height rounds the ends fully: 100 high gives 50.
    UI::Image& bg = Box(parent, name, at, color, UI::Shape::RoundedRectangle, at.size.y * 0.5f);
    // The background takes the taps, as the label above it ignores them.
    bg.raycastTarget = true;
    UI::Button* b = bg.gameObject().AddComponent<UI::Button>();
    Label(bg.rectTransform(), "Label", Fill(), text, fontSize, textColor, true);
    b->onClick.Add(std::move(onClick));
    return *b;
}

} // namespace Engine::Sdk::Screens
