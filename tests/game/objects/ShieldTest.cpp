// A shield counts at most one hit per cooldown, shows the hits left, and lets discs through once
// they run out.
#include "game/objects/Shield.h"
#include "ObjectsFixture.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"

using namespace Engine;
using namespace Vantor;

namespace {

// Builds an enemy with a hit label and a shield on a separate root object, then runs one step, so
// a test starts with the shield standing.
struct Shielded : ObjectsTest::Level {
    ShieldControl* control = nullptr;
    ShieldCollider* shield = nullptr;
    GameObject* holder = nullptr;
    UI::Text* text = nullptr;

    Shielded() {
        // The batch stays open until shieldCollider and healthText are set, so the control is
        // fully wired before the step that follows.
        world().world().BeginActivationBatch();
        GameObject* enemy = world().Create("Shielded Enemy");
        enemy->transform().SetPosition({2, 0, 8});
        holder = world().Create("Shield Holder");
        GameObject* s = world().Create("Shield", &holder->transform());
        s->SetTag("Floor");
        s->transform().SetLocalPosition({0, 1, -0.6f});
        s->AddComponent<BoxCollider>()->size = {1.2f, 1.6f, 0.1f};
        shield = s->AddComponent<ShieldCollider>();
        GameObject* label = world().Create("Health", &enemy->transform());
        text = label->AddComponent<UI::Text>();
        control = enemy->AddComponent<ShieldControl>();
        control->shieldCollider = shield;
        control->healthText = text;
        world().world().EndActivationBatch();
        world().Step();
    }
};

TEST(Shield, CountsOneHitPerCooldownShowsWhatIsLeftAndOpensAtZero) {
    Shielded s;
    EXPECT_EQ(s.text->text, "3");
    EXPECT_EQ(s.shield->Control(), s.control);
    // The holder is created at the root and nothing here places it, so this position shows that
    // the control moved it. The shield's local offset (0, 1, -0.6) then lands at (2, 1, 7.4), the
    // point the hits use.
    EXPECT_EQ(s.holder->transform().position(), Vector3(2, 0, 8)) << "the shield is carried by its enemy";

    // Three discs within half a second: one counted hit.
    for (int i = 0; i < 3; ++i) {
        s.shield->HitShield(nullptr, {2, 1, 7.4f});
        s.world().Step(5);
    }
    EXPECT_EQ(s.control->shieldHealth, 2);
    EXPECT_EQ(s.text->text, "2");
    ASSERT_EQ(s.shieldHits.size(), 1u);
    EXPECT_EQ(s.shieldHits[0], Vector3(2, 1, 7.4f));

    for (int hit = 0; hit < 2; ++hit) {
        // Waiting 0.55 s outlasts the cooldown, so both hits count: 2 to 1, then 1 to 0.
        s.world().StepSeconds(0.55f);
        EXPECT_TRUE(s.shield->gameObject().activeSelf()) << "still standing before the last hit";
        s.shield->HitShield(nullptr, {2, 1, 7.4f});
    }
    EXPECT_EQ(s.control->shieldHealth, 0);
    EXPECT_FALSE(s.text->gameObject().activeSelf()) << "no count is shown once the shield is gone";
    EXPECT_EQ(s.shieldHits.size(), 3u);
    s.world().Step();
    EXPECT_FALSE(s.shield->gameObject().activeSelf()) << "discs now pass";

    // After this wait the cooldown can no longer be what blocks the hit, so the count stays at 0
    // because of its lower bound.
    s.world().StepSeconds(0.6f);
    s.control->UpdateHit(nullptr, {});
    EXPECT_EQ(s.control->shieldHealth, 0) << "health never goes below zero";
}

TEST(Shield, ColliderWithoutAControlIgnoresHits) {
    TestWorld tw;
    auto* shield = tw.CreateWith<ShieldCollider>("Loose Shield");
    tw.Step();
    // With no control to count it, the hit must leave the object active.
    shield->HitShield(nullptr, {0, 0, 0});
    EXPECT_TRUE(shield->gameObject().activeSelf());
}

} // namespace
