// World-space canvases and text drawn in the 3D pass: depth-tested against the scene, placed by
// their Transform or turned to the camera.
#include "engine/ui/WorldCanvas.h"
#include "GlFixture.h"
#include "engine/ui/Build.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Test {
using namespace Engine;

// Each test adds a camera, places panels with AddPanel, then reads the drawn frame back and judges
// pixels by colour, so panel, scene and background need clearly different colours.
class WorldCanvas : public GlTest {
protected:
    // A 200 x 100 canvas-unit panel of `color` at `position`, 0.01 world units a canvas unit, with a
    // label over it when `label` is given.
    UI::Canvas* AddPanel(Vector3 position, Color color, bool faceCamera, const char* label = nullptr) {
        GameObject* go = tw().Create("Panel");
        // Kept inactive until the end, so the canvas, image and label first become active with
        // their mode, size and text already set.
        go->SetActive(false);
        go->transform().SetPosition(position);
        // 200 x 100 canvas units at 0.01 make a panel 2 x 1 world units.
        go->transform().SetLocalScale(Vector3(0.01f));
        auto* rt = go->AddComponent<UI::RectTransform>();
        rt->SetSizeDelta({200, 100});
        auto* canvas = go->AddComponent<UI::Canvas>();
        canvas->renderMode = UI::RenderMode::WorldSpace;
        canvas->faceCamera = faceCamera;
        canvas->pixelsPerUnit = 2;
        go->AddComponent<UI::Image>()->color = color;
        if (label) {
            auto& text = UI::CreateElement(*rt, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
            auto* t = text.gameObject().AddComponent<UI::Text>();
            t->text = label;
            t->fontSize = 90;
            t->alignment = UI::TextAnchor::MiddleCenter;
            t->color = Color(1, 1, 0, 1);
        }
        go->SetActive(true);
        return canvas;
    }
    static bool Near(Color a, Color b) { return ColorDistance(a, b) < 0.05f; }
};

TEST_F(WorldCanvas, APanelIsHiddenByWhatStandsInFrontAndHidesWhatStandsBehind) {
    AddCamera({0, 0, 0}, 60);
    AddBox({0, 0, 9}, Unlit(Color::Blue()), 6);         // a wall behind
    // The block spans x 0.35 to 0.85 with its front face at z 3.25. Seen from the origin, it
    // covers the panel's plane from about x 0.47 outwards, so the left half stays clear.
    AddBox({0.6f, 0, 3.5f}, Unlit(Color::Red()), 0.5f); // a block in front of the right half
    AddPanel({0, 0, 5}, Color::Green(), false);
    Image img = Frame();
    int cx = kWidth / 2, cy = kHeight / 2;
    EXPECT_TRUE(Near(img.AtScreen(cx - 12, cy), Color::Green())) << "the panel covers the wall behind it";
    EXPECT_TRUE(Near(img.AtScreen(cx + 20, cy), Color::Red())) << "the block in front covers the panel";
    EXPECT_TRUE(Near(img.AtScreen(cx, cy + 25), Color::Blue())) << "above the 1-unit-tall panel: the wall";
}

TEST_F(WorldCanvas, AFixedPanelKeepsItsTurnAndAFacingOneTurnsToTheCamera) {
    AddCamera({0, 0, 0}, 60);
    auto count = [&](const Image& img) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += Near(img.AtScreen(x, y), Color::Green());
        return n;
    };
    UI::Canvas* fixed = AddPanel({0, 0, 5}, Color::Green(), false);
    // The camera lies in the turned panel's own plane, so almost no green should remain.
    fixed->transform().SetRotation(Math::Euler(0, 90, 0)); // edge on
    int edgeOn = count(Frame());
    // The 90 degree turn stays set, so the green counted next can only come from facing the
    // camera, switched on for a canvas that has already been drawn.
    fixed->faceCamera = true;
    int facing = count(Frame());
    EXPECT_LT(edgeOn, 20);
    // At 5 units a 60 degree view is 2 x 5 x tan 30 = 5.77 units tall, against the panel's 1.
    EXPECT_GT(facing, 600) << "2 x 1 units at 5 units away fill about a sixth of the view";
}

TEST_F(WorldCanvas, WorldTextDrawsItsGlyphsInThePanelPlane) {
    AddCamera({0, 0, 0}, 60);
    UI::Canvas* canvas = AddPanel({0, 0, 5}, Color(0.1f, 0.1f, 0.1f, 1), true, "HI");
    Image img = Frame();
    int yellow = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Color c = img.AtScreen(x, y);
            // The label is yellow on 0.1 grey, so a blended edge pixel counts once glyph coverage
            // passes about 0.56: 0.1 + 0.9 x 0.56 = 0.6. The bare panel fails on red and green.
            bool ink = c.r > 0.6f && c.g > 0.6f && c.b < 0.3f;
            // Slightly larger than the panel's outline on screen, so ink beyond it means that
            // glyphs left the panel.
            bool inPanel = std::abs(x - kWidth / 2) < 29 && std::abs(y - kHeight / 2) < 15;
            (inPanel ? yellow : outside) += ink;
        }
    EXPECT_GT(yellow, 40) << "the label's glyphs are drawn";
    EXPECT_EQ(outside, 0);
    // AddPanel never adds a CanvasRenderer itself, so this relies on one arriving with the other
    // interface components.
    EXPECT_FALSE(canvas->GetComponent<UI::CanvasRenderer>()->drawList().commands.empty());
}

} // namespace Test
