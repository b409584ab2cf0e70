// The camera's animator moves on level signals, and the hit move.
#include "game/player/CameraMoves.h"
#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "game/flow/Signals.h"
#include "tests/game/player/CameraScene.h"

using namespace Engine;
using namespace Korvel;
using namespace Vantor;

namespace {

// No frame runs after the single Step below, so each check reads its bool straight after Fire: the
// handlers must set it during the call, not on a later update.
TEST(CameraMoves, LevelSignalsSetTheirBoolsAndAHitSetsHitBeforeTheFail) {
    PlayerTest::LevelScene s;
    auto* cam = s.tw.Create("Camera");
    auto* animator = cam->AddComponent<Animator>();
    animator->SetController(Anim::LoadController("anim/controllers/camera.json"));
    cam->AddComponent<CameraAnimator>();
    cam->AddComponent<CustomCamera>();
    s.tw.Step();
    s.bus->Fire(LevelStartSignal{});
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Normal"));
    s.bus->Fire(GameSignals::PlayerGetsHitSignal{});
    EXPECT_TRUE(animator->GetBool("Hit"));
    // The hit alone must leave Lose false; only the fail signal below raises it.
    EXPECT_FALSE(animator->GetBool("Lose"));
    s.bus->Fire(LevelFailSignal{});
    EXPECT_TRUE(animator->GetBool("Lose"));
    // Lose is already set here, so this also shows that a fail does not block the two win bools.
    s.bus->Fire(CrossedWinSignal{});
    EXPECT_TRUE(animator->GetBool("CrossedWin"));
    s.bus->Fire(LevelCompleteSignal{});
    EXPECT_TRUE(animator->GetBool("Win"));
}

} // namespace
