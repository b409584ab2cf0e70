/*
 * Drives a scene camera through the CameraBrain subsystem and checks the pose it ends up with. Rig
 * wires the pieces together: the brain is given the scene camera's transform, and the virtual
 * camera is given a target and an offset. The tests change the target, the extension or the
 * priorities, step the world, then read the scene camera, since that is where the brain writes its
 * result.
 */
#include <gtest/gtest.h>

#include "engine/rig/VirtualCamera.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::Rig;

namespace {

class LockY : public CameraExtension {
    DR_COMPONENT(LockY)
public:
    float y = 10;
    void PostPipelineStageCallback(VirtualCamera&, Stage stage, CameraState& s, float) override {
        // Overrides the height in the Body stage alone, so x and z still come from the follow
        // logic.
        if (stage == Stage::Body) s.rawPosition.y = y;
    }
};

struct Rig {
    TestWorld tw;
    GameObject* target = tw.Create("target");
    GameObject* cam = tw.Create("camera");
    VirtualCamera* vcam = tw.CreateWith<VirtualCamera>("vcam");
    Rig() {
        tw.world().GetSubsystem<CameraBrain>().SetCamera(&cam->transform());
        vcam->follow = &target->transform();
        vcam->followOffset = {0, 2, -5};
    }
};

TEST(CameraRig, CameraFollowsTargetWithDampingAndStopsWhenReleased) {
    Rig r;
    r.tw.Step();
    EXPECT_NEAR(r.cam->transform().position().z, -5.0f, 1e-4f) << "the first frame cuts to the target";
    // With the offset of -5 on z, the pose to reach goes from -5 to 5; one step must land strictly
    // between the two.
    r.target->transform().SetPosition({0, 0, 10});
    r.tw.Step();
    float z1 = r.cam->transform().position().z;
    EXPECT_GT(z1, -5.0f);
    EXPECT_LT(z1, 5.0f) << "damped, not snapped";
    r.tw.StepSeconds(2.0f);
    EXPECT_NEAR(r.cam->transform().position().z, 5.0f, 0.01f);
    r.vcam->follow = nullptr; // a failed level drops the follow target
    // Were the target still followed, the camera would head for z = 25; staying at 5 shows that it
    // holds its last pose.
    r.target->transform().SetPosition({0, 0, 30});
    r.tw.StepSeconds(1.0f);
    EXPECT_NEAR(r.cam->transform().position().z, 5.0f, 0.01f);
}

TEST(CameraRig, OffsetTurnsWithTheTargetAndExtensionsPinAnAxis) {
    Rig r;
    // A quarter turn about Y carries the offset's -5 from z to x, while its height of 2 is
    // replaced by the lock's 10.
    r.target->transform().SetRotation(Math::Euler(0, 90, 0));
    auto* lock = r.vcam->gameObject().AddComponent<LockY>();
    r.tw.Step();
    Vector3 p = r.cam->transform().position();
    EXPECT_NEAR(p.x, -5.0f, 1e-4f) << "behind a target that faces +X";
    EXPECT_NEAR(p.y, 10.0f, 1e-4f);
    lock->SetEnabled(false);
    r.tw.StepSeconds(2.0f);
    EXPECT_NEAR(r.cam->transform().position().y, 2.0f, 0.01f) << "a disabled lock leaves the pose alone";
}

TEST(CameraRig, HighestPriorityLiveCameraWins) {
    Rig r;
    auto* other = r.tw.CreateWith<VirtualCamera>("other");
    other->priority = 20;
    // This camera has no follow target, so its own transform supplies the pose.
    other->transform().SetPosition({7, 7, 7});
    r.tw.Step();
    EXPECT_EQ(r.tw.world().GetSubsystem<CameraBrain>().ActiveVirtualCamera(), other);
    EXPECT_NEAR(r.cam->transform().position().x, 7.0f, 1e-4f);
    other->gameObject().SetActive(false);
    r.tw.Step();
    EXPECT_EQ(r.tw.world().GetSubsystem<CameraBrain>().ActiveVirtualCamera(), r.vcam);
}

} // namespace
