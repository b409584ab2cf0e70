// The draw list: fills cut the right share of a shape, and a screen of panels and labels batches.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/Build.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Tests the interface's geometry by measuring it or by comparing it with a second build. Area adds
// up absolute triangle areas, so winding does not matter but overlapping triangles count twice;
// the first fill test uses it to compare a cut mesh with the full one. The draw list tests lay out
// a small canvas and build its list. Those on kept geometry flatten the list into floats, change
// something, build again, then call ForgetKeptGeometry and build once more: the last two results
// must be equal.
float Area(const ShapeMesh& m) {
    float a = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vector2 p = m.vertices[m.indices[i]].p, q = m.vertices[m.indices[i + 1]].p,
                r = m.vertices[m.indices[i + 2]].p;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
    }
    return a;
}

} // namespace

TEST(Fill, CutsTheFilledShareOfTheShape) {
    // The expected share equals the amount only where the shape allows it. A radial cut of a
    // square gives equal areas for quarter turns, so those cases use 0.25 and 0.75, while a circle
    // can take 0.3. A rounded rectangle loses area at its corners, so its horizontal case uses the
    // full amount. Area cannot tell which side was kept, so the two horizontal origins expect the
    // same share.
    struct Case {
        Shape shape;
        FillMethod method;
        float amount;
        int origin;
        float share;
    } cases[] = {
        {Shape::Rectangle, FillMethod::Horizontal, 0.3f, 0, 0.3f},
        {Shape::Rectangle, FillMethod::Horizontal, 0.3f, 1, 0.3f},
        {Shape::Rectangle, FillMethod::Vertical, 0.7f, 0, 0.7f},
        {Shape::Rectangle, FillMethod::Radial, 0.25f, 0, 0.25f},
        {Shape::Rectangle, FillMethod::Radial, 0.75f, 2, 0.75f},
        {Shape::Circle, FillMethod::Radial, 0.3f, 0, 0.3f},
        {Shape::Ring, FillMethod::Radial, 0.5f, 3, 0.5f},
        {Shape::Rectangle, FillMethod::Radial, 0, 0, 0},
        {Shape::RoundedRectangle, FillMethod::Horizontal, 1, 0, 1},
    };
    // Centred on the origin, 200 by 200: the square's full area is 40000, so a horizontal fill of
    // 0.3 should leave 12000, give or take 400.
    Rect r{-100, -100, 200, 200};
    for (const Case& c : cases) {
        ShapeMesh full, cut;
        ShapeParams p;
        p.shape = c.shape;
        p.cornerRadius = 30;
        p.ringThickness = 40;
        p.fringe = 1e-4f; // no soft edge: exact areas
        p.pixelsPerUnit = 4;
        BuildShape(full, r, p);
        ApplyFill(full, r, FillParams{c.method, c.amount, c.origin, true}, cut);
        // The tolerance is one percent of the full shape, not of the cut, so it still leaves room
        // when the expected share is 0.
        EXPECT_NEAR(Area(cut), Area(full) * c.share, Area(full) * 0.01f)
            << static_cast<int>(c.shape) << " " << static_cast<int>(c.method) << " " << c.amount;
    }
}

TEST(Fill, RadialFromTheTopClockwiseStartsAtTwelveOClock) {
    Rect r{-100, -100, 200, 200};
    ShapeMesh full, cut;
    BuildShape(full, r, ShapeParams{});
    ApplyFill(full, r, FillParams{FillMethod::Radial, 0.25f, 0, true}, cut);
    // Without this an empty cut would pass, since the loop below would check nothing.
    ASSERT_FALSE(cut.vertices.empty());
    for (const ShapeVertex& v : cut.vertices) {
        // The rectangle is centred on the origin with y pointing up, so the first quarter
        // clockwise from the top is where x and y are both positive. The small negative margin
        // absorbs rounding.
        EXPECT_GE(v.p.x, -1e-3f);
        EXPECT_GE(v.p.y, -1e-3f);
    }
}

