// A feedback sequence and a self-destroying effect authored in a scene file, loaded through the
// scene manager and played: the authored references reach the objects of the file.
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "engine/content/SceneManager.h"
#include "engine/feedback/FeedbackPlayer.h"

namespace ContentTest {
using namespace Engine;

namespace {
// Counts heavy impacts only. The comparison adds 1 for HeavyImpact and 0 for any other request, so
// other haptics pass unnoticed.
struct Recorder : IHapticSink {
    int heavy = 0;
    void Request(HapticRequest r) override { heavy += r == HapticRequest::HeavyImpact; }
};
} // namespace

TEST_F(ContentFixture, AnAuthoredFeedbackSequencePlaysOnTheObjectsItNames) {
    WriteBuild({"fx"});
    // The numbers 3 and 2 in the steps are ids of objects further down the file, so references
    // must resolve forwards. Id 2 names an object, and the Particles step uses the ParticleSystem
    // on it.
    Write("scenes/fx.json", R"({"objects": [
        {"id": 1, "name": "fx", "components": [{"type": "FeedbackPlayer", "fields": {"steps": [
            {"kind": "ScalePunch", "duration": 0.25, "amount": [0.4, 0.4, 0.4], "target": 3},
            {"kind": "Pause", "duration": 0.1},
            {"kind": "Haptic", "haptic": "HeavyImpact"},
            {"kind": "Particles", "particles": 2, "count": 5}]}}]},
        {"id": 2, "name": "sparks", "components": [{"type": "ParticleSystem", "fields": {
            "playOnAwake": false, "looping": false, "rateOverTime": 0, "startLifetime": 0.3,
            "stopAction": "Destroy"}}]},
        {"id": 3, "name": "coin"}]})");
    ASSERT_NE(scenes().LoadScene("fx"), nullptr) << scenes().lastError().Message();
    auto* player = world().FindObjectOfType<FeedbackPlayer>();
    ASSERT_NE(player, nullptr);
    Recorder sink;
    player->SetHapticSink(&sink);
    // Held as a Ref because the object is expected to destroy itself, and the Ref then tests
    // false.
    Ref<GameObject> sparks = &world().FindObjectOfType<ParticleSystem>()->gameObject();
    GameObject* coin = scenes().GetActiveScene().Find("coin");
    ASSERT_NE(coin, nullptr);

    player->Play();
    tw.Step(4);
    EXPECT_NE(coin->transform().localScale(), Vector3(1)) << "the punch reached the named object";
    // This outlasts the 0.1 second pause, so the haptic and the burst have fired, but not the
    // particles' 0.3 second lifetime, so the five are still alive.
    tw.StepSeconds(0.2f);
    EXPECT_EQ(sink.heavy, 1);
    ASSERT_TRUE(sparks);
    EXPECT_EQ(sparks->GetComponent<ParticleSystem>()->particleCount(), 5);
    // Long enough for the particles to die and for the 0.25 second punch to return the scale to 1.
    tw.StepSeconds(0.5f);
    EXPECT_FALSE(sparks) << "the burst's system destroyed itself once its particles died";
    EXPECT_EQ(coin->transform().localScale(), Vector3(1));
}

} // namespace ContentTest
