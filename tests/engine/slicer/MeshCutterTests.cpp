#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "SliceChecks.h"
#include "SliceMeshes.h"
#include "engine/slicer/MeshCutter.h"

using namespace Engine;
using namespace SliceMeshes;

namespace {

// Checks every property a cut of a closed mesh must have; returns a description of the first
// failure, empty when all hold.
std::string CheckCut(const Mesh& in, const Plane& plane, const Mesh& neg, const Mesh& pos) {
    const size_t cap = in.submeshes.size();
    if (neg.submeshes.size() != cap + 1 || pos.submeshes.size() != cap + 1) return "cap sub-mesh missing";
    if (size_t open = OpenEdges(neg)) return "negative half has " + std::to_string(open) + " open edges";
    if (size_t open = OpenEdges(pos)) return "positive half has " + std::to_string(open) + " open edges";
    double vin = Volume(in), vn = Volume(neg), vp = Volume(pos);
    if (vn <= 0 || vp <= 0) return "a half has no positive volume (cap inside out?)";
    if (std::abs(vn + vp - vin) > 1e-4 * std::abs(vin))
        return "volumes " + std::to_string(vn) + " + " + std::to_string(vp) + " != " + std::to_string(vin);
    for (const Mesh* m : {&neg, &pos}) {
        const float facing = m == &neg ? 1.0f : -1.0f;
        auto w = Weld(*m);
        for (size_t s = 0; s < m->submeshes.size(); ++s) {
            auto& idx = m->submeshes[s];
            for (size_t i = 0; i < idx.size(); i += 3) {
                uint32_t a = idx[i], b = idx[i + 1], c = idx[i + 2];
                if (w[a] == w[b] || w[b] == w[c] || w[a] == w[c]) return "collapsed triangle";
                if (Area(*m, a, b, c) < 1e-12)
                    return "degenerate triangle in sub-mesh " + std::to_string(s) + ": area " +
                           std::to_string(Area(*m, a, b, c) * 1e12) + "e-12";
                if (s == cap) {
                    Vector3 n =
                        glm::cross(m->positions[b] - m->positions[a], m->positions[c] - m->positions[a]);
                    if (glm::dot(n, plane.normal) * facing <= 0) return "cap triangle faces inwards";
                    if (glm::dot(m->normals[a], plane.normal) * facing < 0.99f)
                        return "cap normal faces inwards";
                }
            }
        }
    }
    return {};
}

} // namespace

// Every family of plane over every closed mesh, and re-cuts of the halves they give: the cases
// where planes run through vertices, along edges and faces, or within a hair of them.
TEST(MeshCutter, EveryPlaneFamilyGivesClosedHalvesThatMatchAnExactClip) {
    using SliceChecks::Family;
    MeshCutter cutter;
    const float eps = cutter.settings.epsilon;
    Mesh neg, pos, neg2, pos2; // reused across cuts on purpose
    for (auto& subject : SliceChecks::ClosedMeshes()) {
        ASSERT_EQ(SliceChecks::OpenEdges(subject.mesh, subject.checkWeld), 0u)
            << subject.name << " is not closed";
        std::mt19937 rng(11);
        int cuts = 0;
        for (int f = 0; f <= int(Family::Count); ++f) {
            const bool recut = f == int(Family::Count);
            for (int k = 0; k < 40; ++k) {
                const Mesh* in = &subject.mesh;
                Plane first;
                if (recut) {
                    // Cut once, then cut a half again by a plane of any family.
                    first =
                        SliceChecks::MakePlane(Family(rng() % int(Family::Count)), subject.mesh, rng, eps);
                    if (cutter.Cut(subject.mesh, first, neg2, pos2) != CutOutcome::Cut) continue;
                    in = (rng() & 1) ? &neg2 : &pos2;
                }
                Family family = recut ? Family(rng() % int(Family::Count)) : Family(f);
                Plane plane = SliceChecks::MakePlane(family, *in, rng, eps);
                CutOutcome r = cutter.Cut(*in, plane, neg, pos);
                ASSERT_NE(r, CutOutcome::BadInput) << cutter.error();
                if (r != CutOutcome::Cut) continue;
                ++cuts;
                std::string fault = SliceChecks::CheckCut(*in, plane, neg, pos, eps, subject.checkWeld,
                                                          recut ? &first : nullptr);
                ASSERT_EQ(fault, "") << subject.name << ", " << (recut ? "re-cut, " : "")
                                     << SliceChecks::FamilyName(family) << ", plane " << k << ": n=("
                                     << plane.normal.x << ", " << plane.normal.y << ", " << plane.normal.z
                                     << ") d=" << plane.distance << " after n=(" << first.normal.x << ", "
                                     << first.normal.y << ", " << first.normal.z << ") d=" << first.distance
                                     << (in == &neg2 ? " negative" : " positive");
            }
        }
        EXPECT_GT(cuts, 150) << subject.name;
    }
}

