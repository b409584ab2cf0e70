// Ragdolls on real Bullet: built from data on a figure's bones, kinematic and triggers while
// animated, freed with the motion the bones had, asleep on demand, and the setter's commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/character/Ragdoll.h"
#include "engine/character/RagdollSetter.h"
#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Figure.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

namespace {
// Stands in for an animation driver: walks the figure forward at a steady speed.
class Walker : public Component {
    DR_COMPONENT(Walker)
public:
    Vector3 speed{0, 0, 2};
    void Update() override { transform().SetPosition(transform().position() + speed * Time::deltaTime()); }
};

struct Scene {
    TestWorld tw;
    GameObject* figure = nullptr;
    Ragdoll* ragdoll = nullptr;
    Scene() {
        GameObject* floor = tw.Create("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
        figure = tw.Create("Runner");
        figure->AddComponent<Figure>();
        figure->AddComponent<Walker>();
        ragdoll = figure->AddComponent<Ragdoll>();
        ragdoll->animator = figure->GetComponent<Walker>();
    }
};

bool AtRest(const std::vector<Rigidbody*>& bodies) {
    for (Rigidbody* rb : bodies)
        if (!rb->IsSleeping() &&
            (glm::length(rb->velocity()) > 0.05f || glm::length(rb->angularVelocity()) > 0.2f))
            return false;
    return true;
}
} // namespace

TEST(RagdollTest, BuiltFromDataOnTheBonesKinematicTriggersOnTheSliceableLayer) {
    Scene s;
    std::vector<Rigidbody*> bodies = s.ragdoll->Bodies();
    EXPECT_EQ(bodies.size(), 11u);
    EXPECT_EQ(s.figure->GetComponentsInChildren<CharacterJoint>().size(), 10u);
    EXPECT_EQ(s.figure->tag(), "Enemy");
    for (Rigidbody* rb : bodies) {
        EXPECT_TRUE(rb->isKinematic) << rb->name();
        EXPECT_EQ(rb->gameObject().layer(), 9) << rb->name();
        EXPECT_EQ(rb->gameObject().tag(), "Enemy") << rb->name();
    }
    for (Collider* c : s.ragdoll->Colliders())
        EXPECT_TRUE(c->isTrigger) << c->name();
    SphereCollider* head = s.ragdoll->HeadVolume();
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->isTrigger);
    EXPECT_EQ(head->attachedRigidbody()->gameObject().name(), "Head");
    // Each joint hangs a bone from the nearest body above it: the chest from the hips (no spine
    // body), a lower arm from its upper arm.
    auto jointOf = [&](int bone) {
        return s.figure->transform()
            .Find(FigureBones::Path(bone))
            ->gameObject()
            .GetComponent<CharacterJoint>();
    };
    EXPECT_EQ(jointOf(FigureBones::Chest)->connectedBody->gameObject().name(), "Hips");
    EXPECT_EQ(jointOf(FigureBones::LowerArmL)->connectedBody->gameObject().name(), "UpperArm.L");
    EXPECT_EQ(jointOf(FigureBones::Hips), nullptr);
    // The parts follow the figure while it is animated.
    float hipsZ = bodies[0]->position().z;
    s.tw.StepSeconds(0.5f);
    EXPECT_NEAR(bodies[0]->position().z - hipsZ, 1.0f, 0.1f);
}

TEST(RagdollTest, FreedWithTheMotionItHadFallsAndComesToRestOnTheFloor) {
    Scene s;
    s.tw.StepSeconds(0.3f);
    s.ragdoll->ConvertToRagdoll();
    EXPECT_TRUE(s.ragdoll->isRagdoll());
    EXPECT_FALSE(s.figure->GetComponent<Walker>()->enabled());
    for (Collider* c : s.ragdoll->Colliders())
        EXPECT_FALSE(c->isTrigger) << c->name();
    EXPECT_TRUE(s.ragdoll->HeadVolume()->isTrigger);
    for (Rigidbody* rb : s.ragdoll->Bodies()) {
        EXPECT_FALSE(rb->isKinematic);
        EXPECT_NEAR(rb->velocity().z, 2.0f, 0.05f) << rb->name();
    }
    Vector3 root = s.figure->transform().position();
    ASSERT_TRUE(s.tw.StepUntil([&] { return AtRest(s.ragdoll->Bodies()); }, 45 * 8));
    for (Rigidbody* rb : s.ragdoll->Bodies()) {
        EXPECT_GT(rb->position().y, 0.0f) << rb->name(); // on the floor, not through it
        EXPECT_LT(rb->position().y, 0.6f) << rb->name(); // fallen over
    }
    // Carried forward by its run, and the figure root stays where the run left it.
    EXPECT_GT(s.ragdoll->Bodies()[0]->position().z, root.z + 0.1f);
    EXPECT_EQ(s.figure->transform().position(), root);
}

