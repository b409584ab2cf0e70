// The rig's game side: a failed level freezes the view; axis locks pin their coordinate.
#include "game/flow/Signals.h"
#include "game/player/CameraRigExtensions.h"
#include "tests/game/player/CameraScene.h"

using namespace Engine;
using namespace Korvel;
using namespace Vantor;

namespace {

TEST(CameraRig, FailDropsTheFollowTargetButCompletionKeepsIt) {
    PlayerTest::LevelScene s;
    auto* rider = s.tw.Create("Rider");
    auto* rig = s.tw.Create("Rig");
    auto* vcam = rig->AddComponent<Rig::VirtualCamera>();
    vcam->follow = &rider->transform();
    rig->AddComponent<CameraTarget>()->virtualCamera = vcam;
    s.tw.Step();
    s.bus->Fire(LevelStartSignal{});
    // Completion is fired before the fail because the fail clears the target; in the other order
    // nothing would be left to show that completion keeps it.
    s.bus->Fire(LevelCompleteSignal{});
    EXPECT_EQ(vcam->follow.get(), &rider->transform());
    s.bus->Fire(LevelFailSignal{});
    EXPECT_EQ(vcam->follow.get(), nullptr);
    // The position is taken after the fail. The rider then jumps to z 30 and ten frames run, so a
    // rig that still followed would have moved.
    Vector3 frozen = rig->transform().position();
    rider->transform().SetPosition({0, 0, 30});
    s.tw.Step(10);
    EXPECT_EQ(rig->transform().position(), frozen);
}

TEST(CameraRig, AxisLocksPinTheirCoordinateOnlyWhileEnabled) {
    PlayerTest::LevelScene s;
    auto* rider = s.tw.Create("Rider");
    rider->transform().SetPosition({3, 4, 5});
    auto* rig = s.tw.Create("Rig");
    auto* vcam = rig->AddComponent<Rig::VirtualCamera>();
    vcam->follow = &rider->transform();
    // Without offset or damping the rig lands exactly on the rider, which lets the checks below
    // compare positions for equality.
    vcam->followOffset = {0, 0, 0};
    vcam->positionDamping = 0;
    auto* lx = rig->AddComponent<LockCameraX>();
    auto* ly = rig->AddComponent<LockCameraY>();
    // With only the X lock on, the rider's (3, 4, 5) becomes (0, 4, 5): X is pinned to 0 and Y
    // passes through.
    ly->SetEnabled(false);
    s.tw.Step(2);
    EXPECT_EQ(rig->transform().position(), Vector3(0, 4, 5));
    lx->SetEnabled(false);
    s.tw.Step(2);
    EXPECT_EQ(rig->transform().position(), Vector3(3, 4, 5));
}

} // namespace