TEST(DrawList, PanelsShapesAndLabelsShareOneCommandAndTexturedImagesBreakIt) {
    Screen::SetSize(1080, 1920);
    ::Test::TestWorld tw;
    Canvas& canvas = CreateCanvas(tw.world());
    // Centres run from -300 to 300 in steps of 150 and panels are 120 high, so they do not
    // overlap. Circles and rounded rectangles alternate, which puts two shapes and the text
    // between them into one batch.
    for (int i = 0; i < 5; ++i) {
        RectTransform& rt = CreateElement(canvas.rectTransform(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f},
                                          {0.5f, 0.5f}, {0, i * 150.0f - 300}, {500, 120});
        Image* img = rt.gameObject().AddComponent<Image>();
        img->shape = i % 2 ? Shape::RoundedRectangle : Shape::Circle;
        RectTransform& label = CreateElement(rt, "Label");
        label.Stretch();
        label.gameObject().AddComponent<Text>()->text = "Label";
    }
    UISystem& ui = tw.world().GetSubsystem<UISystem>();
    EXPECT_EQ(ui.BuildDrawList().commands.size(), 1u);

    // Created after the panels, so it is drawn last and adds just one command, at index 1.
    RectTransform& pic = CreateElement(canvas.rectTransform(), "Picture");
    auto tex = std::make_shared<Texture>(2, 2, TextureFormat::Rgba8);
    pic.gameObject().AddComponent<Image>()->sprite = Sprite::FromTexture(tex);
    const DrawList& list = ui.BuildDrawList();
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[1].texture.get(), tex.get());
    // The index counts of the commands must add up to the whole list, so no indices are left over
    // or counted twice in the total.
    size_t total = 0;
    for (auto& c : list.commands)
        total += c.indexCount;
    EXPECT_EQ(total, list.indices.size());
    // Horizontal texture coordinates must already be fractions of the texture's width; a value
    // above 1 would mean texels were left unscaled.
    for (const Vertex& v : list.vertices) {
        EXPECT_GE(v.uv.x, 0);
        EXPECT_LE(v.uv.x, 1);
    }
}

// Kept geometry is given back only while nothing it depends on has moved: after each change the
// list equals one built from nothing.
TEST(DrawList, KeptGeometryFollowsEveryChange) {
    ::Test::TestWorld tw;
    Screen::SetSize(1080, 1920);
    Canvas& canvas = CreateCanvas(tw.world());
    RectTransform& panel = CreateElement(canvas.rectTransform(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f},
                                         {0.5f, 0.5f}, {0, 0}, {400, 100});
    Image* image = panel.gameObject().AddComponent<Image>();
    image->shape = Shape::RoundedRectangle;
    image->fillMethod = FillMethod::Horizontal;
    RectTransform& labelRect = CreateElement(panel, "Label");
    labelRect.Stretch();
    Text* label = labelRect.gameObject().AddComponent<Text>();
    label->text = "Score 100";
    auto& ui = tw.world().GetSubsystem<UISystem>();
    // Copies the list into plain floats, so an earlier result can be compared after later builds.
    // Of the colour only red and alpha are recorded, so a colour change must move one of those to
    // be noticed; the case below sets alpha to 0.5.
    auto build = [&] {
        const DrawList& l = ui.BuildDrawList();
        std::vector<float> flat;
        for (const Vertex& v : l.vertices)
            flat.insert(flat.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, float(v.r), float(v.a)});
        for (uint32_t i : l.indices)
            flat.push_back(float(i));
        return flat;
    };
    auto first = build();
    EXPECT_EQ(build(), first) << "a static screen gives back the same list";

    // The changes pile up, each applied on top of those before it, so their order matters. Hiding
    // the label comes last because text changes after it would no longer show in the list.
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"text", [&] { label->text = "Score 101"; }},
        {"text back", [&] { label->text = "Score 100"; }},
        {"font size", [&] { label->fontSize = 30; }},
        {"alignment", [&] { label->alignment = TextAnchor::MiddleRight; }},
        {"colour",
         [&] {
             image->color = Color{1, 0, 0, 0.5f};
         }},
        {"fill", [&] { image->fillAmount = 0.4f; }},
        {"shape", [&] { image->shape = Shape::Circle; }},
        {"position",
         [&] {
             panel.SetAnchoredPosition({120, -40});
         }},
        {"size",
         [&] {
             panel.SetSizeDelta({300, 160});
         }},
        {"scale",
         [&] {
             panel.animScale = {1.2f, 1.2f};
         }},
        {"hidden label", [&] { labelRect.gameObject().SetActive(false); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // This build stores geometry for the old state, giving the next one something stale to
        // reuse by mistake.
        auto before = build();
        c.apply();
        auto kept = build();
        ui.ForgetKeptGeometry();
        auto fresh = build();
        EXPECT_EQ(kept, fresh);
        // Guards the case itself: a change that did not show in the list would make the comparison
        // above prove nothing.
        EXPECT_NE(kept, before);
    }
}

