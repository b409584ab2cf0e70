// Material setters, the outline blink and the scene ornaments on objects built in code, with real
// tweens, routines and (for gravity) real Bullet.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/visuals/MaterialBlockSetters.h"
#include "game/visuals/Ornaments.h"
#include "game/visuals/OutlineBlinker.h"
#include "game/visuals/ScreenPasses.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Vantor;

// Steps styling components through a TestWorld and reads back what they leave in property blocks,
// materials, transforms and rigid bodies. Fields are set before the first step or, where waking or
// enabling already uses them, on an inactive object that is switched on afterwards. The blink
// fixture and the spinner helper wrap that second order. Timed checks compare against values
// worked out from duration and speed, with tolerances because motion advances in whole frames. The
// last tests load components from scene text and copy an object while its animations run.
bool Near(const Color& a, const Color& b, float eps = 1e-3f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
}
// Measures the straight distance between the points, so eps limits the error of all three axes
// together.
bool Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) { return glm::length(a - b) < eps; }

TEST(MaterialBlockSetters, WriteOnlyTheirSlotsBlockAndNeverTouchOrCopyMaterials) {
    TestWorld tw;
    auto first = Material::Create("Toon"), second = Material::Create("Toon");
    second->SetMainColor(Color(0.3f, 0.3f, 0.3f, 1));
    auto* go = tw.Create("Crate");
    auto* r = go->AddComponent<MeshRenderer>(nullptr, std::vector<MaterialPtr>{first, second});
    // A block already in force on slot 1 keeps what the setter does not write.
    PropertyBlock existing;
    // A property the setter does not know about. It would be lost if the setter installed a fresh
    // block and did not add to the one in force.
    existing.SetFloat("_RampSmooth", 0.4f);
    r->SetPropertyBlock(existing, 1);
    auto* setter = go->AddComponent<ToonOutlineMaterialBlockSetter>();
    setter->materialIndex = 1;
    setter->color = Color(1, 0, 0, 1);
    setter->highlightColor = Color(1, 0.8f, 0.8f, 1);
    setter->shadowColor = Color(0.4f, 0, 0, 1);
    setter->outlineColor = Color(0, 0, 0.2f, 1);
    setter->outlineWidth = 0.05f;
    uint64_t before = Material::CreatedCount();

    // Nothing calls the setter directly: it writes its block when this step starts it, so its
    // fields had to be set by now.
    tw.Step();

    PropertyBlock slot1, slot0;
    // Blocks are kept per material slot, so both are fetched to show that materialIndex sent the
    // values to slot 1 alone.
    r->GetPropertyBlock(slot1, 1);
    r->GetPropertyBlock(slot0, 0);
    EXPECT_TRUE(slot0.isEmpty()) << "slot 0 untouched";
    EXPECT_TRUE(Near(slot1.GetColor("_Color"), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(slot1.GetColor("_HColor"), Color(1, 0.8f, 0.8f, 1)));
    EXPECT_TRUE(Near(slot1.GetColor("_SColor"), Color(0.4f, 0, 0, 1)));
    EXPECT_TRUE(Near(slot1.GetColor("_OutlineColor"), Color(0, 0, 0.2f, 1)));
    EXPECT_FLOAT_EQ(slot1.GetFloat("_Outline"), 0.05f);
    EXPECT_FLOAT_EQ(slot1.GetFloat("_RampSmooth"), 0.4f);
    // A null texture must be left out of the block, so that the material's own texture stays in
    // force.
    EXPECT_FALSE(slot1.Has("_MainTex")) << "no texture set, none written";
    EXPECT_TRUE(Near(second->color(), Color(0.3f, 0.3f, 0.3f, 1))) << "the shared asset is untouched";
    EXPECT_EQ(r->sharedMaterials()[1], second);
    // The renderer must still hold the shared asset. Asking it for a material of its own would
    // have put an instance in this slot.
    EXPECT_FALSE(r->sharedMaterials()[1]->isInstance());
    EXPECT_EQ(Material::CreatedCount(), before);
}

TEST(MaterialBlockSetters, PropertiesFromTheShaderFillTheFields) {
    TestWorld tw;
    auto m = Material::Create("Toon");
    auto tex = Texture::Create(2, 2);
    m->SetMainColor(Color(0.1f, 0.2f, 0.3f, 1));
    m->SetColor("_HColor", Color(0.9f, 0.9f, 0.8f, 1));
    m->SetColor("_SColor", Color(0.2f, 0.2f, 0.4f, 1));
    m->SetColor("_OutlineColor", Color(0.05f, 0, 0, 1));
    m->SetFloat("_Outline", 0.03f);
    m->SetMainTexture(tex);
    auto* go = tw.Create("Prop");
    go->AddComponent<MeshRenderer>(nullptr, m);
    auto* s = go->AddComponent<ToonOutlineMaterialBlockSetter>();
    // Works without a step and fills the fields from the material at the default index 0. The
    // values differ from one another, so a mixed-up property would show.
    s->GetPropertiesFromShader();
    EXPECT_TRUE(Near(s->color, Color(0.1f, 0.2f, 0.3f, 1)));
    EXPECT_TRUE(Near(s->highlightColor, Color(0.9f, 0.9f, 0.8f, 1)));
    EXPECT_TRUE(Near(s->shadowColor, Color(0.2f, 0.2f, 0.4f, 1)));
    EXPECT_TRUE(Near(s->outlineColor, Color(0.05f, 0, 0, 1)));
    EXPECT_FLOAT_EQ(s->outlineWidth, 0.03f);
    EXPECT_EQ(s->mainTexture, tex);
    // And back: the texture now goes into the block too.
    s->SetPropertyBlock();
    PropertyBlock b;
    go->GetComponent<MeshRenderer>()->GetPropertyBlock(b, 0);
    EXPECT_EQ(b.GetTexture("_MainTex"), tex);
}

// Fixture with one renderer whose outline blinks. The blinker has already woken and hidden the
// outline when a test body begins, so each test starts from alpha 0.
class BlinkTest : public ::testing::Test {
protected:
    BlinkTest() {
        // Full alpha is 0.8, not 1, so a blink that returned to a fixed opaque value would be
        // noticed.
        shared->SetColor("_OutlineColor", Color(0.9f, 0.2f, 0.1f, 0.8f));
        shared->SetFloat("_Outline", 0.05f);
        // Authored fields are in place before wake-up, as a scene load has them.
        auto* go = tw.Create("Gate");
        // Adding a component to an active object would wake it at once, before its renderer and
        // delay are set. While the object is inactive, waking waits for SetActive(true) below.
        go->SetActive(false);
        renderer = go->AddComponent<MeshRenderer>(nullptr, shared);
        blinker = go->AddComponent<OutlineBlinker>();
        blinker->meshRenderer = renderer;
        blinker->delay = 0.5f;
        blinker->dummySprite = tw.Create("Dummy")->AddComponent<SpriteRenderer>();
        go->SetActive(true);
        tw.Step();
    }
    // Reads the material this renderer uses now, which after wake-up is its own copy. Reading
    // `shared` would show the untouched original.
    Color Outline() { return renderer->MaterialAt(0)->GetColor("_OutlineColor"); }

    // Members are initialised in this order before the constructor body runs, so the world and the
    // material exist when the body uses them. The raw pointers below refer to components owned by
    // the world.
    TestWorld tw{0.02f};
    MaterialPtr shared = Material::Create("Toon");
    MeshRenderer* renderer = nullptr;
    OutlineBlinker* blinker = nullptr;
};

TEST_F(BlinkTest, WakesHiddenBlinksFromFullToClearOverTheDelayAndLoops) {
    const Color full(0.9f, 0.2f, 0.1f, 0.8f);
    // Waking clears only the alpha. The colour stays, so the blinker can bring the outline back
    // later.
    EXPECT_TRUE(Near(Outline(), Color(0.9f, 0.2f, 0.1f, 0))) << "hidden after wake-up";
    EXPECT_TRUE(Near(shared->GetColor("_OutlineColor"), full))
        << "the blink works on the renderer's own copy";
    EXPECT_TRUE(Near(blinker->dummySprite->color, full));

    blinker->StartBlinking();
    EXPECT_TRUE(Near(Outline(), full)) << "shown at once";
    // Linear alpha from 0.8 to 0 over 0.5 s, restarting from full.
    struct Sample {
        float at;
        float alpha;
    };
    float t = 0;
    // Alpha is 0.8 * (1 - t / 0.5): 0.64 at 0.1 s, 0.4 at 0.25 s and 0.16 at 0.4 s. The sample at
    // 0.6 s lies 0.1 s into the second round and reads 0.64 again; a blink that ran back and forth
    // would give 0.16 there.
    for (Sample s : {Sample{0.1f, 0.64f}, Sample{0.25f, 0.4f}, Sample{0.4f, 0.16f}, Sample{0.6f, 0.64f}}) {
        // StepSeconds takes a length of time, so only the part since the last sample is stepped.
        tw.StepSeconds(s.at - t);
        t = s.at;
        // One frame of 0.02 s changes alpha by 0.032, so the tolerance allows the tween to be one
        // frame off.
        EXPECT_NEAR(Outline().a, s.alpha, 0.05f) << "at " << s.at;
        EXPECT_NEAR(Outline().r, 0.9f, 1e-3f);
    }
    blinker->StopBlinking();
    EXPECT_TRUE(Near(Outline(), full));
    // Long enough for a tween left running to lower the alpha by 0.48.
    tw.StepSeconds(0.3f);
    EXPECT_TRUE(Near(Outline(), full)) << "stays shown after stopping";
    // The blink's tween is registered under the blinker itself, which is how it can be found and
    // stopped.
    EXPECT_FALSE(TweenManager::IsTweening(blinker));
}

TEST_F(BlinkTest, StartingTwiceLeavesOneAnimation) {
    size_t before = TweenManager::ActiveCount();
    blinker->StartBlinking();
    tw.StepSeconds(0.2f);
    blinker->StartBlinking();
    // The second start has to end the first tween; otherwise two would write the same alpha and
    // the count would be two higher.
    EXPECT_EQ(TweenManager::ActiveCount(), before + 1);
    EXPECT_TRUE(Near(Outline(), Color(0.9f, 0.2f, 0.1f, 0.8f))) << "the second start begins again at full";
    tw.StepSeconds(0.25f);
    // A quarter second after the second start alpha is 0.8 * 0.5 = 0.4. The first clock would
    // stand at 0.45 s and give 0.08.
    EXPECT_NEAR(Outline().a, 0.4f, 0.05f) << "one clock, from the second start";
}

TEST(Ornaments, AutoScaleBreathesToItsTargetAndBack) {
    struct Case {
        bool useFactor;
        float factor;
        Vector3 toScale;
        Vector3 peak;
    };
    // From a rest scale of 2, factor 1 peaks at 2 and factor 1.5 at 3, with toScale (9) ignored.
    // With useScaleFactor off, toScale is the peak itself and the factor 7 is ignored.
    for (Case c : {Case{true, 1.0f, Vector3(9), Vector3(2)}, Case{true, 1.5f, Vector3(9), Vector3(3)},
                   Case{false, 7.0f, Vector3(1, 4, 1), Vector3(1, 4, 1)}}) {
        SCOPED_TRACE(c.factor);
        TestWorld tw(0.02f);
        auto* a = tw.CreateWith<AutoScale>("Coin");
        // Set before the first step, because the tween takes the scale it finds when it starts as
        // its rest scale.
        a->transform().SetLocalScale(Vector3(2));
        a->useScaleFactor = c.useFactor;
        a->scaleFactor = c.factor;
        a->toScale = c.toScale;
        a->duration = 0.5f;
        a->scaleEase = Ease::Linear;
        tw.StepSeconds(0.5f); // the tween starts in the first frame
        SCOPED_TRACE(testing::Message()
                     << a->transform().localScale().x << " " << a->transform().localScale().y);
        EXPECT_TRUE(Near(a->transform().localScale(), c.peak, 0.05f));
        // The duration covers one direction: peak at 0.5 s, rest at 1 s and peak again at 1.5 s,
        // so the loop goes back and forth and does not jump.
        tw.StepSeconds(0.5f);
        EXPECT_TRUE(Near(a->transform().localScale(), Vector3(2), 0.05f)) << "back, and on";
        tw.StepSeconds(0.5f);
        EXPECT_TRUE(Near(a->transform().localScale(), c.peak, 0.05f));
    }
}

TEST(Ornaments, MoveLoopReachesTheOffsetAndComesBack) {
    TestWorld tw(0.02f);
    auto* m = tw.CreateWith<MoveLoop>("Saw");
    m->transform().SetPosition({1, 2, 3});
    m->moveOffset = {0, 0, 4};
    m->duration = 1;
    tw.Step();
    // Taken after the step that starts the tween, so the times below are counted from its
    // beginning.
    float t0 = tw.world().time().time;
    // The small slack absorbs rounding in the summed frame times, which could otherwise cost one
    // more frame.
    tw.StepUntil([&] { return tw.world().time().time - t0 >= 0.5f - 1e-4f; });
    // The offset is added to the start position, so z runs from 3 to 7 and passes 5 halfway. One
    // frame moves 0.08, which is within the tolerance.
    EXPECT_TRUE(Near(m->transform().position(), {1, 2, 5}, 0.1f)) << "linear: halfway at half time";
    tw.StepUntil([&] { return tw.world().time().time - t0 >= 1.0f - 1e-4f; });
    EXPECT_TRUE(Near(m->transform().position(), {1, 2, 7}, 0.1f));
    tw.StepUntil([&] { return tw.world().time().time - t0 >= 2.0f - 1e-4f; });
    EXPECT_TRUE(Near(m->transform().position(), {1, 2, 3}, 0.1f));
}

TEST(Ornaments, RepeatedScalePunchesSettleAtTheRestScale) {
    TestWorld tw(0.02f);
    auto* root = tw.Create("Button");
    // The rest scale is not 1, so a punch that settled at the default scale would fail.
    root->transform().SetLocalScale(Vector3(1.5f));
    auto* p = tw.CreateWith<ScalePuncher>("Puncher");
    p->root = root;
    p->scalePunchAmount = Vector3(0.3f);
    p->punchTime = 0.2f;
    p->PunchScale();
    tw.StepSeconds(0.06f);
    EXPECT_FALSE(Near(root->transform().localScale(), Vector3(1.5f), 0.01f)) << "it kicks";
    // At 0.06 s of a 0.2 s punch the scale is away from rest. If the new punch took that scale as
    // its base, each repeat would leave the button a little larger or smaller.
    p->PunchScale(); // mid-punch
    tw.StepSeconds(0.05f);
    p->PunchScale();
    // Longer than one punch, so the last one has ended and the scale must be exactly at rest.
    tw.StepSeconds(0.3f);
    EXPECT_TRUE(Near(root->transform().localScale(), Vector3(1.5f), 1e-3f));
    EXPECT_TRUE(Near(p->transform().localScale(), Vector3(1), 1e-6f)) << "the root punches, not the puncher";
}

// Enabled with its speed in place, as a scene load does.
RandomRotation* Spinner(TestWorld& tw, float speed) {
    auto* go = tw.Create("Fan");
    go->SetActive(false);
    auto* r = go->AddComponent<RandomRotation>();
    // Enabling already chooses the first turn: the timing test below reads its target from yRot
    // before any step. The speed therefore has to be set while the object is inactive.
    r->rotateSpeed = speed;
    go->SetActive(true);
    return r;
}

TEST(Ornaments, RandomRotationTurnsInStepsOf15To44DegreesAboutTheVertical) {
    TestWorld tw(0.02f, 7);
    // At 400 degrees per second the shortest turn, 15 degrees, takes 0.0375 s, longer than a 0.02
    // s frame. So yRot changes at most once between two reads, and each difference is one single
    // step.
    RandomRotation* r = Spinner(tw, 400);
    int steps = 0;
    float last = r->yRot;
    std::set<int> directions;
    for (int frame = 0; frame < 1500; ++frame) {
        tw.Step();
        // yRot holds the target of the turn and jumps when a new one is chosen, so an exact
        // comparison finds the start of each turn.
        if (r->yRot != last) {
            float step = std::abs(r->yRot - last);
            EXPECT_GE(step, 15.0f);
            EXPECT_LE(step, 44.0f);
            last = r->yRot;
            ++steps;
        }
        directions.insert(r->direction());
        Vector3 e = r->transform().localEulerAngles();
        // Euler angles may come back as 359.99 for a tilt of -0.01. Adding 180, wrapping at 360
        // and subtracting 180 maps both forms to values near 0.
        EXPECT_NEAR(std::fmod(e.x + 180.0f, 360.0f) - 180.0f, 0, 0.01f);
        EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0, 0.01f);
    }
    // The frames cover 30 s and the longest turn takes 0.11 s, so well over 200 turns are expected
    // and the bound is loose.
    EXPECT_GT(steps, 50);
    EXPECT_EQ(directions.size(), 2u) << "both ways";
    // Once a turn is over the object faces the target yaw.
    float yaw = r->yRot;
    EXPECT_FALSE(r->StopRotation());
    // These 60 frames last 1.2 s, many times the longest turn, so a rotation still running would
    // have chosen a new target.
    tw.Step(60);
    EXPECT_EQ(r->yRot, yaw) << "stopped";
}

