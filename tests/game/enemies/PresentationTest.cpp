// How enemies look: faces that react, colours in death, random accessories, the animation drivers,
// and the hoverer's drift.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/enemies/Accessory.h"
#include "game/enemies/EnemyAnimation.h"
#include "game/enemies/EnemyColors.h"
#include "game/enemies/EnemyReaction.h"
#include "game/enemies/EnemySaucerMover.h"

namespace EnemyTest {
namespace {

using namespace Engine;
using namespace Vantor;
using Reaction = EnemyReaction::Reaction;

struct Faces {
    EnemyReactionFace* face = nullptr;
    GameObject* normal = nullptr;
    std::vector<GameObject*> hit;
    GameObject* happy = nullptr;
};

// No batch is used here: the lists are filled after the component is added, and they must be
// complete before the first step. With hitFaces at 0 the hurt list stays empty.
Faces MakeFaces(TestWorld& tw, int hitFaces) {
    Faces f;
    auto* model = tw.Create("Model");
    f.face = model->AddComponent<EnemyReactionFace>();
    f.normal = tw.Create("Calm", &model->transform());
    f.face->normalRenderers = {f.normal};
    for (int i = 0; i < hitFaces; ++i) {
        // The hurt faces are left active, so it is the component's start-up that has to hide them.
        // The happy one is switched off by hand further down.
        f.hit.push_back(tw.Create("Hurt", &model->transform()));
        f.face->hitRenderers.emplace_back(f.hit.back());
    }
    f.happy = tw.Create("Happy", &model->transform());
    f.happy->SetActive(false);
    f.face->dodgeRenderers = {f.happy};
    return f;
}

TEST(ReactionFace, StartsCalmAndShowsTheHurtFaceWhenHit) {
    // The three counts cover different rules: with no hurt face the current one stays, with one it
    // is shown, and with three a single one is chosen.
    for (int hitFaces : {0, 1, 3}) {
        TestWorld tw;
        Faces f = MakeFaces(tw, hitFaces);
        tw.Step();
        EXPECT_TRUE(f.normal->activeSelf());
        for (auto* h : f.hit)
            EXPECT_FALSE(h->activeSelf());
        f.face->OnReactionChanged(Reaction::Hit);
        // One step is shorter than the delay before a face changes, so the calm face must still be
        // there. The 0.06 s that follow are enough to finish the change.
        tw.Step();
        EXPECT_TRUE(f.normal->activeSelf()) << "the change waits a moment";
        tw.StepSeconds(0.06f);
        int shown = 0;
        // Adding the flags counts the visible faces, so showing all three at once fails just as
        // showing none does.
        for (auto* h : f.hit)
            shown += h->activeSelf();
        if (hitFaces == 0) {
            EXPECT_TRUE(f.normal->activeSelf()) << "no hurt face: the current one stays";
        } else {
            EXPECT_FALSE(f.normal->activeSelf());
            EXPECT_EQ(shown, 1) << hitFaces << " hurt faces";
        }
    }
}

TEST(ReactionFace, TwoChangesInQuickSuccessionShowTheLast) {
    TestWorld tw;
    Faces f = MakeFaces(tw, 1);
    tw.Step();
    f.face->OnReactionChanged(Reaction::Hit);
    tw.StepSeconds(0.02f);
    // This comes 0.02 s after the hit, while that change is still waiting. The hurt face must not
    // turn up later and cover the happy one.
    f.face->OnReactionChanged(Reaction::Happy);
    tw.StepSeconds(0.1f);
    EXPECT_TRUE(f.happy->activeSelf());
    EXPECT_FALSE(f.hit[0]->activeSelf());
    EXPECT_FALSE(f.normal->activeSelf());
    // None is a state of its own: it does not bring the calm face back.
    f.face->OnReactionChanged(Reaction::None);
    tw.StepSeconds(0.1f);
    EXPECT_FALSE(f.normal->activeSelf());
    EXPECT_FALSE(f.hit[0]->activeSelf());
}

TEST(ReactionFace, FollowsTheEnemysReactionWhenItWakes) {
    TestWorld tw;
    auto* root = tw.Create("Enemy");
    // The reaction sits on the root and the face on a child, and the test never links them, so the
    // face has to find the reaction by itself during the first step.
    auto* reaction = root->AddComponent<EnemyReaction>();
    auto* model = tw.Create("Model", &root->transform());
    auto* face = model->AddComponent<EnemyReactionFace>();
    tw.Step();
    reaction->Activate();
    // Read without a step in between: the face learns of the reaction at once, and just the swap
    // of the visible objects is delayed.
    EXPECT_EQ(face->CurrentReaction(), Reaction::Normal);
    reaction->Deactivate();
    // Deactivating is what happens to a dying enemy, so the reaction ends on Hit and not on a
    // neutral state.
    EXPECT_EQ(reaction->CurrentReaction(), Reaction::Hit);
}

// A body of three material slots (clothes, skin, and the cut surface a cut appends).
struct Body {
    MeshRenderer* renderer = nullptr;
    EnemyColors* colors = nullptr;
};

// Built in one activation batch, as a prefab loads: the components wake with their children there.
struct Batch {
    explicit Batch(TestWorld& tw) : tw(tw) { tw.world().BeginActivationBatch(); }
    ~Batch() { tw.world().EndActivationBatch(); }
    TestWorld& tw;
};

Body MakeBody(TestWorld& tw) {
    Batch batch(tw);
    Body b;
    auto* model = tw.Create("Model");
    b.colors = model->AddComponent<EnemyColors>();
    // With a single colour in the list the choice for the cut surface is certain, so the tests can
    // expect pure red.
    b.colors->deadSectionColors = {Color(1, 0, 0, 1)};
    auto* mesh = tw.Create("Mesh", &model->transform());
    b.renderer = mesh->AddComponent<MeshRenderer>();
    std::vector<MaterialPtr> mats;
    for (int i = 0; i < 3; ++i) {
        // Every slot gets a material of its own. With a shared one, a change to the body would
        // also show on the cut surface and the tests could not tell them apart.
        auto m = Material::Create("Toon");
        m->SetMainColor(Color(0, 0, 1, 1));
        // The texture is there so its removal can be seen: a grey body must lose it, and an
        // untouched slot must keep it.
        m->SetMainTexture(Texture::Solid(Color(1, 1, 1, 1)));
        mats.push_back(m);
    }
    b.renderer->SetSharedMaterials(mats);
    // Only slots 0 and 1 are marked as body. Slot 2 is the cut surface and is left out, so it does
    // not turn grey with the rest.
    mesh->AddComponent<DeadableRenderer>()->deadableIndices = {0, 1};
    return b;
}

TEST(DeathColours, ACutGreysTheBodyAndColoursTheCutSurface) {
    TestWorld tw;
    Body b = MakeBody(tw);
    tw.Step();
    // The argument says whether the body was cut. True also colours the cut surface, false treats
    // the body alone.
    b.colors->SetDeadVisuals(true);
    // The change is not expected at once. After 0.3 s it must be complete, as the colours are
    // compared exactly and not while still blending.
    tw.StepSeconds(0.3f);
    for (int i : {0, 1}) {
        EXPECT_EQ(b.renderer->MaterialAt(i)->color(), b.colors->deadBodyColor) << i;
        EXPECT_EQ(b.renderer->MaterialAt(i)->mainTexture(), nullptr) << i;
    }
    EXPECT_EQ(b.renderer->MaterialAt(2)->color(), Color(1, 0, 0, 1));
}

TEST(DeathColours, AKnockOverLeavesTheCutSurfaceAlone) {
    TestWorld tw;
    Body b = MakeBody(tw);
    tw.Step();
    b.colors->SetDeadVisuals(false);
    tw.StepSeconds(0.3f);
    EXPECT_EQ(b.renderer->MaterialAt(0)->color(), b.colors->deadBodyColor);
    // Still the blue that MakeBody set, and the texture is still there, so a body that was knocked
    // over shows no sign of a cut.
    EXPECT_EQ(b.renderer->MaterialAt(2)->color(), Color(0, 0, 1, 1));
    EXPECT_NE(b.renderer->MaterialAt(2)->mainTexture(), nullptr);
}

struct Wardrobe {
    AccessoryPicker* picker = nullptr;
    std::vector<GameObject*> items;
};

// The picker gets its config by hand, because these tests run without containers that could inject
// it. The batch keeps the picker asleep until its children and the config are in place.
Wardrobe MakeWardrobe(TestWorld& tw, Korvel::GameConfig* config) {
    Batch batch(tw);
    Wardrobe w;
    auto* slot = tw.Create("HatSlot");
    w.picker = slot->AddComponent<AccessoryPicker>();
    w.picker->SetGameConfig(config);
    for (const char* n : {"Cap", "Helmet", "Glasses"}) {
        w.items.push_back(tw.Create(n, &slot->transform()));
        w.items.back()->AddComponent<AccessoryBase>();
        // All three are switched off and then the helmet, index 1, is switched on, so there is an
        // authored choice that a pick has to replace or keep.
        w.items.back()->SetActive(false);
    }
    w.items[1]->SetActive(true); // as authored
    return w;
}

TEST(Accessories, APickWearsExactlyOne) {
    // Different seeds vary the draw, so the rule is not proved by one lucky choice.
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        TestWorld tw(1.0f / 45, seed);
        Korvel::GameConfig config;
        // A chance of 1 makes the picker always choose. Then the authored helmet must go off
        // unless it is the one drawn, or two accessories would be active.
        config.playerVariables.accessoryPick = 1;
        Wardrobe w = MakeWardrobe(tw, &config);
        tw.Step();
        int active = 0;
        for (auto* i : w.items)
            active += i->activeSelf();
        EXPECT_EQ(active, 1);
        ASSERT_NE(w.picker->ActiveAccessory(), nullptr);
        EXPECT_TRUE(w.picker->ActiveAccessory()->gameObject().activeSelf());
    }
}

TEST(Accessories, ADrawAboveTheChanceKeepsTheAuthoredOnes) {
    TestWorld tw;
    Korvel::GameConfig config;
    // A chance of 0 means no pick. The helmet stays on as authored, yet ActiveAccessory is null,
    // because it names what the picker chose and not what is visible.
    config.playerVariables.accessoryPick = 0;
    Wardrobe w = MakeWardrobe(tw, &config);
    tw.Step();
    EXPECT_FALSE(w.items[0]->activeSelf());
    EXPECT_TRUE(w.items[1]->activeSelf());
    EXPECT_EQ(w.picker->ActiveAccessory(), nullptr);
}

TEST(Accessories, AWornAccessoryFliesOffSolid) {
    TestWorld tw;
    Korvel::GameConfig config;
    config.playerVariables.accessoryPick = 1;
    Wardrobe w;
    {
        // This batch spans the one inside MakeWardrobe, so the rigidbodies and colliders are added
        // before the accessories wake and are set up for being worn.
        Batch batch(tw);
        w = MakeWardrobe(tw, &config);
        for (auto* i : w.items) {
            i->AddComponent<Rigidbody>();
            i->AddComponent<SphereCollider>();
        }
    }
    tw.Step();
    AccessoryBase* worn = w.picker->ActiveAccessory();
    auto* rb = worn->GetComponent<Rigidbody>();
    EXPECT_TRUE(rb->isKinematic) << "rides along while worn";
    EXPECT_TRUE(worn->GetComponent<Collider>()->isTrigger);
    // Letting go takes three changes: the accessory leaves its parent, its body stops being
    // kinematic, and its collider becomes solid. Without the second, the force would have no
    // effect.
    worn->RandomForce(15);
    EXPECT_EQ(worn->transform().parent(), nullptr);
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_FALSE(worn->GetComponent<Collider>()->isTrigger);
    // The velocity is read after a step, once physics has taken the force in.
    tw.Step();
    EXPECT_GT(rb->velocity().y, 5.0f);
}

TEST(Hoverer, DriftsBetweenDestinationsAtLeastFiveApartAndStopsAtDeath) {
    TestWorld tw(1.0f / 45, 11);
    auto* go = tw.Create("Hoverer");
    go->transform().SetPosition({0, 3, 20});
    auto* mover = go->AddComponent<EnemySaucerMover>();
    // The box has its centre at 0 and a size of 12 by 2 by 6, which gives the limits checked
    // below: 6 to either side in x and 3 in z.
    mover->bounds = {Vector3(0), Vector3(12, 2, 6)};
    mover->moveSpeed = 8;
    tw.Step();
    mover->Activate();
    std::vector<Vector3> stops{mover->Destination()};
    // Collects a destination each time it changes. The limit of 2000 steps, about 44 s at 45 steps
    // a second, keeps the test from hanging if the mover gets stuck.
    for (int i = 0; i < 2000 && stops.size() < 6; ++i) {
        tw.Step();
        if (mover->Destination() != stops.back()) stops.push_back(mover->Destination());
    }
    ASSERT_GE(stops.size(), 6u);
    for (size_t i = 1; i < stops.size(); ++i) {
        EXPECT_GE(glm::distance(stops[i], stops[i - 1]), 5.0f);
        // The box is relative to where the hoverer started, (0, 3, 20), and not to the world's
        // origin.
        Vector3 local = stops[i] - mover->StartPosition();
        EXPECT_LE(std::abs(local.x), 6.0f);
        EXPECT_LE(std::abs(local.z), 3.0f);
    }
    mover->Deactivate();
    // One step is allowed after stopping before the position is taken. From then on it must stay
    // exactly equal for three seconds.
    tw.Step();
    Vector3 at = go->transform().position();
    tw.StepSeconds(3);
    EXPECT_EQ(go->transform().position(), at) << "no drift and no bobbing after death";
}

TEST(Hoverer, ABoxTooSmallForFiveUnitsStillDrifts) {
    TestWorld tw;
    auto* go = tw.Create("Hoverer");
    auto* mover = go->AddComponent<EnemySaucerMover>(); // the default box: one unit a side
    tw.Step();
    mover->Activate();
    tw.StepSeconds(5);
    // The longest distance in a unit box is its diagonal, about 1.73, so no destination can be
    // five units away and the search has to settle for less. The corners are about 0.87 from the
    // centre, within the limit of 1.
    EXPECT_LE(glm::length(mover->Destination() - mover->StartPosition()), 1.0f);
}

TEST(AnimationDrivers, KindsStartTauntingOrIdlingAndTauntsAreNumbered) {
    for (auto [figure, shielded] : {std::pair{"taunter", false}, std::pair{"shielded", true}}) {
        TestWorld tw;
        ContentError error;
        GameObject* prefab = Resources::Load<GameObject>(
            tw.world(), std::string("prefabs/characters/") + figure + ".json", &error);
        ASSERT_NE(prefab, nullptr) << error.Message();
        // The batch stays open until the model and its animator are attached, so the enemy finds
        // them when it wakes.
        tw.world().BeginActivationBatch();
        auto* root = tw.Create("Enemy");
        Enemy* e = shielded ? static_cast<Enemy*>(root->AddComponent<EnemyShielded>())
                            : static_cast<Enemy*>(root->AddComponent<EnemyStatic>());
        GameObject* model = tw.world().Instantiate(*prefab, &root->transform(), false);
        model->AddComponent<EnemyAnimator>();
        tw.world().EndActivationBatch();
        tw.Step();
        auto* animator = model->GetComponent<Animator>();
        std::string state(animator->GetCurrentStateInfo().name);
        // A shielded enemy starts idle. The other kind starts with one of three numbered taunts,
        // and since the draw is random, any of them is accepted.
        if (shielded)
            EXPECT_EQ(state, "Idle");
        else
            EXPECT_TRUE(state == "Taunt1" || state == "Taunt2" || state == "Taunt3") << state;
        // Both kinds leave their starting state for the same walk.
        e->EnemyAnimation()->SetMove();
        tw.Step();
        EXPECT_EQ(std::string(animator->GetCurrentStateInfo().name), "Walk");
    }
}

// The clip-player driver of a shielded enemy keeps the shield arm on its own masked layer: a hit
// flinches that layer and, when the flinch ends, it idles again by itself.
TEST(AnimationDrivers, TheShieldArmFlinchesOnItsOwnLayerAndReturnsToIdle) {
    TestWorld tw;
    ContentError error;
    GameObject* prefab = Resources::Load<GameObject>(tw.world(), "prefabs/characters/shielded.json", &error);
    ASSERT_NE(prefab, nullptr) << error.Message();
    tw.world().BeginActivationBatch();
    GameObject* model = tw.world().Instantiate(*prefab);
    // The figure's own Animator is removed, since otherwise two components would pose the same
    // skeleton.
    if (auto* animator = model->GetComponent<Animator>()) Engine::Destroy(animator);
    auto* player = model->AddComponent<ClipPlayer>();
    auto* driver = model->AddComponent<EnemyAnimationDriverShielded>();
    driver->idle.clip = Anim::LoadClip("anim/characters/idle");
    driver->walk.clip = Anim::LoadClip("anim/characters/walk");
    driver->hit.clip = Anim::LoadClip("anim/characters/shield_hit");
    // A short fade lets the flinch take over well before its clip ends.
    driver->hit.fadeDuration = 0.05f;
    // The path names the left shoulder, so the masked layer takes in that arm and leaves the legs
    // to layer 0.
    driver->shieldMask = {"Hips/Spine/Chest/Shoulder.L"};
    tw.world().EndActivationBatch();
    tw.Step();
    ASSERT_NE(player->CurrentState(1), nullptr);
    EXPECT_EQ(player->CurrentState(1)->clip(), driver->idle.clip) << "the shield layer idles from the start";
    driver->SetMove();
    // Layer 0 moves the body and layer 1 the shield arm. The state is read without a step, so
    // SetMove must switch the clip at once.
    EXPECT_EQ(player->CurrentState(0)->clip(), driver->walk.clip);
    EXPECT_EQ(player->CurrentState(1)->clip(), driver->idle.clip) << "the body walks, the shield arm holds";
    driver->SetHit();
    EXPECT_EQ(player->CurrentState(1)->clip(), driver->hit.clip);
    EXPECT_EQ(player->CurrentState(0)->clip(), driver->walk.clip);
    // Waits for the clip's own length plus a margin of 0.1 s, so the test still holds if the clip
    // is replaced by one of another length. Nothing calls the driver in between: the return to
    // idle is its own doing.
    tw.StepSeconds(driver->hit.clip->length + 0.1f);
    EXPECT_EQ(player->CurrentState(1)->clip(), driver->idle.clip) << "back to idle when the flinch ends";
}

} // namespace
} // namespace EnemyTest
