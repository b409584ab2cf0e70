/*
 * Builds a jointed humanoid from a table of boxes, drops it on a floor with a sideways shove and
 * checks that the simulation stays stable. Each row becomes a rigid body joined to its parent's
 * body, and both ends of the joint are remembered in local space. While the world steps, the test
 * tracks the widest joint gap and the highest limb speed, then checks that the limbs have come
 * down and settled.
 */
#include "PhysicsFixture.h"

namespace PhysicsTest {
namespace {

// A parent's row must come before its children's, because the build loop finds it with parts.at,
// which throws on an unknown name. The root has a null parent, so its anchor and axis are never
// read.
struct Limb {
    const char* name;
    const char* parent;
    Vector3 position; // world, character standing at the origin
    Vector3 size;     // box
    Vector3 anchor;   // world point where it hangs on its parent
    Vector3 axis;     // twist axis, world
};

// A humanoid of eleven boxes, hips at 1 unit height.
const Limb kLimbs[] = {
    {"Hips", nullptr, {0, 1.0f, 0}, {0.4f, 0.25f, 0.25f}, {}, {}},
    {"Chest", "Hips", {0, 1.4f, 0}, {0.45f, 0.45f, 0.25f}, {0, 1.15f, 0}, {0, 1, 0}},
    {"Head", "Chest", {0, 1.8f, 0}, {0.25f, 0.25f, 0.25f}, {0, 1.65f, 0}, {0, 1, 0}},
    {"ArmL", "Chest", {-0.4f, 1.55f, 0}, {0.3f, 0.12f, 0.12f}, {-0.25f, 1.55f, 0}, {-1, 0, 0}},
    {"ForearmL", "ArmL", {-0.72f, 1.55f, 0}, {0.3f, 0.1f, 0.1f}, {-0.57f, 1.55f, 0}, {-1, 0, 0}},
    {"ArmR", "Chest", {0.4f, 1.55f, 0}, {0.3f, 0.12f, 0.12f}, {0.25f, 1.55f, 0}, {1, 0, 0}},
    {"ForearmR", "ArmR", {0.72f, 1.55f, 0}, {0.3f, 0.1f, 0.1f}, {0.57f, 1.55f, 0}, {1, 0, 0}},
    {"ThighL", "Hips", {-0.12f, 0.65f, 0}, {0.15f, 0.4f, 0.15f}, {-0.12f, 0.87f, 0}, {0, -1, 0}},
    {"ShinL", "ThighL", {-0.12f, 0.22f, 0}, {0.12f, 0.4f, 0.12f}, {-0.12f, 0.44f, 0}, {0, -1, 0}},
    {"ThighR", "Hips", {0.12f, 0.65f, 0}, {0.15f, 0.4f, 0.15f}, {0.12f, 0.87f, 0}, {0, -1, 0}},
    {"ShinR", "ThighR", {0.12f, 0.22f, 0}, {0.12f, 0.4f, 0.12f}, {0.12f, 0.44f, 0}, {0, -1, 0}},
};

TEST_F(PhysicsFixture, RagdollOfJointsFallsWithoutExploding) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* character = Make("Character", {0, 0.5f, 0});
    std::map<std::string, GameObject*> parts;
    struct Link {
        CharacterJoint* joint;
        GameObject* a;
        GameObject* b;
        Vector3 anchorOnB; // in b's local space
    };
    std::vector<Link> links;
    for (const Limb& l : kLimbs) {
        GameObject* parent = l.parent ? parts.at(l.parent) : character;
        GameObject* go = Make(l.name, l.position + Vector3(0, 0.5f, 0), &parent->transform());
        go->AddComponent<BoxCollider>()->size = l.size;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = 2.0f; // near-equal limb masses keep the solver calm
        rb->drag = 0.3f;
        rb->angularDrag = 0.3f;
        parts[l.name] = go;
        if (!l.parent) continue;
        auto* j = go->AddComponent<CharacterJoint>();
        j->connectedBody = parent->GetComponent<Rigidbody>();
        Vector3 anchorW = l.anchor + Vector3(0, 0.5f, 0);
        // The same world point is stored in both bodies' local spaces. For the chest it is at y
        // 1.65: 0.25 below the chest's centre at 1.9 and 0.15 above the hips' at 1.5.
        j->anchor = go->transform().InverseTransformPoint(anchorW);
        j->axis = go->transform().InverseTransformDirection(l.axis);
        // The swing axis must be perpendicular to the twist axis: X for the upright spine and
        // legs, Y for the sideways arms.
        j->swingAxis = std::abs(l.axis.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        links.push_back({j, go, parent, parent->transform().InverseTransformPoint(anchorW)});
    }
    // A shove, as a cut or an explosion gives.
    parts["Chest"]->GetComponent<Rigidbody>()->AddForce({3, 2, 1}, ForceMode::Impulse);

    // Both maxima are taken after every step, so a brief separation or speed spike fails the test
    // even if the ragdoll recovers later.
    float worstGap = 0, fastest = 0;
    for (int frame = 0; frame < 45 * 4; ++frame) {
        tw.Step();
        for (auto& link : links) {
            Vector3 onA = link.a->transform().TransformPoint(link.joint->anchor);
            Vector3 onB = link.b->transform().TransformPoint(link.anchorOnB);
            worstGap = std::max(worstGap, Math::Distance(onA, onB));
        }
        for (auto& [name, go] : parts)
            fastest = std::max(fastest, Math::Magnitude(go->GetComponent<Rigidbody>()->velocity()));
    }
    for (auto& link : links)
        EXPECT_TRUE(link.joint->isConnected());
    EXPECT_LT(worstGap, 0.08f) << "a joint came apart";
    EXPECT_LT(fastest, 12.0f) << "a limb shot off";
    // These limits apply to limb centres once the run is over. The floor's top is at y 0, and the
    // head started at 2.3.
    for (auto& [name, go] : parts) {
        Vector3 p = go->transform().position();
        EXPECT_GT(p.y, -0.05f) << name << " sank through the floor";
        EXPECT_LT(p.y, 1.0f) << name << " did not come down";
        EXPECT_LT(Math::Magnitude(go->GetComponent<Rigidbody>()->velocity()), 0.5f)
            << name << " is still thrashing";
    }
}

} // namespace
} // namespace PhysicsTest
