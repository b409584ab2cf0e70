// The shipped enemy and hostage prefabs: each loads into a level, builds its figure with the
// character's logic, colours, faces and ragdoll, carries what its kind holds, and dies the way its
// kind should.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "game/enemies/Accessory.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemyMover.h"
#include "game/enemies/EnemySaucerMover.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemyShooter.h"
#include "game/enemies/Victim.h"

namespace EnemyTest {
namespace {

using namespace Engine;
using namespace Vantor;

struct PrefabCase {
    const char* name;
    const char* kind;   // the Enemy kind on the root
    const char* weapon; // the held weapon's object, or ""
};
// GoogleTest finds this by argument type, so it must stay in the namespace of PrefabCase. It makes
// a failing case print as "Runner" instead of as raw bytes.
void PrintTo(const PrefabCase& c, std::ostream* os) { *os << c.name; }

// Joining the encounter fixture with the parameter interface lets one class serve both the TEST_P
// below and the plain TEST_F tests. The latter have no parameter and must not call GetParam.
class EnemyPrefabs : public EncounterFixture, public ::testing::WithParamInterface<PrefabCase> {
protected:
    // Puts the prefab below the trigger, so the encounter finds it on the first step. A failed
    // load is recorded as a test failure and gives null, which the caller has to check.
    GameObject* Place(const std::string& name) {
        ContentError error;
        GameObject* prefab =
            Resources::Load<GameObject>(tw.world(), "prefabs/enemies/" + name + ".json", &error);
        EXPECT_NE(prefab, nullptr) << error.Message();
        if (!prefab) return nullptr;
        return tw.world().Instantiate(*prefab, &trigger->transform(), false);
    }
};

TEST_P(EnemyPrefabs, LoadWithTheirPartsAndDieOnce) {
    const PrefabCase& c = GetParam();
    GameObject* go = Place(c.name);
    ASSERT_NE(go, nullptr);
    tw.Step();
    auto* enemy = go->GetComponent<Enemy>();
    ASSERT_NE(enemy, nullptr);
    // GetComponent finds the enemy through its base class, so the concrete kind is checked by its
    // type name.
    EXPECT_STREQ(enemy->TypeName(), c.kind);
    ASSERT_NE(enemy->GetEnemyStats(), nullptr);
    ASSERT_NE(enemy->GetEnemySlice(), nullptr);
    EnemyCharacter* character = enemy->GetEnemyCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(character->HasComponents());
    EXPECT_TRUE(character->HasRagdoll());
    EXPECT_NE(character->PerfectTrigger(), nullptr);
    // The stats and the character must share one head volume. With two different ones, a disc
    // through the head would not be counted as perfect.
    EXPECT_EQ(enemy->GetEnemyStats()->PerfectTrigger(), character->PerfectTrigger());
    auto* face = character->enemyReactionFace.get();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->normalRenderers.size(), 1u);
    EXPECT_EQ(face->hitRenderers.size(), 1u);
    EXPECT_EQ(face->dodgeRenderers.size(), 1u);
    // Passing true also counts accessories on inactive objects, which is needed because the
    // pickers may have switched some off by now.
    EXPECT_EQ(character->GetComponentsInChildren<AccessoryBase>(true).size(), 5u);
    EXPECT_NE(enemy->EnemyAnimation(), nullptr);
    // An empty name means the kind holds nothing, and then having a weapon is the failure.
    if (*c.weapon) {
        ASSERT_NE(character->ActiveWeapon(), nullptr);
        EXPECT_EQ(character->ActiveWeapon()->gameObject().name(), c.weapon);
    } else {
        EXPECT_EQ(character->ActiveWeapon(), nullptr);
    }
    ASSERT_EQ(trigger->Enemies().size(), 1u) << "the encounter found it";
    enemy->ForceDead(10, {0, 1, 0});
    // The second call hits an enemy that is already dead and must not raise another kill signal.
    enemy->ForceDead(10, {0, 1, 0});
    EXPECT_EQ(Count("killed"), 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EnemyPrefabs,
                         ::testing::Values(PrefabCase{"Runner", "EnemyDynamic", "Club"},
                                           PrefabCase{"Taunter", "EnemyStatic", "Knife"},
                                           PrefabCase{"Hoverer", "EnemyDynamic", ""},
                                           PrefabCase{"Shielded", "EnemyShielded", ""},
                                           PrefabCase{"Shooter", "EnemyShooter", "Weapon"}));

TEST_F(EnemyPrefabs, TheHostageCallsForHelpAndCheersWhenItsEncounterIsDone) {
    GameObject* go = Place("Hostage");
    ASSERT_NE(go, nullptr);
    tw.Step();
    auto* victim = go->GetComponent<Victim>();
    ASSERT_NE(victim, nullptr);
    ASSERT_NE(victim->Head(), nullptr);
    // The prefab stands at the trigger's place, which is the origin, so this is the height of the
    // head above the ground.
    EXPECT_GT(victim->Head()->position().y, 1.4f) << "shots aim at its head";
    ASSERT_NE(victim->GetVictimCharacter(), nullptr);
    ASSERT_NE(victim->helpText.get(), nullptr);
    EXPECT_TRUE(victim->helpText->activeInHierarchy());
    ASSERT_NE(victim->happyParticle.get(), nullptr);
    Wake();
    // The encounter holds no enemies, so it completes after the level's short wait and the hostage
    // reacts to that signal.
    tw.StepSeconds(0.1f);
    EXPECT_TRUE(victim->IsHappy());
    EXPECT_FALSE(victim->helpText->activeInHierarchy());
    EXPECT_TRUE(victim->happyParticle->isPlaying());
    auto* animator = victim->GetVictimCharacter()->animator.get();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(std::string(animator->GetCurrentStateInfo().name), "Happy");
    // The happy face is kept in the list called dodgeRenderers.
    EXPECT_TRUE(victim->GetVictimCharacter()->GetEnemyReactionFace()->dodgeRenderers[0]->activeSelf());
}

TEST_F(EnemyPrefabs, TheShippedShooterFiresTheShippedShot) {
    GameObject* go = Place("Shooter");
    // Moved before the first step, so the shooter starts 20 units away from the player, who stands
    // at the origin.
    go->transform().SetPosition({0, 0, 20});
    tw.Step();
    Wake();
    // Long enough for the first shot and too short for a second, which is why exactly one is
    // expected below.
    tw.StepSeconds(1.1f);
    auto shots = tw.scene().FindObjectsOfType<EnemyShootable>();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->gameObject().tag(), "Obstacle");
    EXPECT_TRUE(shots[0]->IsActive());
}

} // namespace
} // namespace EnemyTest