TEST(Ornaments, RandomRotationReachesEachTargetYawAtRotateSpeed) {
    TestWorld tw(0.01f, 3);
    RandomRotation* r = Spinner(tw, 90); // a 15-44 degree step takes 0.17-0.49 s
    // The first target is read before any step. The object starts at yaw 0, so the target is also
    // the size of the first turn.
    float target = r->yRot;
    int frames = 0;
    // A new target marks the end of the first turn. The limit of 200 frames, or 2 s, keeps the
    // loop from running forever if no new turn comes; the longest one needs about 0.49 s.
    while (r->yRot == target && frames < 200) {
        tw.Step();
        ++frames;
    }
    ASSERT_LT(frames, 200);
    float seconds = frames * 0.01f;
    // A target of -36 degrees, for example, should take 36 / 90 = 0.4 s, or 40 frames. The
    // tolerance is three frames.
    EXPECT_NEAR(seconds, std::abs(target) / 90.0f, 0.03f);
    // The last frame of the turn put the object at the target yaw.
    EXPECT_NEAR(Math::DeltaAngle(r->transform().localEulerAngles().y, target), 0, 3.0f);
}

TEST(Ornaments, CustomGravityMakesLightAndHeavyBodiesFallAlike) {
    TestWorld tw;
    std::vector<Rigidbody*> bodies;
    for (float mass : {0.1f, 50.0f}) {
        auto* go = tw.Create("Body");
        // Kept inactive until the collider, mass and g are in place, so the components wake with
        // their final values.
        go->SetActive(false);
        // Places the bodies at x = 0.2 and x = 100, far enough apart that they cannot touch while
        // falling.
        go->transform().SetPosition({mass * 2, 10, 0});
        go->AddComponent<SphereCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = mass;
        auto* g = go->AddComponent<CustomGravity>();
        g->g = -4.0f;
        go->SetActive(true);
        bodies.push_back(rb);
    }
    tw.StepSeconds(1.0f);
    for (Rigidbody* rb : bodies) {
        // The component switches the engine's own gravity off; left on, it would be added to g.
        EXPECT_FALSE(rb->useGravity);
        // After one second the speed is g * t = -4 for both. A constant force that ignored mass
        // would give the light body 500 times the acceleration of the heavy one.
        EXPECT_NEAR(rb->velocity().y, -4.0f, 0.2f) << "mass " << rb->mass;
    }
    EXPECT_NEAR(bodies[0]->position().y, bodies[1]->position().y, 1e-3f);
    // The fall is half of 4 * 1 * 1 = 2, which puts the bodies near 8. The tolerance leaves room
    // for the stepped integration.
    EXPECT_NEAR(bodies[0]->position().y, 10 - 0.5f * 4.0f, 0.15f);
}

