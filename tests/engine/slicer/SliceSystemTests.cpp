/*
 * Drives slicing end to end: a small scene of renderers, colliders and slicers is built in a
 * TestWorld, a plane is handed to Slice, and the resulting pieces, the order of notifications and
 * the pending queue are checked. The listener, the slicer's finish hook and most request callbacks
 * append to one shared journal, so a test can compare a whole sequence as a list of strings. Tests
 * that depend on worker timing hold a worker back, or see that it has run, through atomics reached
 * by a shared pointer. The last two tests exercise SliceKnife and SliceThreadPool directly,
 * without a slicer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <atomic>
#include <thread>

#include "SliceMeshes.h"
#include "engine/core/Log.h"
#include "engine/slicer/ISliceableMeshSource.h"
#include "engine/slicer/LazyActionRunner.h"
#include "engine/slicer/SliceKnife.h"
#include "engine/slicer/SliceSystem.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Worker threads run on wall-clock time while frames step as fast as they can, so give the
// workers a moment between frames; the bound only stops a broken queue from hanging the run.
template <typename P>
bool StepUntilWorkersDeliver(TestWorld& tw, P&& done) {
    // The condition is tested before each frame, so a result that is already there costs no extra
    // step. Giving up takes at least 20 s (20000 sleeps of 1 ms).
    for (int i = 0; i < 20000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tw.Step();
    }
    // The last Step may itself have delivered the result, so look once more.
    return done();
}

using Journal = std::shared_ptr<std::vector<std::string>>;

// Stands in for the renderers, which implement the same interface.
class TestRenderer final : public Component, public ISliceableMeshSource {
    DR_COMPONENT(TestRenderer)
public:
    MeshPtr mesh;
    int slots = 1;
    MeshPtr GetSharedMesh() const override { return mesh; }
    void SetMesh(MeshPtr m) override { mesh = std::move(m); }
    int MaterialSlotCount() const override { return slots; }
    // Counts on from the one starting slot: a cut piece ends at 2, while a child the plane missed
    // stays at 1.
    void AddCutSurfaceSlot() override { ++slots; }
};

// Has no behaviour of its own; the character test only reads its enabled flag.
class TestCollider final : public Component {
    DR_COMPONENT(TestCollider)
};

// Worker-side controls live outside the component: the hook may touch only request data.
struct WorkerGate {
    // Open by default, so a test that only wants to watch `ran` can attach a gate without blocking
    // the worker.
    std::atomic<bool> open{true};
    std::atomic<bool> ran{false};
};

// Gives object and character slicers the same recording and worker control through the Base
// parameter. The component's name travels with the request: it goes in with PrepareData, the
// worker hook appends the outcome, and the finish hook writes the text to the journal, for example
// "finished crate cut".
template <typename Base>
class JournalSlicer : public Base {
public:
    Journal journal;
    bool refuse = false;
    // Null when a test needs no hold on the worker. Set it before calling Slice, because the
    // worker hook reads it.
    std::shared_ptr<WorkerGate> gate;
    std::vector<Component*> colliders;

    std::unique_ptr<SliceRequestData> PrepareData(const Plane& plane) override {
        if (refuse) return nullptr;
        // The base depends on a template parameter, so without this-> the compiler would not look
        // there for MakeRequestData or name.
        return this->MakeRequestData(plane, colliders, this->name());
    }
    void OnSliceFinishedWorkerThread(bool sliced, std::any& additional) override {
        if (gate) {
            while (!gate->open.load())
                std::this_thread::yield();
            // Set only after the gate has let the worker through, so `ran` stays false for as long
            // as the gate is closed.
            gate->ran.store(true);
        }
        // The any must still hold the std::string put there by PrepareData; any other type would
        // make any_cast throw.
        additional = std::any_cast<std::string>(additional) + (sliced ? " cut" : " whole");
    }
    // The journal has no lock, which is why the worker hook leaves its mark in the request's data
    // and the entry is written here.
    void OnSliceFinished(SliceResult& result) override {
        journal->push_back("finished " + std::any_cast<std::string>(result.additionalData));
    }
};

class TestObjectSlicer final : public JournalSlicer<ObjectSlicerBase> {
    DR_COMPONENT(TestObjectSlicer)
};
class TestCharacterSlicer final : public JournalSlicer<CharacterSlicerBase> {
    DR_COMPONENT(TestCharacterSlicer)
};

class TestListener final : public Component, public ISlicedObjectListener {
    DR_COMPONENT(TestListener)
public:
    Journal journal;
    void ObjectSliced(GameObject& original, GameObject& neg, GameObject& pos) override {
        journal->push_back("event " + original.name());
    }
};

// GoogleTest constructs a new fixture for each test, so every test starts with its own world and
// an empty journal.
struct SliceFixture : ::testing::Test {
    ::Test::TestWorld tw;
    Journal journal = std::make_shared<std::vector<std::string>>();

    // A crate (1 x 1 x 1 box) with a small handle child sitting wholly above y = 0.
    TestObjectSlicer* Crate(const std::string& name, bool async, Vector3 at = {0, 0, 0}) {
        GameObject* go = tw.Create(name);
        go->transform().SetPosition(at);
        // With n = 2 the grid lines lie at -0.5, 0 and 0.5, so a cut through the centre runs
        // exactly along existing vertices.
        go->AddComponent<TestRenderer>()->mesh = std::make_shared<Mesh>(SliceMeshes::Box({1, 1, 1}, 2));
        GameObject* handle = tw.Create("handle", &go->transform());
        // The handle spans 0.55 to 0.65 in the crate's space, clear of the crate's top at 0.5, so
        // a horizontal cut through the crate leaves it whole.
        handle->transform().SetLocalPosition({0, 0.6f, 0});
        handle->AddComponent<TestRenderer>()->mesh =
            std::make_shared<Mesh>(SliceMeshes::Box({0.1f, 0.1f, 0.1f}, 1));
        go->AddComponent<TestListener>()->journal = journal;
        auto* s = go->AddComponent<TestObjectSlicer>();
        s->asynchronously = async;
        s->journal = journal;
        return s;
    }
    // The callback keeps a pointer to the fixture, so it must not run after the test has ended.
    SliceCallback Callback(const std::string& tag) {
        return [this, tag](SliceResult& r) { journal->push_back("callback " + tag); };
    }
    std::vector<std::string> Entries() const { return *journal; }
};

} // namespace

TEST_F(SliceFixture, CutBuildsTwoWholeCopiesWithTheirOwnComponents) {
    TestObjectSlicer* slicer = Crate("crate", false, {0, 0.2f, 0});
    Ref<GameObject> original = &slicer->gameObject();
    SliceResult seen;
    // A plane holds the points where dot(normal, p) + d = 0, in world space: d = -0.2 gives y =
    // 0.2, the centre of the raised crate.
    ASSERT_TRUE(slicer->Slice(Plane({0, 1, 0}, -0.2f), [&](SliceResult& r) {
        journal->push_back("callback");
        seen = r;
    }));
    // Not asynchronous: delivered at once, in the documented order.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"event crate", "finished crate cut", "callback"}));
    ASSERT_TRUE(seen.sliced);
    GameObject* neg = seen.resultNeg.get();
    GameObject* pos = seen.resultPos.get();
    ASSERT_TRUE(neg && pos);
    EXPECT_EQ(seen.original.get(), original.get());
    for (GameObject* piece : {neg, pos}) {
        EXPECT_NE(piece, original.get());
        EXPECT_NE(piece->GetComponent<TestObjectSlicer>(), nullptr);
        EXPECT_NE(piece->GetComponent<TestListener>(), nullptr);
        auto* r = piece->GetComponent<TestRenderer>();
        // One slot and one submesh come from the original, the second of each from the cut
        // surface.
        EXPECT_EQ(r->slots, 2);
        EXPECT_EQ(r->mesh->submeshes.size(), 2u);
        // No open edges means the cut has been capped and the piece is a closed mesh again.
        EXPECT_EQ(SliceMeshes::OpenEdges(*r->mesh), 0u);
        EXPECT_NE(piece->GetComponent<LazyActionRunner>(), nullptr);
        EXPECT_EQ(piece->transform().position(), Vector3(0, 0.2f, 0));
    }
    // The handle lies wholly on the positive side: only that piece keeps drawing it.
    auto handleRenderer = [](GameObject* piece) {
        auto* r = piece->transform().Find("handle")->gameObject().GetComponent<TestRenderer>();
        return r;
    };
    // Both pieces keep the child object, which is why Find can be followed here; only the renderer
    // is missing on the negative side.
    EXPECT_EQ(handleRenderer(neg), nullptr);
    ASSERT_NE(handleRenderer(pos), nullptr);
    EXPECT_EQ(handleRenderer(pos)->slots, 1);
    // The original and the runners are removed in later frames, not during Slice, so a few steps
    // are needed before checking that they are gone.
    tw.Step(3);
    EXPECT_FALSE(original) << "the cut object goes once its pieces exist";
    EXPECT_EQ(neg->GetComponent<LazyActionRunner>(), nullptr) << "deferred work finishes and leaves";
    EXPECT_EQ(pos->GetComponent<LazyActionRunner>(), nullptr);
}

TEST_F(SliceFixture, RequestThatDoesNotCutGetsOnlyTheFinishAndTheCallback) {
    struct Case {
        const char* name;
        Plane plane;
        bool badMesh;
    };
    // The planes lie at y = 5, y = 0.5 and y = 0. The second touches the crate's top and passes
    // below the handle, so the two meshes are on different sides, yet neither is cut and the
    // request counts as whole.
    std::vector<Case> cases = {
        {"plane misses", Plane({0, 1, 0}, -5.0f), false},
        {"plane touches a face", Plane({0, 1, 0}, -0.5f), false},
        {"bad mesh", Plane({0, 1, 0}, 0.0f), true},
    };
    for (auto& c : cases) {
        journal->clear();
        TestObjectSlicer* slicer = Crate("crate", true);
        Ref<GameObject> original = &slicer->gameObject();
        if (c.badMesh) {
            auto bad = std::make_shared<Mesh>(*slicer->GetComponent<TestRenderer>()->mesh);
            // A name different from the object's shows that the log message reports both.
            bad->name = "crate_body";
            // A box with n = 2 has 6 x 9 = 54 vertices, so index 4000 is out of range. The plane
            // of this case would otherwise cut the crate.
            bad->submeshes[0].insert(bad->submeshes[0].end(), {0, 1, 4000});
            slicer->GetComponent<TestRenderer>()->mesh = bad;
        }
        // Taken after the bad mesh is put in, so the later comparison shows that the renderer
        // still holds the very same mesh object.
        MeshPtr before = slicer->GetComponent<TestRenderer>()->mesh;
        bool delivered = false;
        ASSERT_TRUE(slicer->Slice(c.plane, [&](SliceResult& r) {
            delivered = true;
            EXPECT_FALSE(r.sliced);
            EXPECT_FALSE(r.resultNeg);
            EXPECT_FALSE(r.resultPos);
        }));
        ASSERT_TRUE(StepUntilWorkersDeliver(tw, [&] { return delivered; })) << c.name;
        tw.Step(2);
        // There is no "event" entry, since listeners hear only of real cuts; this callback sets a
        // flag and leaves the journal alone.
        EXPECT_EQ(Entries(), (std::vector<std::string>{"finished crate whole"})) << c.name;
        ASSERT_TRUE(original) << c.name;
        EXPECT_EQ(original->GetComponent<TestRenderer>()->mesh, before) << c.name;
        EXPECT_EQ(original->GetComponent<LazyActionRunner>(), nullptr) << c.name;
        // The bad mesh case must stay last: its error could otherwise still be in the log when a
        // case that expects none is checked.
        EXPECT_EQ(Log::Contains("\"crate\" not cut: mesh \"crate_body\"", LogLevel::Error), c.badMesh)
            << c.name;
        tw.world().DestroyImmediate(original.get());
    }
}

TEST_F(SliceFixture, RefusedWhenPrepareDataGivesNone) {
    TestObjectSlicer* slicer = Crate("crate", false);
    slicer->refuse = true;
    bool called = false;
    EXPECT_FALSE(slicer->Slice(Plane({0, 1, 0}, 0.0f), [&](SliceResult&) { called = true; }));
    // Gives a request queued by mistake the chance to show itself before the checks.
    tw.Step(2);
    EXPECT_FALSE(called);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(tw.world().GetSubsystem<SliceSystem>().pendingCount(), 0u);
}

TEST_F(SliceFixture, ResultsArriveInRequestOrderEvenWhenALaterOneFinishesFirst) {
    // A's worker will be held at its gate, so a second one is needed for B to get through.
    tw.world().GetSubsystem<SliceSystem>().SetWorkerCount(2);
    TestObjectSlicer* a = Crate("A", true, {-5, 0, 0});
    TestObjectSlicer* b = Crate("B", true, {5, 0, 0});
    TestObjectSlicer* c = Crate("C", false, {0, 0, 5});
    a->gate = std::make_shared<WorkerGate>();
    a->gate->open = false;
    b->gate = std::make_shared<WorkerGate>();
    auto aGate = a->gate, bGate = b->gate;
    ASSERT_TRUE(a->Slice(Plane({1, 0, 0}, 5.0f), Callback("A")));
    ASSERT_TRUE(b->Slice(Plane({1, 0, 0}, -5.0f), Callback("B")));
    // Makes sure B's cut has been through its worker hook while A is still held; otherwise the
    // order could come out right by chance.
    while (!bGate->ran.load())
        std::this_thread::yield();
    // Not asynchronous, yet it too waits behind the unfinished first request.
    ASSERT_TRUE(c->Slice(Plane({0, 0, 1}, -5.0f), Callback("C")));
    tw.Step(3);
    EXPECT_TRUE(Entries().empty()) << "B and C are done but must wait for A";
    aGate->open = true;
    // Three requests with three entries each: event, finished and callback.
    ASSERT_TRUE(StepUntilWorkersDeliver(tw, [&] { return journal->size() == 9; }));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"event A", "finished A cut", "callback A", "event B",
                                                   "finished B cut", "callback B", "event C",
                                                   "finished C cut", "callback C"}));
}

// In lockstep a cut asked for in one frame arrives at the end of the next one, however long its
// worker takes; the same frame never waits for it.
TEST_F(SliceFixture, InLockstepACutArrivesInTheFrameAfterItsRequestHoweverSlowItsWorker) {
    tw.world().GetSubsystem<SliceSystem>().SetLockstep(true);
    TestObjectSlicer* a = Crate("A", true);
    a->gate = std::make_shared<WorkerGate>();
    a->gate->open = false;
    auto gate = a->gate;
    ASSERT_TRUE(a->Slice(Plane({1, 0, 0}, 0.0f), Callback("A")));
    // The gate is closed and nothing is there to open it yet, so a Poll that waited for the worker
    // would hang here.
    tw.world().GetSubsystem<SliceSystem>().Poll(); // the request's own frame
    EXPECT_TRUE(Entries().empty());
    // Opens the gate only after 20 ms, so the frame below normally starts with the worker still
    // held and has to wait for it. The thread owns its copy of the gate pointer.
    std::thread opener([gate] {
        while (!gate->ran.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate->open = true;
        }
    });
    tw.Step();
    // A std::thread must be joined before it is destroyed, or the program terminates.
    opener.join();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"event A", "finished A cut", "callback A"}));
}

TEST_F(SliceFixture, ResultForADestroyedObjectIsDropped) {
    tw.world().GetSubsystem<SliceSystem>().SetWorkerCount(2);
    TestObjectSlicer* a = Crate("A", true, {-5, 0, 0});
    TestObjectSlicer* b = Crate("B", true, {5, 0, 0});
    a->gate = std::make_shared<WorkerGate>();
    a->gate->open = false;
    // Left open: it only tells the test when B's worker has run.
    b->gate = std::make_shared<WorkerGate>();
    auto aGate = a->gate, bGate = b->gate;
    bool bCalled = false;
    ASSERT_TRUE(a->Slice(Plane({1, 0, 0}, 5.0f), Callback("A")));
    ASSERT_TRUE(b->Slice(Plane({1, 0, 0}, -5.0f), [&](SliceResult&) { bCalled = true; }));
    while (!bGate->ran.load())
        std::this_thread::yield();
    Destroy(b->gameObject());
    tw.Step(); // B's object is gone at the end of this frame, its result still queued
    aGate->open = true;
    // The count falls to zero only when B's request has left the queue too, although its callback
    // is not called.
    ASSERT_TRUE(StepUntilWorkersDeliver(
        tw, [&] { return tw.world().GetSubsystem<SliceSystem>().pendingCount() == 0; }));
    tw.Step(2);
    EXPECT_FALSE(bCalled);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"event A", "finished A cut", "callback A"}));
}

TEST_F(SliceFixture, CharacterPiecesSwitchOffCollidersOfTheOtherSide) {
    GameObject* body = tw.Create("body");
    // The body reaches from y = -1 to 1, so the head at 0.8 and the leg at -0.8 lie well to either
    // side of the cut at y = 0.
    body->AddComponent<TestRenderer>()->mesh = std::make_shared<Mesh>(SliceMeshes::Box({0.5f, 2, 0.5f}, 2));
    GameObject* head = tw.Create("head", &body->transform());
    head->transform().SetLocalPosition({0, 0.8f, 0});
    GameObject* leg = tw.Create("leg", &body->transform());
    leg->transform().SetLocalPosition({0, -0.8f, 0});
    auto* slicer = body->AddComponent<TestCharacterSlicer>();
    slicer->asynchronously = false;
    slicer->journal = journal;
    slicer->colliders = {head->AddComponent<TestCollider>(), leg->AddComponent<TestCollider>()};
    SliceResult seen;
    ASSERT_TRUE(slicer->Slice(Plane({0, 1, 0}, 0.0f), [&](SliceResult& r) { seen = r; }));
    ASSERT_TRUE(seen.sliced);
    auto collider = [](GameObject* piece, const char* part) {
        return piece->transform().Find(part)->gameObject().GetComponent<TestCollider>();
    };
    // Each piece is a copy with both parts, so the collider on the far side still exists and is
    // merely disabled.
    EXPECT_FALSE(collider(seen.resultNeg.get(), "head")->enabled());
    EXPECT_TRUE(collider(seen.resultNeg.get(), "leg")->enabled());
    EXPECT_TRUE(collider(seen.resultPos.get(), "head")->enabled());
    EXPECT_FALSE(collider(seen.resultPos.get(), "leg")->enabled());
}

TEST(SliceKnife, TracksItsMotionAndBladeInWorldSpace) {
    ::Test::TestWorld tw;
    auto* knife = tw.CreateWith<SliceKnife>("disc");
    knife->transform().SetPosition({1, 0, 0});
    // After two frames in one place the previous and current positions agree, which gives a zero
    // direction instead of the normalised zero vector.
    tw.Step(2);
    EXPECT_EQ(knife->MoveDirection(), Vector3(0)) << "standing still";
    knife->transform().SetPosition({1, 0, 3});
    tw.Step();
    EXPECT_EQ(knife->PreviousPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(knife->CurrentPosition(), Vector3(1, 0, 3));
    // The knife moved by (0, 0, 3) in one frame; the direction is that motion scaled to length 1.
    EXPECT_NEAR(glm::distance(knife->MoveDirection(), Vector3(0, 0, 1)), 0, 1e-6f);
    knife->transform().SetRotation(Math::Euler(0, 0, 90));
    // Length 2 on purpose, to show that BladeDirection normalises. No Step follows, so the blade
    // and the origin must follow the transform at once.
    knife->bladeDirection = {0, 2, 0};
    EXPECT_NEAR(glm::length(knife->BladeDirection()), 1, 1e-6f);
    // The origin lies one unit back from the knife's position, against the blade direction.
    EXPECT_NEAR(glm::distance(knife->Origin(), knife->transform().position() - knife->BladeDirection()), 0,
                1e-5f);
    EXPECT_EQ(knife->SliceID, 0);
}

// A worker that has just cut looks at its queue on a timer instead of being woken; a job queued
// then, or after it has gone to sleep, or a burst of more jobs than pollers, must each still run
// exactly once.
TEST(SliceThreadPoolTest, EveryJobRunsOnceWhetherItsWorkerPollsOrSleeps) {
    using namespace std::chrono_literals;
    struct Case {
        int workers;
        std::chrono::milliseconds linger;
    };
    for (Case c : {Case{1, 0ms}, Case{1, 30ms}, Case{2, 30ms}}) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, linger " << c.linger.count() << " ms");
        SliceThreadPool pool(c.workers, c.linger, 1ms);
        std::atomic<int> ran{0};
        auto waitFor = [&](int n) {
            // Only a bound against a lost job hanging the run, not a timing.
            for (int i = 0; i < 5000 && ran.load() < n; ++i)
                std::this_thread::sleep_for(1ms);
            // Returns the count itself, so a job that has run twice by then fails the comparison
            // just as a lost one does.
            return ran.load();
        };
        auto job = [&](MeshCutter&) { ran.fetch_add(1); };
        pool.Enqueue(job); // the workers start asleep
        EXPECT_EQ(waitFor(1), 1);
        pool.Enqueue(job); // right after a cut: the worker is still polling
        EXPECT_EQ(waitFor(2), 2);
        // Five jobs against at most two workers; with the two before them the count must reach 7.
        for (int i = 0; i < 5; ++i) // more jobs than pollers
            pool.Enqueue(job);
        EXPECT_EQ(waitFor(7), 7);
        std::this_thread::sleep_for(c.linger + 20ms); // gone to sleep again
        pool.Enqueue(job);
        EXPECT_EQ(waitFor(8), 8);
        // The queue is empty, so waking the workers must run nothing; the short sleep gives a
        // stray run time to show up in the count.
        pool.Kick();
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(ran.load(), 8);
    }
}