// Cuts that once left a half open or folded its cap, each the smallest case of its cause: a plane
// through a vertex of a tube's inner rim (the hole touches the outline there); a re-cut along a
// face that the first cap meets in a row of points (the first cap's flat triangles lie in the new
// plane and make rings without an inside); and re-cuts of slivers one on-plane band thick (a
// first cut a hair from a face), where the second plane takes corners of both faces into its
// band: those corners lie anywhere in the band, so their order on the plane is noise and the
// section crossed itself until they were made one point; and re-cuts along a row of an earlier
// cap's points.
TEST(MeshCutter, TouchingRingsFlatRingsAndSliversOfEarlierCutsStayClosed) {
    struct Case {
        const char* name;
        const char* mesh;
        Vector4 first; // normal and distance of a first cut, w = 0 and zero normal for none
        bool positiveHalf;
        Vector4 plane;
    };
    const Case cases[] = {
        {"tube through its inner rim",
         "tube",
         {},
         false,
         {0.615632474f, 0.788021088f, -0.00440810947f, 0.0861892998f}},
        {"tube through its inner rim, steeper",
         "tube",
         {},
         false,
         {-0.295768082f, 0.954467714f, 0.0388931371f, -0.329349816f}},
        {"L-shape re-cut along its inner wall",
         "L-shape",
         {-0.0185478423f, 0.0187028609f, -0.999653041f, 0.25443396f},
         true,
         {1, 0, 0, -0.5f}},
        {"L-shape re-cut along its inner wall, second",
         "L-shape",
         {0.527451396f, 0.848226666f, -0.048027765f, -0.774882972f},
         true,
         {1, 0, 0, -0.5f}},
        {"box sliver re-cut through an edge",
         "box",
         {0, -1, 0, -0.749989986f},
         true,
         {-0.766475677f, -0.287233382f, 0.574466765f, -0.383237839f}},
        {"box sliver re-cut through a vertex",
         "box",
         {0, -1, 0, 0.749989986f},
         false,
         {-0.486563891f, -0.802883983f, 0.344431251f, 0.716276944f}},
        // Corners of both faces and cut points here lie in a chain, each within reach of the
        // next: welded by whichever came first, the chain split differently in each half.
        {"box sliver re-cut near an axis",
         "box",
         {0, 0, 1, -0.374989986f},
         true,
         {-0.997113228f, 0.0698082969f, 0.0298657995f, 0.435001016f}},
        {"L-shape sliver re-cut through an edge",
         "L-shape",
         {0, 1, 0, -0.500010014f},
         true,
         {-0.553509712f, -0.588908792f, 0.588908792f, 0.571209252f}},
        // The first cap has a row of points along the inner wall, closed by flat triangles; the
        // re-cut runs along that row and meets one long edge there against the short ones it
        // spans, which folded the cap until in-plane edges were split at the points on them.
        {"L-shape re-cut along a row of the first cap",
         "L-shape",
         {-0.722901285f, -0.551112592f, 0.4167597f, 0.532083273f},
         true,
         {0.193692788f, -0.782509327f, 0.591745079f, 0.145430446f}},
        // The first cap's edges along that row are a hair from straight (a corner of the first
        // cut lies within the band, not on the plane); the re-cut crosses them all near one spot
        // and their cut points, in noisy order, gave the cap a spike of no width.
        {"L-shape re-cut across a row of the first cap",
         "L-shape",
         {0.166604355f, -0.693749428f, -0.700681627f, 0.617388964f},
         true,
         {0.432607353f, -0.0833887309f, -0.897717774f, 0.174690157f}},
        // The first plane touches the hole's wall along a line; the re-cut crosses that line,
        // where the wall's section touches the first cap's in the middle of one of its segments.
        {"tube re-cut across the line where its first cap touched the hole",
         "tube",
         {-1, 0, 0, -0.5f},
         false,
         {0.291141987f, -0.789446712f, -0.540379763f, 0.145656407f}},
        // A sliver cut 1e-5 below the top face is one band thick; cut again almost parallel,
        // inside that band, its top face and its first cap both lie in the plane, facing
        // opposite ways with nothing between them.
        {"tube sliver re-cut inside its own band",
         "tube",
         {0, 1, 0, -0.499989986f},
         true,
         {-1.62845281e-05f, 1, 3.40415977e-06f, -0.499986589f}},
        // Slivers whose thin wall, a little over epsilon tall, the re-cut crosses steeply near
        // one end: its two corners there lie within twice epsilon on the plane, and made one
        // point they took the wall away, so the faces on either side met along one edge four
        // times.
        {"box sliver re-cut across its thin wall",
         "box",
         {8.42339796e-06f, -4.62927301e-06f, 1, -0.374995798f},
         true,
         {0.771681964f, 0.593131602f, -0.229568839f, 0.145106047f}},
        {"stairs sliver re-cut across its thin wall",
         "stairs",
         {-1.57462546e-05f, -8.55093367e-06f, -1, 3.57679746e-05f},
         true,
         {-0.658083737f, -0.658083737f, 0.365857422f, 0.987125635f}},
        {"tube sliver re-cut across its thin wall at the rim",
         "tube",
         {0.635722339f, -0.0235746652f, 0.771557748f, 1.00687444f},
         false,
         {0.46913448f, 0.748215079f, -0.46913448f, -0.374107659f}},
        // Re-cuts a hair from a corner of the first cap: the ring runs to a corner within the
        // band and turns back along a segment a few epsilon long to a cut point beside it,
        // which folded the triangles around it until the two became one point.
        {"stairs re-cut a hair from a corner of its first cap",
         "stairs",
         {-0.737329721f, 0.293319643f, 0.608529806f, 0.932699203f},
         false,
         {0.720997572f, 0.22655724f, -0.654854417f, -1.12987101f}},
        {"sphere re-cut through an edge beside its first cap's corner",
         "sphere",
         {-1, 0, 0, 0.800113142f},
         false,
         {0.915402114f, -0.309512109f, -0.257373631f, -0.801875055f}},
        {"subdivided cube re-cut near a corner of its first cap",
         "subdivided cube",
         {0.858543515f, 0.449020833f, 0.247554824f, -0.291404545f},
         true,
         {-0.198009565f, -0.95655638f, -0.213990971f, -0.194705874f}},
    };
    auto raw = [](const Vector4& v) {
        Plane p;
        p.normal = Vector3(v);
        p.distance = v.w;
        return p;
    };
    auto subjects = SliceChecks::ClosedMeshes();
    MeshCutter cutter;
    for (const Case& c : cases) {
        auto it = std::find_if(subjects.begin(), subjects.end(),
                               [&](auto& s) { return std::string(s.name) == c.mesh; });
        ASSERT_NE(it, subjects.end()) << c.mesh;
        Mesh neg, pos, neg2, pos2;
        const Mesh* in = &it->mesh;
        const Plane first = raw(c.first);
        const bool recut = c.first != Vector4(0);
        if (recut) {
            ASSERT_EQ(cutter.Cut(it->mesh, first, neg2, pos2), CutOutcome::Cut) << c.name;
            in = c.positiveHalf ? &pos2 : &neg2;
        }
        const Plane plane = raw(c.plane);
        ASSERT_EQ(cutter.Cut(*in, plane, neg, pos), CutOutcome::Cut) << c.name;
        EXPECT_EQ(SliceChecks::CheckCut(*in, plane, neg, pos, cutter.settings.epsilon, it->checkWeld,
                                        recut ? &first : nullptr),
                  "")
            << c.name;
    }
}