TEST(Ornaments, FixRotationHoldsItsWorldOrientationUnderATurningParent) {
    TestWorld tw;
    auto* parent = tw.Create("Wheel");
    auto* child = tw.Create("Label", &parent->transform());
    // Set before the component starts, since this is the world orientation it has to hold.
    child->transform().SetRotation(Math::Euler(0, 30, 0));
    child->AddComponent<FixRotation>();
    tw.Step();
    for (int i = 0; i < 10; ++i) {
        // Turning the parent carries the child along, so after each change a step is needed for
        // the component to put the child back.
        parent->transform().SetRotation(Math::Euler(0, 0, float(i) * 17));
        tw.Step();
        Quaternion q = child->transform().rotation();
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(q, Math::Euler(0, 30, 0))), 1.0f, 1e-4f);
    }
}

// The ornaments as scene files name them: every field reads, the sky and fog land in the world's
// settings, and a bad easing name is refused at its field.
TEST(Ornaments, SceneFilesAuthorThemAndBadValuesAreRefusedAtTheirField) {
    TestWorld tw;
    std::map<std::string, std::string> files = {
        {"build.json", R"({"scenes": ["scenes/Deco.json", "scenes/Bad.json"]})"},
        {"scenes/Deco.json", R"({"objects": [
            {"name": "Sky", "components": [
                {"type": "SkyboxSetter", "fields": {"skyboxMat": {"shader": "Skybox", "colors": {"_SkyColor1": "#FF0000"}}}},
                {"type": "FogSetter", "fields": {"fogColor": "#00FF00"}}]},
            {"name": "Coin", "components": [
                {"type": "AutoScale", "fields": {"useScaleFactor": true, "scaleFactor": 1.2, "duration": 0.4, "scaleEase": "OutBack"}},
                {"type": "RandomRotation", "fields": {"rotateSpeed": 30, "lerpEase": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}}},
                {"type": "WaterTag"}, {"type": "MeshBounds"}, {"type": "FixRotation"},
                {"type": "MoveLoop", "fields": {"moveOffset": [0, 1, 0], "duration": 2}},
                {"type": "ScalePuncher", "fields": {"scalePunchAmount": [0.1, 0.1, 0.1], "punchTime": 0.3}}]},
            {"name": "Camera", "components": [{"type": "Camera"},
                {"type": "RenderBSC", "fields": {"saturation": 1.3}},
                {"type": "RenderDepth", "fields": {"depthPower": 2}},
                {"type": "TestRenderImage", "fields": {"greyScaleAmount": 0.25}}]}]})"},
        {"scenes/Bad.json",
         R"({"objects": [{"name": "Coin", "components": [{"type": "AutoScale", "fields": {"scaleEase": "Wobbly"}}]}]})"},
    };
    auto& cache = tw.world().GetSubsystem<ContentCache>();
    // The map is captured by copy. The world was declared before it and is destroyed after it, so
    // a reference would dangle during shutdown.
    cache.SetFileSource([files](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    });
    auto& scenes = tw.world().GetSubsystem<SceneManager>();
    // Scenes are loaded by short name through the build list, which has to be read again now that
    // the files come from the map.
    scenes.ReloadBuildList();
    ASSERT_NE(scenes.LoadScene("Deco"), nullptr) << scenes.lastError().Message();
    // Loading only creates the objects; the sky and fog setters have had a frame to run once this
    // step is done.
    tw.Step();
    auto& settings = tw.world().GetSubsystem<RenderSystem>().settings();
    ASSERT_NE(settings.skybox, nullptr);
    EXPECT_TRUE(Near(settings.skybox->GetColor("_SkyColor1"), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(settings.fogColor, Color(0, 1, 0, 1)));
    auto* scale = tw.world().FindObjectOfType<AutoScale>();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->scaleEase, Ease::OutBack);
    EXPECT_FLOAT_EQ(scale->scaleFactor, 1.2f);
    // The camera's passes under the game's names, with the engine's shaders.
    auto* bsc = tw.world().FindObjectOfType<RenderBSC>();
    ASSERT_NE(bsc, nullptr);
    EXPECT_FLOAT_EQ(bsc->saturation, 1.3f);
    // The scene text does not name a shader, so this value comes from the component itself.
    EXPECT_EQ(bsc->curShader, "Screen/BrightnessSaturationContrast");
    EXPECT_FLOAT_EQ(tw.world().FindObjectOfType<RenderDepth>()->depthPower, 2);
    EXPECT_FLOAT_EQ(tw.world().FindObjectOfType<TestRenderImage>()->greyScaleAmount, 0.25f);

    // A refused scene gives null and leaves the reason in lastError, which has to be read before
    // another load.
    EXPECT_EQ(scenes.LoadScene("Bad"), nullptr);
    const ContentError& e = scenes.lastError();
    // The pointer leads to the field inside the scene text: first object, first component, then
    // the field name.
    EXPECT_EQ(e.pointer, "/objects/0/components/0/fields/scaleEase");
    // The scene never mentions InOutSine, so finding it shows that the message lists easing names
    // that would be accepted.
    EXPECT_NE(e.Message().find("InOutSine"), std::string::npos) << e.Message();
}

} // namespace