// Kept geometry is stored with its atlas coordinates final: when a new label grows the atlas in
// the middle of a build, what was given back before it must follow the new size.
TEST(DrawList, KeptGeometryFollowsTheAtlasWhenANewLabelGrowsIt) {
    ::Test::TestWorld tw;
    Screen::SetSize(1080, 1920);
    Canvas& canvas = CreateCanvas(tw.world());
    RectTransform& panel = CreateElement(canvas.rectTransform(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f},
                                         {0.5f, 0.5f}, {0, 0}, {400, 100});
    panel.gameObject().AddComponent<Image>()->shape = Shape::RoundedRectangle; // the atlas's white block
    auto& ui = tw.world().GetSubsystem<UISystem>();
    auto build = [&] {
        const DrawList& l = ui.BuildDrawList();
        std::vector<float> flat;
        for (const Vertex& v : l.vertices)
            flat.insert(flat.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y});
        return flat;
    };
    // The first build stores the panel's geometry and the second gives it back, so it is already
    // kept when the label arrives.
    build();
    build();
    const auto& atlas = GlyphAtlas::Shared().texture();
    // Taken as a plain number because the atlas is read again after it has grown. The atlas is
    // shared rather than owned by this world, so only growth from this value means anything, not a
    // fixed size.
    const int before = atlas->width * atlas->height;
    // Comes after the panel in the canvas, so the panel's kept vertices are already in the list
    // when the new glyphs grow the atlas. If a side doubles, a coordinate of 0.5 along it has to
    // become 0.25.
    RectTransform& big = CreateElement(canvas.rectTransform(), "Big", {0.5f, 0.5f}, {0.5f, 0.5f},
                                       {0.5f, 0.5f}, {0, 300}, {4000, 400});
    Text* t = big.gameObject().AddComponent<Text>();
    t->fontSize = 233; // a size nothing else uses: every glyph is new
    t->text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Must be the first build with the label: in a later one the atlas would already have its new
    // size and the case would not occur.
    auto kept = build();
    ASSERT_GT(atlas->width * atlas->height, before) << "the label must grow the atlas";
    ui.ForgetKeptGeometry();
    EXPECT_EQ(kept, build());
}

// The elements after one that changes keep their place in the list when its size stays, and move
// when it grows, shrinks or goes: every time the list equals one built from nothing.
TEST(DrawList, ElementsAfterAChangedOneStayRightWhetherItKeepsItsSizeOrNot) {
    ::Test::TestWorld tw;
    Screen::SetSize(1080, 1920);
    Canvas& canvas = CreateCanvas(tw.world());
    std::vector<Text*> labels;
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        RectTransform& row = CreateElement(canvas.rectTransform(), "Row", {0.5f, 0.5f}, {0.5f, 0.5f},
                                           {0.5f, 0.5f}, {0, i * 150.0f - 150}, {500, 120});
        row.gameObject().AddComponent<Image>()->shape = Shape::RoundedRectangle;
        RectTransform& label = CreateElement(row, "Label");
        label.Stretch();
        labels.push_back(label.gameObject().AddComponent<Text>());
        labels.back()->text = "Row " + std::to_string(i);
        rows.push_back(&row);
    }
    auto& ui = tw.world().GetSubsystem<UISystem>();
    // Indices and command ranges are recorded as well as vertices, because an element that moves
    // within the list must have its indices and the command's counts corrected too.
    auto build = [&] {
        const DrawList& l = ui.BuildDrawList();
        std::vector<float> flat;
        for (const Vertex& v : l.vertices)
            flat.insert(flat.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, float(v.a)});
        for (uint32_t i : l.indices)
            flat.push_back(float(i));
        for (const DrawCommand& c : l.commands)
            flat.insert(flat.end(), {float(c.firstIndex), float(c.indexCount)});
        return flat;
    };
    build();
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"same size", [&] { labels[1]->text = "Row 7"; }},
        {"longer", [&] { labels[1]->text = "Row 7 and more"; }},
        {"shorter", [&] { labels[1]->text = "R"; }},
        {"first one longer", [&] { labels[0]->text = "Row 0 is the longest"; }},
        {"middle row hidden", [&] { rows[1]->gameObject().SetActive(false); }},
        {"middle row back", [&] { rows[1]->gameObject().SetActive(true); }},
        {"last row hidden", [&] { rows[2]->gameObject().SetActive(false); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        // The first build after the change, where elements behind the changed one either stay in
        // place or have to move.
        auto kept = build();
        auto again = build(); // in place from the build before, nothing changed
        ui.ForgetKeptGeometry();
        auto fresh = build();
        EXPECT_EQ(kept, fresh);
        EXPECT_EQ(again, fresh);
    }
}