// Seam copies a few float steps apart (as the engine's builders make them) are one point to the
// cutter; without the weld the cap stays open along the seam.
TEST(MeshCutter, WeldsSeamCopiesThatDifferInTheirLastBits) {
    Mesh box = Box({1, 1, 1}, 2);
    // Every face has its own copies of the shared corners; nudge them apart by a few ulps.
    for (size_t i = 0; i < box.positions.size(); ++i)
        box.positions[i] += Vector3(1.5e-7f * float(i % 3), -1e-7f * float(i % 2), 0);
    const Plane tilted(glm::normalize(Vector3(0.3f, 1, 0.2f)), 0.05f);
    MeshCutter cutter;
    Mesh neg, pos;
    ASSERT_EQ(cutter.Cut(box, tilted, neg, pos), CutOutcome::Cut);
    EXPECT_EQ(SliceChecks::CheckCut(box, tilted, neg, pos, cutter.settings.epsilon, 5e-7f), "");
    EXPECT_EQ(cutter.stats().capLoops, 1u);
    cutter.settings.weldDistance = 0;
    ASSERT_EQ(cutter.Cut(box, tilted, neg, pos), CutOutcome::Cut);
    EXPECT_NE(SliceChecks::OpenEdges(neg, 5e-7f), 0u) << "the fixture no longer shows the fault";
}

