// Animators and clip players named by prefabs: controller and clips by content path, copied by
// Instantiate into independent drivers, and paths that would leave the content folder refused.
#include "AnimFixture.h"
#include "engine/content/Resources.h"

namespace AnimTest {
namespace {

// Adds nothing to the fixture but a suite name of its own.
class AnimSceneTest : public AnimFixture {};

TEST_F(AnimSceneTest, PrefabDriversLoadTheirAssetsAndClonesPlayOnTheirOwn) {
    HoldClip("a", 1);
    HoldClip("b", 2);
    // With no default state named, the first one, A, plays. A duration of 0 makes the move to B
    // complete in the frame that takes the trigger.
    Write("anim/c.json", R"({"parameters": [{"name": "Go", "type": "Trigger"}], "layers": [{"states": [
        {"name": "A", "clip": "anim/a"}, {"name": "B", "clip": "anim/b"}],
        "transitions": [{"from": "A", "to": "B", "duration": 0, "conditions": [{"parameter": "Go", "mode": "If"}]}]}]})");
    // The ClipPlayer is disabled, so its fields can be checked while the Animator alone moves
    // Bone.
    Write("prefabs/fig.json", R"({"name": "Fig", "components": [
        {"type": "Animator", "fields": {"controller": "anim/c", "speed": 1.5}},
        {"type": "ClipPlayer", "enabled": false, "fields": {"layers": [{}, {"weight": 0.5, "mask": ["Arm"]}],
                                                             "startClip": {"clip": "anim/a", "fadeDuration": 0}}}],
        "children": [{"name": "Bone"}, {"name": "Arm"}]})");
    ContentError error;
    GameObject* fig = Resources::Load<GameObject>(tw.world(), "prefabs/fig", &error);
    ASSERT_TRUE(fig) << error.Message();
    GameObject* one = Instantiate(*fig);
    GameObject* two = Instantiate(*fig);
    auto* a1 = one->GetComponent<Animator>();
    auto* a2 = two->GetComponent<Animator>();
    ASSERT_TRUE(a1 && a1->controller);
    EXPECT_EQ(a1->controller, a2->controller) << "one controller per path";
    EXPECT_FLOAT_EQ(a1->speed, 1.5f);
    auto* p = one->GetComponent<ClipPlayer>();
    // An assertion, because the next line indexes the second layer.
    ASSERT_EQ(p->layers.size(), 2u);
    EXPECT_EQ(p->layers[1].mask, BoneMask{"Arm"});
    // Compares pointers: the clip loaded here by path is the very object the prefab's field refers
    // to.
    EXPECT_EQ(p->startClip.clip, Clip("a"));
    // Both copies enter A in this frame, before the trigger is set on the first one. The second
    // must then stay in A although the two share one controller object.
    tw.Step();
    a1->SetTrigger("Go");
    tw.Step();
    EXPECT_TRUE(a1->GetCurrentStateInfo().IsName("B"));
    EXPECT_TRUE(a2->GetCurrentStateInfo().IsName("A"));
    EXPECT_FLOAT_EQ(one->transform().Find("Bone")->localPosition().x, 2);
    EXPECT_FLOAT_EQ(two->transform().Find("Bone")->localPosition().x, 1);
}

TEST_F(AnimSceneTest, AssetPathsOutsideTheContentFolderAreRefused) {
    // An absolute path, a direct step up, and a path that goes down first: "anim/../../c" enters
    // anim, returns to the content folder and then leaves it.
    for (const char* path : {"/tmp/c", "../c", "anim/../../c"}) {
        Write("prefabs/bad.json",
              fmt::format(R"({{"components": [{{"type": "Animator", "fields": {{"controller": "{}"}}}}]}})",
                          path));
        // The same file name is written again in each pass, so the cache must forget the text of
        // the pass before.
        tw.world().GetSubsystem<ContentCache>().Clear();
        ContentError error;
        EXPECT_FALSE(Resources::Load<GameObject>(tw.world(), "prefabs/bad", &error)) << path;
        EXPECT_NE(error.expected.find("a relative path inside the content folder"), std::string::npos)
            << error.Message();
        EXPECT_EQ(error.file, "prefabs/bad.json");
        // The error points at the prefab field that holds the path, which is where an author has
        // to change it.
        EXPECT_EQ(error.pointer, "/components/0/fields/controller") << error.Message();
    }
}

} // namespace
} // namespace AnimTest
