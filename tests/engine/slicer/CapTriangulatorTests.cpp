#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/slicer/CapTriangulator.h"

using namespace Engine;

namespace {

// What the triangles leave open: directed edges by net count, after each triangle edge has
// cancelled the segment it closes. Empty when the triangles close the segments exactly.
std::map<std::pair<uint32_t, uint32_t>, int> Unclosed(const std::vector<uint32_t>& segments,
                                                      const std::vector<uint32_t>& tris) {
    std::map<std::pair<uint32_t, uint32_t>, int> net;
    auto add = [&](uint32_t a, uint32_t b, int n) {
        if (a > b) std::swap(a, b), n = -n;
        if ((net[{a, b}] += n) == 0) net.erase({a, b});
    };
    for (size_t i = 0; i < segments.size(); i += 2)
        add(segments[i], segments[i + 1], 1);
    for (size_t i = 0; i < tris.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            add(tris[i + k], tris[i + (k + 1) % 3], -1);
    return net;
}

double SignedArea(const std::vector<Vector2>& p, const std::vector<uint32_t>& tris, size_t i) {
    const Vector2 a = p[tris[i]], b = p[tris[i + 1]], c = p[tris[i + 2]];
    return 0.5 * (double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
}

// Segments of closed rings, each given as its points in order.
std::vector<uint32_t> Rings(const std::vector<std::vector<uint32_t>>& rings) {
    std::vector<uint32_t> s;
    for (auto& r : rings)
        for (size_t i = 0; i < r.size(); ++i)
            s.insert(s.end(), {r[i], r[(i + 1) % r.size()]});
    return s;
}

} // namespace

// A hole whose tip touches its outline at a point the outline passes through (a plane through a
// vertex of a tube's inner rim), the outline bent there by a float step or not: a walk that
// started on the hole closed it at the shared point, and the sweep then folded triangles across
// the hole. Every bend, both walking orders.
TEST(CapTriangulator, HoleTouchingItsOutlineGivesOneRingThroughThatPointTwice) {
    //  3-------2-------1
    //  |      / \      |     hole 2 -> 4 -> 5 -> 2, clockwise, its tip on the top edge
    //  |     5---4     |
    //  0---------------6
    for (float bend : {0.0f, -1e-7f, 1e-7f}) {
        const std::vector<Vector2> p = {{0, 0}, {2, 2}, {1, 2 + bend}, {0, 2}, {1.3f, 1}, {0.7f, 1}, {2, 0}};
        const std::vector<uint32_t> outer = Rings({{0, 6, 1, 2, 3}});
        const std::vector<uint32_t> hole = Rings({{2, 4, 5}});
        for (bool holeFirst : {false, true}) {
            std::vector<uint32_t> segments = holeFirst ? hole : outer;
            const auto& rest = holeFirst ? outer : hole;
            segments.insert(segments.end(), rest.begin(), rest.end());
            CapTriangulator t;
            std::vector<uint32_t> tris;
            t.Build(p, segments, false, tris);
            const std::string where = "bend " + std::to_string(bend) + (holeFirst ? ", hole first" : "");
            EXPECT_TRUE(Unclosed(segments, tris).empty()) << where;
            double area = 0;
            for (size_t i = 0; i < tris.size(); i += 3) {
                EXPECT_GT(SignedArea(p, tris, i), 0) << where << ", triangle " << i / 3;
                area += SignedArea(p, tris, i);
            }
            EXPECT_NEAR(area, 4.0 - 0.3, 1e-5) << where;
            EXPECT_EQ(t.holes(), 0u) << where << ": the hole is part of the outline's ring";
        }
    }
}

// Rings without an inside (points in a row, or a row bent by float noise either way): left out,
// or taken for a hole when noise made them clockwise, they left the half open along them. They
// are closed by flat triangles in their own direction beside the real cap.
TEST(CapTriangulator, FlatRingsAreClosedInTheirOwnDirection) {
    struct Case {
        const char* name;
        float bend; // how far the middle point sits off the row
    };
    for (const Case& c : {Case{"exact row", 0.0f}, Case{"bent left", 2e-8f}, Case{"bent right", -2e-8f}}) {
        // A unit square, and apart from it a flat ring 4 -> 5 -> 6 -> 4 along y = 3.
        const std::vector<Vector2> p = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 3}, {0.5f, 3 + c.bend}, {1, 3}};
        const std::vector<uint32_t> segments = Rings({{0, 1, 2, 3}, {4, 6, 5}});
        CapTriangulator t;
        std::vector<uint32_t> tris;
        t.Build(p, segments, false, tris, 1e-6f);
        EXPECT_TRUE(Unclosed(segments, tris).empty()) << c.name;
        double area = 0;
        for (size_t i = 0; i < tris.size(); i += 3)
            area += SignedArea(p, tris, i);
        EXPECT_NEAR(area, 1.0, 1e-6) << c.name;
        EXPECT_EQ(t.holes(), 0u) << c.name;
    }
}