// No cut leaves whatever the outputs held: a plane without a direction, or vertices on both
// sides but triangles on one only.
TEST(MeshCutter, NoCutLeavesTheOutputsUntouched) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    Mesh stray = Box({1, 1, 1}, 2);
    stray.positions.push_back({0, 5, 0}); // used by no triangle
    stray.normals.push_back({0, 1, 0});
    stray.uvs.push_back({0, 0});
    Plane raw; // set field by field: the constructors normalise
    auto plane = [&](Vector3 n, float d) {
        raw.normal = n;
        raw.distance = d;
        return raw;
    };
    struct Case {
        const char* name;
        const Mesh& mesh;
        Plane plane;
        CutOutcome outcome;
    };
    const Mesh box = Box({1, 1, 1}, 2);
    std::vector<Case> cases = {
        {"zero normal", box, plane({0, 0, 0}, 0.0f), CutOutcome::AllNegative},
        {"zero normal, distance", box, plane({0, 0, 0}, 1.0f), CutOutcome::AllNegative},
        {"NaN normal", box, plane({nan, 1, 0}, 0.0f), CutOutcome::AllNegative},
        {"infinite normal", box, plane({0, inf, 0}, 0.0f), CutOutcome::AllNegative},
        {"NaN distance", box, plane({0, 1, 0}, nan), CutOutcome::AllNegative},
        {"infinite distance", box, plane({0, 1, 0}, -inf), CutOutcome::AllNegative},
        {"only an unused vertex above", stray, plane({0, 1, 0}, -1.0f), CutOutcome::AllNegative},
        {"only an unused vertex below", stray, plane({0, -1, 0}, 1.0f), CutOutcome::AllPositive},
    };
    MeshCutter cutter;
    for (auto& c : cases) {
        Mesh neg = Sphere(1, 4, 4), pos = Box();
        const Mesh negBefore = neg, posBefore = pos;
        EXPECT_EQ(int(cutter.Cut(c.mesh, c.plane, neg, pos)), int(c.outcome)) << c.name;
        EXPECT_EQ(neg.positions, negBefore.positions) << c.name;
        EXPECT_EQ(neg.submeshes, negBefore.submeshes) << c.name;
        EXPECT_EQ(pos.positions, posBefore.positions) << c.name;
        EXPECT_EQ(pos.submeshes, posBefore.submeshes) << c.name;
        EXPECT_EQ(neg.version, negBefore.version) << c.name;
    }
}

