/*
 * Checks how a container finds objects for a consumer: from its own bindings, its parent
 * container, the scenes it was given, or the consumer's place in the hierarchy. Most tests bind on
 * the fixture's global container or a child of it, then resolve and compare pointers, so the
 * result must be the very same object. Consumers receive their dependencies through Inject, which
 * has to run before Awake. A child container holds a pointer to its parent and is therefore scoped
 * to end first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "support/TestWorld.h"

namespace {

using Engine::Container;
using Engine::Injector;
using Engine::Log;
using Engine::LogLevel;

struct Settings {
    int value = 0;
};

class Service : public Engine::Component {
    DR_COMPONENT(Service)
public:
    int id = 0;
};

class Part : public Engine::Component {
    DR_COMPONENT(Part)
};

// Records what it received and whether its neighbours were already injected when it woke.
class Consumer : public Engine::Component {
    DR_COMPONENT(Consumer)
public:
    Settings* settings = nullptr;
    Service* service = nullptr;
    Engine::SignalBus* bus = nullptr;
    Consumer* peer = nullptr;
    bool injected = false;
    bool peerInjectedAtAwake = false;
    bool injectedBeforeAwake = false;
    // Settings and the bus are required by the test that uses this class, but no Service is bound
    // there; TryResolve leaves the pointer null without logging an error.
    void Inject(Injector& in) override {
        settings = in.Resolve<Settings>();
        service = in.TryResolve<Service>();
        bus = in.Bus();
        injected = true;
    }
    void Awake() override {
        injectedBeforeAwake = injected;
        // With two consumers pointing at each other, whichever wakes first finds its peer injected
        // only if injection of both came before the first Awake.
        peerInjectedAtAwake = peer && peer->injected;
    }
};

class ContainerTest : public ::testing::Test {
protected:
    ::Test::TestWorld tw;
    // Declared after the world, so it is destroyed before it, while the scenes it refers to still
    // exist.
    Container global{nullptr, "global"};
};

TEST_F(ContainerTest, ChildSendsMissesToItsParentAndItsBusForwards) {
    Settings globalSettings{1}, levelSettings{2};
    global.InstallSignalBus();
    global.Bind<Settings>().FromInstance(&globalSettings).AsSingle();
    {
        Container level(&global, "level");
        EXPECT_EQ(level.Resolve<Settings>(), &globalSettings);
        level.InstallSignalBus();
        EXPECT_NE(level.Bus(), global.Bus());
        EXPECT_EQ(level.Bus()->parent(), global.Bus());
    }
    Container other(&global, "other");
    // A binding of its own wins over the parent's, which still points at globalSettings.
    other.Bind<Settings>().FromInstance(&levelSettings);
    EXPECT_EQ(other.Resolve<Settings>(), &levelSettings);
    EXPECT_EQ(other.Bus(), global.Bus()) << "no bus of its own: the parent's";
}

TEST_F(ContainerTest, SceneObjectsAreAllInjectedBeforeAnyWakes) {
    Settings settings{5};
    global.InstallSignalBus();
    global.Bind<Settings>().FromInstance(&settings).AsSingle();
    global.Attach(tw.scene());

    // Awake reads peer, and the peers can be linked only once both objects exist. The batch holds
    // activation back until then.
    tw.world().BeginActivationBatch();
    auto* a = tw.CreateWith<Consumer>("a");
    auto* b = tw.CreateWith<Consumer>("b");
    a->peer = b;
    b->peer = a;
    tw.world().EndActivationBatch();

    for (Consumer* c : {a, b}) {
        EXPECT_TRUE(c->injectedBeforeAwake);
        EXPECT_TRUE(c->peerInjectedAtAwake);
        EXPECT_EQ(c->settings, &settings);
        EXPECT_EQ(c->bus, global.Bus());
    }
}

TEST_F(ContainerTest, InHierarchyFindsInactiveObjectsAndLooksAgainOnceTheSingleIsDestroyed) {
    global.Bind<Service>().FromComponentInHierarchy().AsSingle();
    global.AddScene(tw.scene());
    auto* holder = tw.Create("holder");
    auto* first = holder->AddComponent<Service>();
    // Switched off before the first Resolve, so the search itself has to look at inactive objects;
    // no earlier result can stand in for it.
    holder->SetActive(false);
    EXPECT_EQ(global.Resolve<Service>(), first);

    // Destroyed at once rather than at the end of a frame, so the remembered single is already
    // gone at the next Resolve. Returning it again would hand out a dead pointer.
    tw.world().DestroyImmediate(holder);
    auto* second = tw.CreateWith<Service>("replacement");
    EXPECT_EQ(global.Resolve<Service>(), second);
}

TEST_F(ContainerTest, RelativeBindingsResolveAgainstTheConsumer) {
    // root(Service 1) > mid(Service 2, consumer, Part) > leaf(Service 3, Part) ; leaf2 inactive(Part)
    auto* root = tw.Create("root");
    root->AddComponent<Service>()->id = 1;
    auto* mid = tw.Create("mid", &root->transform());
    mid->AddComponent<Service>()->id = 2;
    // The consumer's own object carries Service 2, so all three lookups must stop there: searching
    // children does not go on to the leaf's 3, nor searching parents to the root's 1.
    auto* consumer = mid->AddComponent<Part>();
    auto* leaf = tw.Create("leaf", &mid->transform());
    leaf->AddComponent<Service>()->id = 3;
    auto* leafPart = leaf->AddComponent<Part>();
    auto* hidden = tw.Create("hidden", &mid->transform());
    auto* hiddenPart = hidden->AddComponent<Part>();
    hidden->SetActive(false);

    struct Case {
        const char* source;
        void (*bind)(Container&);
        int expectedId;
    };
    const Case cases[] = {
        {"sibling", [](Container& c) { c.Bind<Service>().FromComponentSibling().AsTransient(); }, 2},
        {"in children", [](Container& c) { c.Bind<Service>().FromComponentInChildren().AsTransient(); }, 2},
        {"in parents", [](Container& c) { c.Bind<Service>().FromComponentInParents().AsTransient(); }, 2},
    };
    for (const auto& c : cases) {
        // A new child for each case, so that the three bindings of Service never meet in one
        // container.
        Container level(&global, c.source);
        c.bind(level);
        Service* s = level.Resolve<Service>(consumer);
        ASSERT_NE(s, nullptr) << c.source;
        EXPECT_EQ(s->id, c.expectedId) << c.source;
    }

    // Parents from an object without one of its own climbs; children skips inactive unless asked.
    Container level(&global, "level");
    level.Bind<Service>().FromComponentInParents().AsTransient();
    // The hidden object has no Service, so the search climbs one level to mid and stops at 2
    // before reaching root.
    EXPECT_EQ(level.Resolve<Service>(hiddenPart)->id, 2);
    level.BindList<Part>().FromComponentsInChildren(true);
    EXPECT_EQ(level.ResolveAll<Part>(consumer), (std::vector<Part*>{leafPart, hiddenPart}))
        << "itself excluded";
    Container active(&global, "active only");
    active.BindList<Part>().FromComponentsInChildren(false);
    EXPECT_EQ(active.ResolveAll<Part>(consumer), (std::vector<Part*>{leafPart}));
}

TEST_F(ContainerTest, MissingBindingsAreLoggedWithTypeAndConsumer) {
    global.Bind<Service>().FromComponentInHierarchy().AsSingle();
    global.AddScene(tw.scene());
    auto* asker = tw.CreateWith<Part>("asker");
    // Drops whatever was logged while the objects were set up, so the checks below can match only
    // messages from these lookups.
    Log::ClearEntries();
    EXPECT_EQ(global.Resolve<Settings>(asker), nullptr);
    EXPECT_TRUE(Log::Contains("Settings", LogLevel::Error));
    EXPECT_TRUE(Log::Contains("asker", LogLevel::Error));
    // Bound but not found is a different failure from not bound at all, and has its own message.
    EXPECT_EQ(global.Resolve<Service>(asker), nullptr);
    EXPECT_TRUE(Log::Contains("Service is bound in hierarchy but none was found", LogLevel::Error));
    Log::ClearEntries();
    EXPECT_EQ(global.TryResolve<Settings>(asker), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(ContainerTest, BuildInjectsQueuedObjectsThenInitialisesAndTeardownDisposes) {
    std::vector<std::string> trace;
    struct Plain {
        // The trace and this object live outside the block below because the container still uses
        // the trace while it is being destroyed: Dispose writes "dispose" at the closing brace.
        std::vector<std::string>* trace;
        Engine::SignalBus* bus = nullptr;
        void Inject(Injector& in) {
            bus = in.Bus();
            trace->push_back("inject");
        }
    } plain{&trace};
    struct Rate : Engine::IInitializable, Engine::IDisposable {
        std::vector<std::string>* trace = nullptr;
        void Initialize() override { trace->push_back("initialize"); }
        void Dispose() override { trace->push_back("dispose"); }
    };
    {
        Container c(nullptr, "run");
        c.InstallSignalBus();
        // BindNew hands back the new object before Build, which leaves time to set the pointer
        // that Initialize writes through.
        c.BindNew<Rate>()->trace = &trace;
        c.QueueForInject(&plain);
        c.Build();
        EXPECT_EQ(plain.bus, c.Bus());
        // Building again must repeat nothing: the trace below holds a single "inject" and a single
        // "initialize".
        c.Build();
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"inject", "initialize", "dispose"}));
}

} // namespace

namespace {

// A container that outlives its scenes (the global one) keeps only the live ones in its list, and
// a scene that unloaded is never searched, pruned or not.
TEST_F(ContainerTest, UnloadedScenesArePrunedAndNeverSearched) {
    global.Bind<Service>().FromComponentInHierarchy().AsSingle();
    std::vector<Engine::Scene*> made;
    for (int i = 0; i < 3; ++i) {
        Engine::Scene& s = tw.world().CreateScene("extra" + std::to_string(i), -1);
        global.AddScene(s);
        made.push_back(&s);
    }
    global.AddScene(*made[0]); // once only
    EXPECT_EQ(global.sceneCount(), 3u);
    // The only Service sits in the scene that is unloaded next, so a null result shows that this
    // scene was passed over.
    made[2]->CreateGameObject("svc")->AddComponent<Service>()->id = 2;
    tw.world().UnloadScene(*made[2]);
    EXPECT_EQ(global.TryResolve<Service>(), nullptr) << "the unloaded scene's objects are gone from reach";
    tw.world().UnloadScene(*made[0]);
    // Scenes 0 and 2 are gone and scene 1 remains. The lookup above skipped the dead scene without
    // taking it off the list, so both are still there to be counted.
    EXPECT_EQ(global.PruneScenes(), 2u);
    EXPECT_EQ(global.sceneCount(), 1u);
    EXPECT_EQ(global.PruneScenes(), 0u);
}

} // namespace