namespace {

// Copies of live objects (Instantiate) run animations of their own: destroying or restarting the
// copy leaves the original's alone.
TEST(Ornaments, CopiesOfLiveObjectsKeepTheirOwnAnimations) {
    TestWorld tw(0.02f);
    auto* coin = tw.Create("Coin");
    coin->SetActive(false);
    auto* scale = coin->AddComponent<AutoScale>();
    scale->useScaleFactor = true;
    scale->scaleFactor = 2;
    auto shared = Material::Create("Toon");
    shared->SetColor("_OutlineColor", Color(0, 0, 0, 1));
    shared->SetFloat("_Outline", 0.05f);
    auto* blinker = coin->AddComponent<OutlineBlinker>();
    blinker->meshRenderer = coin->AddComponent<MeshRenderer>(nullptr, shared);
    coin->SetActive(true);
    tw.Step();
    // Both animations must be running before the copy is made, because copying live state is the
    // case being tested.
    blinker->StartBlinking();
    tw.Step();

    GameObject* copy = tw.world().Instantiate(*coin);
    tw.Step();
    // Starting and stopping both cancel the tween registered for the component. If the copy still
    // referred to the original's tween or target, one of these calls would end the original's
    // blink.
    copy->GetComponent<OutlineBlinker>()->StartBlinking();
    copy->GetComponent<OutlineBlinker>()->StopBlinking();
    tw.world().Destroy(copy);
    tw.Step(2);
    // The breathing tween is registered under the transform and the blink under the blinker, so
    // each is looked up by its own owner.
    EXPECT_TRUE(TweenManager::IsTweening(&coin->transform())) << "the original still breathes";
    EXPECT_TRUE(TweenManager::IsTweening(blinker)) << "and still blinks";
    EXPECT_TRUE(blinker->blinking());
}

} // namespace