// Planes through whole rows of vertices, through faces and through poles: the cases where the
// cut runs along existing edges.
TEST(MeshCutter, PlanesAlongVerticesAndFacesStayClosed) {
    struct Case {
        const char* name;
        Mesh mesh;
        Plane plane;
        CutOutcome outcome;
        uint32_t loops, holes;
    };
    std::vector<Case> cases = {
        {"box through a grid line", Box({1, 1, 1}, 4), Plane({0, 1, 0}, 0.0f), CutOutcome::Cut, 1, 0},
        {"box through a grid line, tilted normal", Box({1, 1, 1}, 4), Plane({1, 0, 0}, 0.25f),
         CutOutcome::Cut, 1, 0},
        {"box diagonal through its edges", Box({1, 1, 1}, 4), Plane({1, 1, 0}, 0.0f), CutOutcome::Cut, 1, 0},
        {"box on its top face", Box({1, 1, 1}, 4), Plane({0, 1, 0}, -0.5f), CutOutcome::AllNegative, 0, 0},
        {"box on its bottom face", Box({1, 1, 1}, 4), Plane({0, -1, 0}, -0.5f), CutOutcome::AllNegative, 0,
         0},
        {"sphere through its equator ring", Sphere(1, 16, 24), Plane({0, 1, 0}, 0.0f), CutOutcome::Cut, 1, 0},
        {"sphere touching a pole", Sphere(1, 16, 24), Plane({0, 1, 0}, -1.0f), CutOutcome::AllNegative, 0, 0},
        {"sphere through both poles", Sphere(1, 16, 24), Plane({1, 0, 0}, 0.0f), CutOutcome::Cut, 1, 0},
        {"torus flat: a ring with a hole", Torus(1, 0.35f, 32, 16), Plane({0, 1, 0}, 0.0f), CutOutcome::Cut,
         1, 1},
        {"torus upright: two discs", Torus(1, 0.35f, 32, 16), Plane({1, 0, 0}, 0.0f), CutOutcome::Cut, 2, 0},
        {"tube across its hole", Tube(1, 0.5f, 1, 24), Plane({0, 1, 0}, 0.1f), CutOutcome::Cut, 1, 1},
        {"tube along its axis", Tube(1, 0.5f, 1, 24), Plane({0, 0, 1}, 0.0f), CutOutcome::Cut, 2, 0},
        {"tube through its top ring", Tube(1, 0.5f, 1, 24), Plane({0, 1, 0}, -0.5f), CutOutcome::AllNegative,
         0, 0},
    };
    MeshCutter cutter;
    for (auto& c : cases) {
        Mesh neg, pos;
        CutOutcome r = cutter.Cut(c.mesh, c.plane, neg, pos);
        ASSERT_EQ(int(r), int(c.outcome)) << c.name;
        if (r != CutOutcome::Cut) continue;
        EXPECT_EQ(CheckCut(c.mesh, c.plane, neg, pos), "") << c.name;
        EXPECT_EQ(cutter.stats().capLoops, c.loops) << c.name;
        EXPECT_EQ(cutter.stats().capHoles, c.holes) << c.name;
    }
}

TEST(MeshCutter, CarriesVertexDataAndAddsPlanarCapUVs) {
    Mesh limb = Limb(0.3f, 1.0f, 12, 16);
    limb.colors.assign(limb.positions.size(), Color(0.2f, 0.4f, 0.6f, 1));
    MeshCutter cutter;
    cutter.settings.capColor = Color::Red();
    Mesh neg, pos;
    ASSERT_EQ(cutter.Cut(limb, Plane({0, 1, 0}, -0.13f), neg, pos), CutOutcome::Cut);
    for (const Mesh* m : {&neg, &pos}) {
        ASSERT_TRUE(m->hasNormals() && m->hasUVs() && m->hasBoneWeights());
        ASSERT_EQ(m->colors.size(), m->positions.size());
        EXPECT_EQ(m->bindPoses.size(), 2u);
        for (size_t i = 0; i < m->positions.size(); ++i) {
            const auto& w = m->boneWeights[i];
            EXPECT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.0f, 1e-5f);
        }
        const auto& cap = m->submeshes.back();
        ASSERT_FALSE(cap.empty());
        for (uint32_t i : cap) {
            EXPECT_EQ(m->colors[i], Color::Red());
            EXPECT_GE(m->uvs[i].x, -1e-5f);
            EXPECT_LE(m->uvs[i].x, 1 + 1e-5f);
            EXPECT_GE(m->uvs[i].y, -1e-5f);
            EXPECT_LE(m->uvs[i].y, 1 + 1e-5f);
            EXPECT_NEAR(m->positions[i].y, 0.13f, 1e-5f);
        }
    }
    // A cut vertex between bone 0 at the bottom and bone 1 at the top blends both.
    const auto& w = neg.boneWeights[neg.submeshes.back()[0]];
    EXPECT_GT(w.weight[0], 0.3f);
    EXPECT_GT(w.weight[1], 0.3f);
}

