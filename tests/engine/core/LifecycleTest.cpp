/*
 * Pins down when the engine calls each component hook and when destroyed objects disappear.
 * Components append a line to one global log as their hooks run, and the tests compare that log
 * with the exact order expected after creating, enabling, stepping or destroying. Waking happens
 * as soon as a component lands on an active object, Start and the update hooks need a frame, and a
 * plain Destroy takes effect at the end of one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Global because the engine calls the hooks, and they have no way back to the running test. SetUp
// empties it so that tests do not see each other's entries.
std::vector<std::string> g_log;

// Records every hook as "<object>.<hook>".
class Recorder : public Component {
    DR_COMPONENT(Recorder)
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    // The frame hooks are logged on request, which keeps the expected lists short in tests about
    // waking and destroying.
    void FixedUpdate() override {
        if (logFixed) Note("FixedUpdate");
    }
    void Update() override {
        // Counted even while logging is off, so a test can check for updates without filling the
        // log.
        ++updates;
        if (logUpdate) Note("Update");
    }
    void LateUpdate() override {
        if (logUpdate) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* hook) { g_log.push_back(gameObject().name() + "." + hook); }
    bool logUpdate = false;
    bool logFixed = false;
    int updates = 0;
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    TestWorld tw;
};

using Log_ = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunInOrderAndStartPrecedesFirstUpdate) {
    auto* r = tw.CreateWith<Recorder>("a");
    r->logUpdate = true;
    r->logFixed = true;
    // Both hooks ran while the component was being added; no frame has passed yet.
    EXPECT_EQ(g_log, (Log_{"a.Awake", "a.OnEnable"}));
    tw.Step();
    // A 1/45 s frame holds one 0.02 s physics step; Start runs before it.
    EXPECT_EQ(g_log, (Log_{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    g_log.clear();
    Destroy(&r->gameObject());
    EXPECT_TRUE(g_log.empty()) << "destroy is deferred to the end of the frame";
    tw.Step();
    // Frame hooks may log ahead of these two, so the check reads from the end. The size is
    // asserted first because size() - 2 would wrap around on a shorter log.
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[g_log.size() - 2], "a.OnDisable");
    EXPECT_EQ(g_log.back(), "a.OnDestroy");
}

// The frame loop walks each hook only over the types that override it: every way a type can come
// by a hook (its own, a base's, a subclass that never declared itself) must still be called.
class OnlyLate : public Component {
    DR_COMPONENT(OnlyLate)
public:
    void LateUpdate() override { g_log.push_back("late"); }
};
class Mover : public Component {
    DR_COMPONENT(Mover)
public:
    // Logs the name of the actual type, so a call that reaches an InheritsUpdate object can be
    // told from one on a plain Mover.
    void Update() override { g_log.push_back(std::string(TypeName()) + ".Update"); }
};
class InheritsUpdate : public Mover {
    DR_COMPONENT(InheritsUpdate)
};
class Undeclared : public OnlyLate { // no DR_COMPONENT of its own
public:
    // A hook its declared base lacks: a walk that took this object for a mere OnlyLate would miss
    // it.
    void FixedUpdate() override { g_log.push_back("undeclared.FixedUpdate"); }
};

TEST_F(Lifecycle, EveryFrameHookReachesEachTypeThatHasIt) {
    tw.CreateWith<OnlyLate>("a");
    tw.CreateWith<InheritsUpdate>("b");
    tw.CreateWith<Undeclared>("c");
    tw.Step();
    // The order follows the phases of the frame, not creation: c's FixedUpdate comes first
    // although c was made last. The two "late" entries are from a and from c, which inherits the
    // hook.
    EXPECT_EQ(g_log, (Log_{"undeclared.FixedUpdate", "InheritsUpdate.Update", "late", "late"}));
}

TEST_F(Lifecycle, ParentsBeforeChildrenAndInactiveObjectsDoNotWake) {
    World& w = tw.world();
    w.BeginActivationBatch();
    auto* root = tw.Create("root");
    auto* child = tw.Create("child", &root->transform());
    auto* hidden = tw.Create("hidden", &root->transform());
    hidden->SetActive(false);
    // Components are added child first and root last, so the parent-first order below must come
    // from the tree and not from the order of adding.
    child->AddComponent<Recorder>();
    hidden->AddComponent<Recorder>();
    root->AddComponent<Recorder>();
    EXPECT_TRUE(g_log.empty()) << "a batch wakes nothing until it closes";
    w.EndActivationBatch();
    EXPECT_EQ(g_log, (Log_{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));

    g_log.clear();
    // Awake was held back while the object was inactive and runs now, at its first activation.
    hidden->SetActive(true);
    EXPECT_EQ(g_log, (Log_{"hidden.Awake", "hidden.OnEnable"}));

    g_log.clear();
    root->SetActive(false);
    EXPECT_EQ(g_log, (Log_{"root.OnDisable", "child.OnDisable", "hidden.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // Turning off a parent leaves the child's own flag set; just its state in the hierarchy
    // changes.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(Lifecycle, DisabledComponentWakesButStartsOnlyWhenEnabled) {
    auto* go = tw.Create("a");
    // The object is off while the component is added, so that it can be disabled before it wakes.
    // On an active object OnEnable would already have run.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    go->SetActive(true);
    tw.Step(2);
    EXPECT_EQ(g_log, (Log_{"a.Awake"}));
    EXPECT_EQ(r->updates, 0);
    r->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(g_log, (Log_{"a.Awake", "a.OnEnable", "a.Start"}));
    EXPECT_EQ(r->updates, 1);
    // Switching off and on again logs OnDisable and OnEnable a second time, but must not bring
    // back Start.
    r->SetEnabled(false);
    r->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a.Start"), 1) << "Start runs once";
}

TEST_F(Lifecycle, RefsReadNullAfterDestroyAndChildrenGoWithParent) {
    auto* parent = tw.Create("p");
    auto* child = tw.Create("c", &parent->transform());
    auto* rc = child->AddComponent<Recorder>();
    // Handles to the parent, the child, its component and its transform, since all four must read
    // null after one Destroy of the parent.
    Ref<GameObject> refParent(parent), refChild(child);
    Ref<Recorder> refComp(rc);
    Ref<Transform> refTransform(&child->transform());
    Destroy(parent);
    EXPECT_TRUE(refChild) << "still there until the end of the frame";
    EXPECT_TRUE(parent->IsDestroying());
    tw.Step();
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refComp);
    EXPECT_FALSE(refTransform);
    EXPECT_EQ(refComp.get(), nullptr);
    EXPECT_TRUE(tw.scene().GetRootGameObjects().empty());
    EXPECT_EQ(tw.scene().objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    auto* go = tw.Create("a");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Destroy(r);
    tw.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(go->components().size(), 1u) << "only the transform remains";
}

TEST_F(Lifecycle, DelayedDestroyWaitsScaledTime) {
    auto* go = tw.Create("a");
    Ref<GameObject> ref(go);
    Time::SetTimeScale(0.5f);
    // The delay is in scaled time: at scale 0.5 it takes 2 real seconds.
    Destroy(go, 1.0f);
    tw.StepSeconds(0.9f); // 1.8 s of real frames
    EXPECT_TRUE(ref);
    // Scaled time reaches 0.9 + 0.2 = 1.1, past the delay of 1.0.
    tw.StepSeconds(0.2f);
    EXPECT_FALSE(ref);
}

// Objects created, destroyed and deactivated from inside the per-frame walk.
class Churner : public Component {
    DR_COMPONENT(Churner)
public:
    void Update() override {
        ++updates;
        // The handle reads null once the object is gone, so later updates skip this by themselves.
        if (victim) Destroy(victim.get());
        if (toHide) toHide->SetActive(false);
        if (spawn) {
            spawn = false;
            world().CreateGameObject("spawned")->AddComponent<Recorder>();
        }
    }
    Ref<GameObject> victim, toHide;
    bool spawn = true;
    int updates = 0;
};

TEST_F(Lifecycle, ListsSurviveChangesWhileWalked) {
    // The order of creation matters: a has to update before b and c, or c would already have had
    // its turn when a hides it.
    auto* a = tw.CreateWith<Churner>("a");
    auto* b = tw.CreateWith<Recorder>("b");
    auto* c = tw.CreateWith<Recorder>("c");
    a->victim = &b->gameObject();
    a->toHide = &c->gameObject();
    b->logUpdate = true;
    tw.Step();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "b.Update"), 1)
        << "destroy is deferred, so b still updates this frame";
    EXPECT_EQ(c->updates, 0) << "c was deactivated before its turn";
    auto* spawned = tw.scene().Find("spawned");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetComponent<Recorder>()->updates, 0) << "new components update from the next frame";
    // The next frame gives the spawned component its first update, and b, destroyed at the end of
    // the last one, is no longer found.
    tw.Step();
    EXPECT_EQ(spawned->GetComponent<Recorder>()->updates, 1);
    EXPECT_EQ(tw.scene().Find("b"), nullptr);
}

} // namespace