// Thin limbs with narrow, unequal swing ranges (a forearm's, a shin's) are where a joint limit
// can keep a body rocking between its stops for ever; freed figures tumbling over each other must
// still lie still a few seconds later.
TEST(RagdollTest, FiguresFreedTumblingOverEachOtherLieStillSecondsLater) {
    TestWorld tw;
    GameObject* floor = tw.Create("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    std::vector<Ragdoll*> dolls;
    for (int i = 0; i < 8; ++i) {
        GameObject* f = tw.Create("Runner" + std::to_string(i));
        f->transform().SetPosition({float(i % 4) * 2.0f, 0, float(i / 4) * 2.0f});
        f->AddComponent<Figure>();
        dolls.push_back(f->AddComponent<Ragdoll>());
    }
    tw.Step();
    for (size_t i = 0; i < dolls.size(); ++i)
        dolls[i]->ConvertToRagdoll({0.3f * float(i % 3), 0, 1.0f}, {0, 0.5f, 0});
    tw.StepSeconds(4.0f);
    for (Ragdoll* d : dolls)
        for (Rigidbody* rb : d->Bodies())
            EXPECT_LT(glm::length(rb->angularVelocity()), 1.0f)
                << d->gameObject().name() << "/" << rb->name() << " still turns";
}

TEST(RagdollTest, OneVelocityForEveryBodyAndSleep) {
    Scene s;
    s.tw.Step();
    s.ragdoll->ConvertToRagdoll({1, 2, 3}, {0, 1, 0});
    for (Rigidbody* rb : s.ragdoll->Bodies()) {
        EXPECT_NEAR(glm::length(rb->velocity() - Vector3(1, 2, 3)), 0.0f, 1e-4f);
        EXPECT_NEAR(rb->angularVelocity().y, 1.0f, 1e-4f);
    }
    s.ragdoll->Sleep();
    for (Rigidbody* rb : s.ragdoll->Bodies())
        EXPECT_TRUE(rb->IsSleeping()) << rb->name();
    s.ragdoll->SetAnimated();
    EXPECT_TRUE(s.figure->GetComponent<Walker>()->enabled());
    for (Rigidbody* rb : s.ragdoll->Bodies())
        EXPECT_TRUE(rb->isKinematic);
}

namespace {
// Remembers which figures a part's trigger and collision callbacks named.
class PartLog : public Component {
    DR_COMPONENT(PartLog)
public:
    std::vector<std::string> met;
    void OnTriggerEnter(Collider& c) override { met.push_back(c.transform().root()->gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        met.push_back(c.collider->transform().root()->gameObject().name());
    }
    bool Met(const std::string& root) const { return std::find(met.begin(), met.end(), root) != met.end(); }
};
} // namespace

// The animated parts overlap their neighbours all the time; a figure's own parts are left out of
// each other's pairs, while another figure, a blade passing through and the floor still count.
TEST(RagdollTest, PartsOfOneFigureLeaveEachOtherAloneAndStillMeetEverythingElse) {
    Scene s;
    GameObject* other = s.tw.Create("Neighbour");
    other->transform().SetPosition({0.35f, 0, 0}); // arm in arm with the runner
    other->AddComponent<Figure>();
    other->AddComponent<Ragdoll>();
    s.figure->GetComponent<Walker>()->speed = Vector3(0);
    std::vector<PartLog*> logs;
    for (Collider* c : s.ragdoll->Colliders())
        logs.push_back(c->gameObject().AddComponent<PartLog>());
    GameObject* blade = s.tw.Create("Blade");
    blade->transform().SetPosition({-0.1f, 1.0f, -2});
    blade->AddComponent<SphereCollider>()->isTrigger = true;
    blade->AddComponent<Rigidbody>()->isKinematic = true;
    for (int i = 0; i < 45; ++i) {
        blade->transform().SetPosition(blade->transform().position() + Vector3(0, 0, 4.0f / 45));
        s.tw.Step();
    }
    auto anyMet = [&](const std::string& root) {
        return std::any_of(logs.begin(), logs.end(), [&](PartLog* l) { return l->Met(root); });
    };
    EXPECT_FALSE(anyMet("Runner"));
    EXPECT_TRUE(anyMet("Neighbour"));
    EXPECT_TRUE(anyMet("Blade"));
    // Freed, the parts are solid and land on the floor.
    s.ragdoll->ConvertToRagdoll();
    s.tw.StepSeconds(2);
    EXPECT_TRUE(anyMet("Floor"));
}

TEST(RagdollTest, BadRagdollFilesAreRefusedWithFilePointerAndExpectation) {
    TestWorld tw;
    TempDir dir;
    std::filesystem::create_directories(dir.File("ragdolls"));
    tw.world().GetSubsystem<ContentCache>().SetRoot(dir.path());
    struct Case {
        const char* json;
        const char* pointer;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"bones": []})", "/bones", "at least one body"},
        {R"({"bones": [{"bone": "Tail"}]})", "/bones/0/bone", "a bone of the humanoid skeleton"},
        {R"({"bones": [{"bone": "Hips", "shape": "Sphere"}]})", "/bones/0/shape", "Capsule, Box"},
        {R"({"bones": [{"bone": "Hips", "mass": -1}]})", "/bones/0/mass", "a number from 0 to 1000"},
        {R"({"bones": [{"bone": "Hips"}, {"bone": "Hips"}]})", "/bones/1", "one body per bone"},
        {R"({"bones": [{"bone": "Hips", "lowTwist": 30, "highTwist": 10}]})", "/bones/0/lowTwist", "at most"},
        {R"({"bones": [{"bone": "Hips"}], "layer": 40})", "/layer", "a layer from 0 to 31"},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string name = "ragdolls/bad" + std::to_string(i++) + ".json";
        std::ofstream(dir.File(name)) << c.json;
        ContentError error;
        EXPECT_EQ(Resources::Load<RagdollSpec>(tw.world(), name, &error), nullptr) << c.json;
        std::string message = error.Message();
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_NE(message.find(c.pointer), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

TEST(RagdollSetterTest, CommandsOverEveryPartBelowIt) {
    Scene s;
    auto* setter = s.figure->AddComponent<RagdollSetter>();
    std::vector<float> masses;
    for (Rigidbody* rb : s.ragdoll->Bodies())
        masses.push_back(rb->mass);
    Log::ClearEntries();
    EXPECT_TRUE(setter->Run("ChangeMasses", 2));
    EXPECT_TRUE(Log::Contains("Rigidbody Mass Updated By factor 2", LogLevel::Info));
    auto bodies = s.ragdoll->Bodies();
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_FLOAT_EQ(bodies[i]->mass, masses[i] * 2);

    setter->drag = 1.5f;
    setter->isKinematic = false;
    setter->isTrigger = false;
    setter->enableProjection = true;
    setter->UpdateAll();
    for (const char* line : {"Rigidbody Updated!", "Colliders Updated!", "Joints Updated!"})
        EXPECT_TRUE(Log::Contains(line, LogLevel::Info)) << line;
    for (Rigidbody* rb : s.ragdoll->Bodies())
        EXPECT_TRUE(rb->drag == 1.5f && !rb->isKinematic) << rb->name();
    for (Collider* c : s.figure->GetComponentsInChildren<Collider>())
        EXPECT_FALSE(c->isTrigger) << c->name();
    for (CharacterJoint* j : s.figure->GetComponentsInChildren<CharacterJoint>())
        EXPECT_TRUE(j->enableProjection);

    EXPECT_FALSE(setter->Run("Explode"));
    setter->DeleteAll();
    EXPECT_TRUE(s.figure->GetComponentsInChildren<CharacterJoint>().empty());
    EXPECT_TRUE(s.figure->GetComponentsInChildren<Collider>().empty());
    EXPECT_TRUE(s.figure->GetComponentsInChildren<Rigidbody>().empty());
    s.tw.Step(); // the physics world copes with the parts gone
}

} // namespace Test