TEST(MeshCutter, SkinnedMeshIsCutWhereItIsPosedAndKeepsItsBindPose) {
    Mesh limb = Limb(0.3f, 1.0f, 12, 16);
    // Pose: everything moved up by 10; the plane y = 10 then cuts the limb through its middle.
    std::vector<Matrix4> skin(2, glm::translate(Matrix4(1), Vector3(0, 10, 0)));
    MeshCutter cutter;
    Mesh neg, pos;
    ASSERT_EQ(cutter.Cut(limb, Plane({0, 1, 0}, -10.0f), neg, pos, skin), CutOutcome::Cut);
    EXPECT_EQ(OpenEdges(neg), 0u);
    EXPECT_EQ(OpenEdges(pos), 0u);
    for (uint32_t i : neg.submeshes.back())
        EXPECT_NEAR(neg.positions[i].y, 0.0f, 1e-5f);
    // Unposed, the same plane misses the limb.
    EXPECT_EQ(cutter.Cut(limb, Plane({0, 1, 0}, -10.0f), neg, pos), CutOutcome::AllNegative);
}

TEST(MeshCutter, OpenMeshGetsItsChainClosed) {
    Mesh cup = Sphere(1, 16, 24);
    // Drop the top cap rows: an open bowl.
    auto& idx = cup.submeshes[0];
    std::vector<uint32_t> kept;
    for (size_t i = 0; i < idx.size(); i += 3)
        if (cup.positions[idx[i]].y < 0.8f && cup.positions[idx[i + 1]].y < 0.8f &&
            cup.positions[idx[i + 2]].y < 0.8f)
            kept.insert(kept.end(), {idx[i], idx[i + 1], idx[i + 2]});
    idx = kept;
    MeshCutter cutter;
    Mesh neg, pos;
    // A vertical cut crosses the rim: the cut line is a chain with two open ends.
    ASSERT_EQ(cutter.Cut(cup, Plane({1, 0, 0}, -0.1f), neg, pos), CutOutcome::Cut);
    EXPECT_EQ(cutter.stats().capLoops, 1u);
    EXPECT_GT(cutter.stats().capTriangles, 0u);
    cutter.settings.closeOpenChains = false;
    ASSERT_EQ(cutter.Cut(cup, Plane({1, 0, 0}, -0.1f), neg, pos), CutOutcome::Cut);
    EXPECT_EQ(cutter.stats().capTriangles, 0u);
}

TEST(MeshCutter, BadInputIsReportedNotFollowed) {
    struct Case {
        const char* name;
        Mesh mesh;
        std::vector<Matrix4> skin;
        const char* expect;
    };
    Mesh badIndex = Box();
    badIndex.submeshes[0].push_back(9999);
    badIndex.submeshes[0].push_back(0);
    badIndex.submeshes[0].push_back(1);
    Mesh badOneSided = badIndex;
    Mesh badBone = Limb(0.3f, 1, 8, 8);
    badBone.boneWeights[badBone.boneWeights.size() / 2].index[1] = 7;
    Mesh badPosition = Box();
    badPosition.positions[3].y = std::numeric_limits<float>::quiet_NaN();
    std::vector<Case> cases = {
        {"index past the vertices", badIndex, {}, "9999"},
        {"position not finite", badPosition, {}, "vertex 3 is not finite"},
        {"bone past the skin", badBone, std::vector<Matrix4>(2, Matrix4(1)), "bone index 7"},
    };
    MeshCutter cutter;
    for (auto& c : cases) {
        Mesh neg, pos;
        EXPECT_EQ(cutter.Cut(c.mesh, Plane({0, 1, 0}, 0.0f), neg, pos, c.skin), CutOutcome::BadInput)
            << c.name;
        EXPECT_NE(cutter.error().find(c.expect), std::string::npos) << cutter.error();
    }
    Mesh neg, pos;
    EXPECT_EQ(cutter.Cut(badOneSided, Plane({0, 1, 0}, 5.0f), neg, pos), CutOutcome::BadInput);
    // A mesh with no triangles, or a stray trailing index, is not an error.
    Mesh empty;
    EXPECT_EQ(cutter.Cut(empty, Plane({0, 1, 0}, 0.0f), neg, pos), CutOutcome::AllNegative);
}

TEST(MeshCutter, BoneWeightBlendKeepsTheStrongestFour) {
    BoneWeight a, b;
    a.index = {1, 2, 3, 4};
    a.weight = {0.4f, 0.3f, 0.2f, 0.1f};
    b.index = {5, 1, 6, 7};
    b.weight = {0.7f, 0.1f, 0.1f, 0.1f};
    BoneWeight w = BlendBoneWeights(a, b, 0.5f);
    EXPECT_EQ(w.index[0], 5);
    EXPECT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.0f, 1e-6f);
    EXPECT_EQ(w.index[1], 1); // 0.2 + 0.05
}
