// A prop in the disc's way: the blade's contact becomes one cut, the pieces are pushed up apart
// (the upper one harder), turn solid under gravity, fade to their dead colour, and the cut surface
// takes a colour from the prop's list.
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "game/framework/DebugOptions.h"
#include "game/weapon/KnifeSliceableAsync.h"
#include "game/weapon/SlicedObjects.h"
#include "tests/game/weapon/DiscFixture.h"

namespace DiscTest {
namespace {

// Makes a crate that hangs still until it is cut, with every part of the slicing chain wired to
// the same renderer and box. The values are picked so that each later change can be seen: a
// textured orange body, a trigger box and no gravity.
GameObject* MakeProp(DiscLevel& l, Vector3 at) {
    auto* prop = l.tw.Create("Crate");
    prop->SetLayer(9);
    prop->transform().SetPosition(at);
    auto mat = Material::Create("Toon", "Crate");
    mat->SetMainColor({0.9f, 0.6f, 0.2f, 1});
    mat->SetMainTexture(Texture::SoftDisc());
    auto* renderer = prop->AddComponent<MeshRenderer>(MeshBuilder::Box({0.6f, 0.6f, 0.6f}), mat);
    auto* rb = prop->AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* box = prop->AddComponent<BoxCollider>();
    box->size = {0.6f, 0.6f, 0.6f};
    box->isTrigger = true;
    prop->AddComponent<Vantor::KnifeSliceableAsync>();
    // Cutting without a worker keeps the result independent of thread timing.
    prop->AddComponent<Vantor::DiscObjectSlicer>()->asynchronously = false;
    auto* visual = prop->AddComponent<Vantor::SliceableObjectVisual>();
    visual->_renderer = renderer;
    // Slot 0 is the crate's own material, so the cut surface goes to slot 1.
    visual->sliceIndex = 1;
    // With a single colour in the list, the pick is certain to be red.
    visual->_deadSectionColors = {{1, 0, 0, 1}};
    auto* sliced = prop->AddComponent<Vantor::ObjectSliced>();
    sliced->trigger = box;
    sliced->meshRenderer = renderer;
    sliced->sliceableObjectVisual = visual;
    return prop;
}

TEST(PropSlice, DiscCutsThePropOnceAndThePiecesJumpApartGreyedOut) {
    DiscLevel l(false);
    Ref<GameObject> prop = MakeProp(l, {0, 1, 4});
    // The crate spans y 0.7 to 1.3, so a disc at 1.1 cuts above its centre and leaves a thinner
    // piece on top.
    auto* disc = l.Disc({0, 1.1f, 0});
    l.tw.Step();
    disc->transform().LookAt({0, 1.1f, 10});
    disc->Shoot({0, 0, 1}, 20);
    // The Ref turns empty when the original crate is destroyed, which marks the cut as done.
    ASSERT_TRUE(l.tw.StepUntil([&] { return !prop; }, 60));
    l.tw.Step();
    auto pieces = l.tw.world().FindObjectsOfType<Vantor::ObjectSliced>();
    // This must be fatal, since the lines below index both pieces.
    ASSERT_EQ(pieces.size(), 2u) << "one cut, however many contacts";
    // The plane is horizontal: one piece above the other; the upper one got the larger push.
    auto* upper =
        pieces[0]->transform().position().y > pieces[1]->transform().position().y ? pieces[0] : pieces[1];
    auto* lower = upper == pieces[0] ? pieces[1] : pieces[0];
    auto* upperBody = upper->GetComponent<Rigidbody>();
    auto* lowerBody = lower->GetComponent<Rigidbody>();
    // Gravity slows both pieces alike, so the gap between their speeds still shows the difference
    // in push.
    EXPECT_GT(upperBody->velocity().y, lowerBody->velocity().y + 1.0f);
    for (auto* p : {upper, lower}) {
        EXPECT_TRUE(p->GetComponent<Rigidbody>()->useGravity);
        EXPECT_FALSE(p->GetComponent<BoxCollider>()->isTrigger);
        auto* r = p->GetComponent<MeshRenderer>();
        ASSERT_EQ(r->materialCount(), 2) << "the cut surface's slot";
        EXPECT_EQ(r->materials()[1]->GetColor("_Color"), Color(1, 0, 0, 1));
        // The body's texture is dropped as well, so it cannot tint the dead colour.
        EXPECT_EQ(r->materials()[0]->GetTexture("_MainTex"), nullptr);
    }
    l.tw.StepSeconds(0.6f);
    for (auto* p : {upper, lower}) {
        Color c = p->GetComponent<MeshRenderer>()->materials()[0]->GetColor("_Color");
        // Red has come down from 0.9 and green from 0.6 to the same 0.5, so the fade is complete
        // after 0.6 s.
        EXPECT_NEAR(c.r, 0.5f, 0.01f);
        EXPECT_NEAR(c.g, 0.5f, 0.01f);
    }
    // Under gravity they come down.
    l.tw.StepSeconds(1.5f);
    // Below 1.0, the height at which the crate's centre hung, although this piece was thrown
    // upwards.
    EXPECT_LT(upper->transform().position().y, 1.0f);
}

// The debug panel's log switch turns the blade's contact and cut logs on and off.
TEST(PropSlice, ShowLogsSwitchGatesTheSlicerDebugLog) {
    // Off runs first, so lines written by the pass with logs on cannot be taken for its own.
    for (bool on : {false, true}) {
        DiscLevel l(false);
        // Set after the level is made, because the level points the preferences at its own
        // temporary folder.
        Quillon::Lite::DebugOptions::Current().SetShowLogs(on);
        Ref<GameObject> prop = MakeProp(l, {0, 1, 4});
        auto* disc = l.Disc({0, 1.1f, 0});
        l.tw.Step();
        disc->transform().LookAt({0, 1.1f, 10});
        disc->Shoot({0, 0, 1}, 20);
        ASSERT_TRUE(l.tw.StepUntil([&] { return !prop; }, 60));
        EXPECT_EQ(Log::Contains("KnifeSliceableAsync.OnTriggerEnter: "), on);
        EXPECT_EQ(Log::Contains("KnifeSliceableAsync.SliceCoroutine: Crate: Start"), on);
        EXPECT_EQ(Log::Contains("KnifeSliceableAsync.SliceCoroutine: Called _sliceableAsync.Slice"), on);
        // The options are reached through Current() and not through the level, so the switch is
        // put back off for whatever runs next.
        Quillon::Lite::DebugOptions::Current().SetShowLogs(false);
    }
}

TEST(PropSlice, CutSurfaceColourOnAnUncutObjectChangesNothing) {
    DiscLevel l(false);
    auto* prop = MakeProp(l, {0, 1, 4});
    l.tw.Step();
    auto* r = prop->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->materialCount(), 1);
    // sliceIndex is 1 but an uncut crate has just slot 0. The call must neither add a slot nor
    // paint the body red instead.
    prop->GetComponent<Vantor::SliceableObjectVisual>()->SetColor();
    EXPECT_EQ(r->materialCount(), 1);
    EXPECT_EQ(r->sharedMaterial()->GetColor("_Color"), Color(0.9f, 0.6f, 0.2f, 1));
}

} // namespace
} // namespace DiscTest
