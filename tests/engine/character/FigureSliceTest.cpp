// Cutting a figure: two closed pieces, each keeping exactly the bones' bodies, colliders and joints
// on its side (a body goes with its collider's centre; a joint across the cut goes with neither),
// both freed as ragdolls that carry on with the figure's motion and come to rest on the floor,
// and independent of each other.
#include <gtest/gtest.h>

#include <map>

#include "engine/character/FigureSlicer.h"
#include "engine/character/Ragdoll.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Figure.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

namespace {
class Walker : public Component {
    DR_COMPONENT(Walker)
public:
    Vector3 speed{0, 0, 1.5f};
    void Update() override { transform().SetPosition(transform().position() + speed * Time::deltaTime()); }
};

// Closed once copies of a point are welded: every edge is met once each way.
size_t OpenEdges(const Mesh& m) {
    std::map<std::tuple<long, long, long>, uint32_t> keys;
    std::vector<uint32_t> id(m.vertexCount());
    for (size_t i = 0; i < m.vertexCount(); ++i) {
        const Vector3& p = m.positions[i];
        auto k = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
        id[i] = keys.emplace(k, uint32_t(keys.size())).first->second;
    }
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (auto& s : m.submeshes)
        for (size_t t = 0; t + 2 < s.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                uint32_t a = id[s[t + e]], b = id[s[t + (e + 1) % 3]];
                if (a != b) ++edges[{a, b}];
            }
    size_t open = 0;
    for (auto& [e, n] : edges) {
        auto back = edges.find({e.second, e.first});
        if (n != 1 || back == edges.end() || back->second != 1) ++open;
    }
    return open;
}

std::vector<std::string> BodyNames(GameObject& piece) {
    std::vector<std::string> out;
    for (Rigidbody* rb : piece.GetComponentsInChildren<Rigidbody>(true))
        if (!rb->IsDestroying()) out.push_back(rb->gameObject().name());
    std::sort(out.begin(), out.end());
    return out;
}

struct Cut {
    TestWorld tw;
    GameObject* figure = nullptr;
    Ref<GameObject> original;
    SliceResult result;
    bool delivered = false;
    explicit Cut(bool walking) {
        GameObject* floor = tw.Create("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
        figure = tw.Create("Runner");
        figure->AddComponent<Figure>();
        auto* walker = figure->AddComponent<Walker>();
        if (!walking) walker->speed = Vector3(0);
        figure->AddComponent<Ragdoll>()->animator = walker;
        figure->AddComponent<FigureSlicer>()->asynchronously = false;
        original = figure;
        tw.StepSeconds(0.2f);
        // Across the waist, a little above the hips joint.
        float y = figure->transform().Find("Hips")->position().y + 0.12f;
        figure->GetComponent<FigureSlicer>()->Slice(Plane(Vector3(0, 1, 0), -y), [this](SliceResult& r) {
            result = r;
            delivered = true;
        });
        tw.StepUntil([&] { return delivered; }, 5);
    }
};
} // namespace

TEST(FigureSliceTest, TwoClosedPiecesSplitTheBodiesByTheSideOfTheirColliders) {
    Cut c(false);
    ASSERT_TRUE(c.delivered);
    ASSERT_TRUE(c.result.sliced);
    GameObject* lower = c.result.resultNeg.get();
    GameObject* upper = c.result.resultPos.get();
    ASSERT_TRUE(lower && upper);
    for (GameObject* piece : {lower, upper}) {
        auto* body = piece->GetComponent<Figure>()->body();
        ASSERT_NE(body, nullptr);
        const Mesh& m = *body->sharedMesh();
        EXPECT_GT(m.triangleCount(), 100u);
        EXPECT_EQ(OpenEdges(m), 0u) << piece->name();
        EXPECT_EQ(body->materialCount(), 3); // clothes, skin, cut surface
        EXPECT_FALSE(m.submeshes.back().empty());
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(BodyNames(*lower), (V{"Hips", "LowerLeg.L", "LowerLeg.R", "UpperLeg.L", "UpperLeg.R"}));
    EXPECT_EQ(BodyNames(*upper),
              (V{"Chest", "Head", "LowerArm.L", "LowerArm.R", "UpperArm.L", "UpperArm.R"}));
    // The chest hung from the hips: that joint crossed the cut and is in neither piece.
    Transform* chest = nullptr;
    for (Rigidbody* rb : upper->GetComponentsInChildren<Rigidbody>())
        if (rb->gameObject().name() == "Chest") chest = &rb->transform();
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->gameObject().GetComponent<CharacterJoint>(), nullptr);
    // Its bones without bodies (hips, spine) now hang from the chest and fall with it.
    EXPECT_EQ(chest->parent(), &upper->transform());
    EXPECT_TRUE(upper->transform().Find("Chest/Hips/Spine"));
    EXPECT_EQ(lower->GetComponentsInChildren<CharacterJoint>().size(), 4u);
    EXPECT_EQ(upper->GetComponentsInChildren<CharacterJoint>().size(), 5u);
    // Colliders go with their bodies; the head volume with the head.
    EXPECT_EQ(lower->GetComponentsInChildren<Collider>().size(), 5u);
    EXPECT_EQ(upper->GetComponentsInChildren<Collider>().size(), 7u);
    EXPECT_NE(upper->GetComponent<Ragdoll>()->HeadVolume(), nullptr);
    EXPECT_EQ(lower->GetComponent<Ragdoll>()->HeadVolume(), nullptr);

    // Both fall as ragdolls and come to rest on the floor.
    for (GameObject* piece : {lower, upper})
        EXPECT_TRUE(piece->GetComponent<Ragdoll>()->isRagdoll());
    auto bodies = [&] {
        auto a = lower->GetComponentsInChildren<Rigidbody>(), b = upper->GetComponentsInChildren<Rigidbody>();
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    c.tw.StepSeconds(0.5f); // standing still when cut: give them time to topple first
    ASSERT_TRUE(c.tw.StepUntil(
        [&] {
            for (Rigidbody* rb : bodies())
                if (!rb->IsSleeping() && glm::length(rb->velocity()) > 0.05f) return false;
            return true;
        },
        45 * 10));
    for (Rigidbody* rb : bodies()) {
        EXPECT_GT(rb->position().y, 0.0f) << rb->name();
        EXPECT_LT(rb->position().y, 0.7f) << rb->name();
    }
    // Every vertex came down with its piece: nothing is left hanging where the figure stood.
    for (GameObject* piece : {lower, upper}) {
        Mesh pose;
        piece->GetComponent<Figure>()->body()->BakeMesh(pose);
        EXPECT_LT(pose.bounds().max().y, 0.9f) << piece->name();
    }
}

TEST(FigureSliceTest, PiecesCarryTheFigureMotionAndAreIndependent) {
    Cut c(true);
    ASSERT_TRUE(c.delivered && c.result.sliced);
    GameObject* lower = c.result.resultNeg.get();
    GameObject* upper = c.result.resultPos.get();
    for (GameObject* piece : {lower, upper})
        for (Rigidbody* rb : piece->GetComponentsInChildren<Rigidbody>())
            EXPECT_NEAR(rb->velocity().z, 1.5f, 0.1f) << piece->name() << " " << rb->name();
    c.tw.Step();
    EXPECT_FALSE(c.original) << "the cut figure goes once its pieces exist";

    c.tw.world().Destroy(lower);
    c.tw.Step();
    ASSERT_TRUE(c.result.resultPos);
    EXPECT_FALSE(c.result.resultNeg);
    auto* body = upper->GetComponent<Figure>()->body();
    for (auto& bone : body->bones)
        EXPECT_TRUE(bone) << "a bone of the upper piece went with the lower one";
    EXPECT_EQ(upper->GetComponentsInChildren<Rigidbody>().size(), 6u);
    for (CharacterJoint* j : upper->GetComponentsInChildren<CharacterJoint>()) {
        ASSERT_TRUE(j->connectedBody) << j->name();
        EXPECT_TRUE(j->connectedBody->transform().IsChildOf(upper->transform())) << j->name();
    }
    c.tw.StepSeconds(1);
    for (Rigidbody* rb : upper->GetComponentsInChildren<Rigidbody>())
        EXPECT_GT(rb->position().y, 0.0f);
}

} // namespace Test
