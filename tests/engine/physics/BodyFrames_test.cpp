// An animated figure's bones: kinematic bodies whose one part sits off the bone, joined by joints.
// While animated they hold nothing in Bullet; freed, each part is the body's own shape at its
// centre, while the bone's transform stays where the scene put it and the joints hold where
// they were authored.
#include "PhysicsFixture.h"

#include "engine/physics/PhysicsInternal.h"

namespace PhysicsTest {
namespace {

struct Bone {
    GameObject* go;
    Rigidbody* rb;
    CapsuleCollider* part;
};

class BodyFrames : public PhysicsFixture {
protected:
    // A thigh hanging from the hips, each capsule reaching down from its bone like a ragdoll's
    // limb; both animated (kinematic, parts as triggers).
    void SetUp() override {
        PhysicsFixture::SetUp();
        Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        hips = MakeBone("Hips", {0, 1.4f, 0}, nullptr);
        thigh = MakeBone("Thigh", {0.1f, 1.3f, 0}, &hips.go->transform());
        joint = thigh.go->AddComponent<CharacterJoint>();
        joint->connectedBody = hips.rb;
        joint->axis = {0, -1, 0};
        joint->swingAxis = {1, 0, 0};
        joint->swing1Limit = joint->swing2Limit = 40;
        // Where the thigh hangs, seen from the hips: it must stay where the thigh's anchor is.
        anchorOnHips = hips.go->transform().InverseTransformPoint(thigh.go->transform().position());
    }

    Bone MakeBone(const std::string& name, const Vector3& at, Transform* parent) {
        GameObject* go = Make(name, at, parent);
        auto* part = go->AddComponent<CapsuleCollider>();
        part->radius = 0.08f;
        part->height = 0.5f;
        part->center = {0, -0.2f, 0};
        part->isTrigger = true;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->mass = 4;
        return {go, rb, part};
    }

    void Free(bool free) {
        for (Bone* b : {&hips, &thigh}) {
            b->rb->isKinematic = !free;
            b->part->isTrigger = !free;
        }
    }

    btDiscreteDynamicsWorld& bullet() { return tw.world().GetSubsystem<PhysicsWorld>().bulletWorld(); }
    int BodiesInBullet() {
        int n = 0;
        auto& objects = bullet().getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            n += btRigidBody::upcast(objects[i]) != nullptr;
        return n;
    }
    float JointGap() {
        return Math::Distance(thigh.go->transform().TransformPoint(joint->anchor),
                              hips.go->transform().TransformPoint(anchorOnHips));
    }

    Bone hips, thigh;
    CharacterJoint* joint = nullptr;
    Vector3 anchorOnHips{0};
};

TEST_F(BodyFrames, AnAnimatedFigureHoldsNothingInBulletUntilItIsFreedAndAgainWhenAnimatedOnceMore) {
    tw.Step();
    EXPECT_EQ(bullet().getNumConstraints(), 0) << "a joint between two kinematic bodies is solved";
    EXPECT_EQ(BodiesInBullet(), 0) << "a kinematic body without a solid part is in Bullet";
    // The animation moves the bones; their triggers follow.
    hips.go->transform().SetPosition({0, 1.5f, 0});
    tw.Step();
    EXPECT_NEAR(thigh.part->bounds().center.y, 1.4f - 0.2f, 1e-4f);

    Free(true);
    tw.Step();
    EXPECT_EQ(bullet().getNumConstraints(), 1);
    EXPECT_EQ(BodiesInBullet(), 2);

    Free(false);
    tw.Step();
    EXPECT_EQ(bullet().getNumConstraints(), 0);
    EXPECT_EQ(BodiesInBullet(), 0);
}

TEST_F(BodyFrames, FreedBonesFallAndRestWithTheirPartsOnTheFloorAndTheirJointWhereItWasAuthored) {
    tw.Step(); // the joint is built while the parts are triggers, around the bones' own frames
    Free(true);
    hips.rb->SetAngularVelocity({0, 0, 3});
    float worstGap = 0;
    for (int frame = 0; frame < 45 * 3; ++frame) {
        tw.Step();
        worstGap = std::max(worstGap, JointGap());
        for (Bone* b : {&hips, &thigh}) {
            // The body reports the bone's pose, not its centre of mass.
            ASSERT_LT(Math::Distance(b->rb->position(), b->go->transform().position()), 1e-4f);
            // The part stays where its bone puts it.
            Vector3 centre = b->go->transform().TransformPoint(b->part->center);
            ASSERT_LT(Math::Distance(b->part->bounds().center, centre), 1e-3f) << b->go->name();
        }
    }
    EXPECT_LT(worstGap, 0.03f) << "the joint moved on its bodies when they were freed";
    for (Bone* b : {&hips, &thigh}) {
        // Resting contacts settle a few centimetres deep; a part off its shape is 0.2 m out.
        EXPECT_NEAR(b->part->bounds().min().y, 0.0f, 0.05f) << b->go->name() << " does not lie on the floor";
        EXPECT_LT(Math::Magnitude(b->rb->velocity()), 0.05f) << b->go->name() << " is still moving";
    }
}

} // namespace
} // namespace PhysicsTest
