/*
 * Drives scene loading and unloading through the scene manager and checks the outcome in two
 * places: the set of loaded scenes and a list of event strings such as "awake:1-a" and
 * "destroy:1-a". The fixture writes a four-scene build before each test, so a test starts with the
 * files in place and none of those scenes loaded. Loads asked for from the test body are checked
 * right after the call, while asynchronous ones, unloads and a load asked for from inside an
 * Update need a tw.Step() before their effect shows.
 */
#include <algorithm>

#include "ContentFixture.h"

namespace ContentTest {
namespace {

// Shares one small build among the tests, with object names that tell which scene an object or
// event came from.
class SceneLoading : public ContentFixture {
protected:
    SceneLoading() {
        // The position in this list is the build index: Boot 0, "1" 1, "2" 2, Main 3. The tests
        // rely on the numbered scenes having a name equal to their index, so a new entry belongs
        // at the end.
        WriteBuild({"Boot", "1", "2", "Main"});
        for (const char* s : {"Boot", "1", "2", "Main"})
            WriteScene(s, {std::string(s) + "-a", std::string(s) + "-b"});
        // Tests that expect zero errors count from here, so entries logged while the files were
        // written do not disturb them.
        Log::ClearEntries();
    }
    // Matches the whole string, so a result of 1 means the event happened once, not just at some
    // time. Events() is called twice and must give the same list both times, since the iterators
    // are used as one range.
    size_t Count(const std::string& event) const {
        return std::count(Events().begin(), Events().end(), event);
    }
};

TEST_F(SceneLoading, LoadsByIndexOrNameAndASingleLoadReplacesTheLoadedScenes) {
    struct Case {
        int index;
        const char* name; // by name when set
        const char* expected;
    };
    // Where a name is set the index is not read, and -1 just fills the place. No scene appears
    // twice: events pile up over the loop, and a repeat would make the awake count 2.
    const Case cases[] = {{0, nullptr, "Boot"}, {-1, "2", "2"}, {1, nullptr, "1"}, {-1, "Main", "Main"}};
    std::string previous;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Scene* s = c.name ? scenes().LoadScene(c.name) : scenes().LoadScene(c.index);
        ASSERT_NE(s, nullptr) << scenes().lastError().Message();
        EXPECT_EQ(s->name(), c.expected);
        EXPECT_EQ(s->buildIndex(), scenes().buildList()->IndexOf(c.expected));
        EXPECT_EQ(&scenes().GetActiveScene(), s);
        ASSERT_EQ(scenes().LoadedScenes().size(), 1u);
        EXPECT_TRUE(Has(std::string(c.expected) + "-a"));
        EXPECT_EQ(Count("awake:" + std::string(c.expected) + "-b"), 1u);
        // Empty on the first pass, when no scene of this list has been replaced yet.
        if (!previous.empty()) {
            EXPECT_FALSE(Has(previous + "-a"));
            EXPECT_EQ(Count("destroy:" + previous + "-a"), 1u);
        }
        previous = c.expected;
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// Scene files outside the build list (test scenes) load by path, with no build index; a path that
// leaves the content folder or names no file is refused like any other bad load.
TEST_F(SceneLoading, ASceneFileOutsideTheBuildLoadsByItsPath) {
    // The last part of the path becomes the scene's name, so "test/arena" loads as "arena".
    WriteScene("test/arena", {"arena-a"});
    Scene* s = scenes().LoadSceneFile("scenes/test/arena.json");
    ASSERT_NE(s, nullptr) << scenes().lastError().Message();
    EXPECT_EQ(s->name(), "arena");
    EXPECT_EQ(s->buildIndex(), -1);
    EXPECT_TRUE(Has("arena-a"));
    EXPECT_EQ(Count("awake:arena-a"), 1u);
    for (const char* bad : {"scenes/test/missing.json", "../outside.json"}) {
        EXPECT_EQ(scenes().LoadSceneFile(bad), nullptr) << bad;
        EXPECT_TRUE(Has("arena-a")) << "a refused load leaves the loaded scene alone";
    }
}

TEST_F(SceneLoading, AdditiveLoadsKeepTheActiveSceneUntilASingleLoadReplacesAll) {
    std::vector<std::string> loaded;
    // Records the mode with the name, so the one list at the end checks both the order of the
    // loads and how each was announced.
    scenes().sceneLoaded += [&](Scene& s, LoadSceneMode m) {
        loaded.push_back(s.name() + (m == LoadSceneMode::Single ? ":single" : ":additive"));
    };
    Scene* main = scenes().LoadScene("Main");
    Scene* one = scenes().LoadScene("1", LoadSceneMode::Additive);
    ASSERT_TRUE(main && one);
    EXPECT_EQ(&scenes().GetActiveScene(), main);
    EXPECT_EQ(scenes().LoadedScenes().size(), 2u);
    EXPECT_TRUE(Has("Main-a") && Has("1-a"));
    EXPECT_EQ(scenes().GetSceneByBuildIndex(1), one);

    // Objects made while a scene is active land in it; switching the active scene moves that.
    EXPECT_TRUE(scenes().SetActiveScene(*one));
    EXPECT_EQ(world().CreateGameObject("spawned")->scene(), one);

    // Replaces both scenes although "1" is the active one, so main and one must not be read after
    // this call.
    ASSERT_NE(scenes().LoadScene(2), nullptr);
    EXPECT_EQ(scenes().LoadedScenes().size(), 1u);
    EXPECT_FALSE(Has("Main-a") || Has("1-a") || Has("spawned"));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Main:single", "1:additive", "2:single"}));
}

TEST_F(SceneLoading, DontDestroyOnLoadObjectsSurviveASingleLoad) {
    ASSERT_NE(scenes().LoadScene("1"), nullptr);
    GameObject* keeper = scenes().GetActiveScene().Find("1-a");
    ASSERT_NE(keeper, nullptr);
    // The child shows that the whole tree is kept, not just the object handed to
    // DontDestroyOnLoad.
    world().CreateGameObject("child", &keeper->transform());
    world().DontDestroyOnLoad(*keeper);
    // The handle would read null if the load destroyed the object; the raw pointer could not tell.
    Ref<GameObject> kept(keeper);

    ASSERT_NE(scenes().LoadScene("2"), nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->scene(), &world().DontDestroyOnLoadScene());
    EXPECT_NE(kept->transform().Find("child"), nullptr);
    EXPECT_EQ(Count("destroy:1-a"), 0u);
    // The counterpart to the keeper: "1-b" was not marked, and its destroy event proves that the
    // old scene did go.
    EXPECT_EQ(Count("destroy:1-b"), 1u);
    EXPECT_FALSE(Has("1-b"));
    EXPECT_EQ(scenes().LoadedScenes().size(), 1u) << "the DontDestroyOnLoad scene is not a loaded scene";
}

TEST_F(SceneLoading, HeldActivationWaitsAtNinetyPercentUntilReleased) {
    // Six objects at one node per frame stretch the build over several frames, which the progress
    // samples below depend on.
    WriteScene("2", {"x1", "x2", "x3", "x4", "x5", "x6"});
    ASSERT_NE(scenes().LoadScene("1"), nullptr);
    scenes().asyncNodesPerFrame = 1;
    auto op = scenes().LoadSceneAsync(2);
    // Has to be set before the first step, or the load could activate by itself as soon as it is
    // built.
    op->allowSceneActivation = false;
    int completed = 0;
    op->completed += [&](AsyncOperation& o) {
        ++completed;
        EXPECT_TRUE(o.isDone());
    };

    // The first sample is taken before any frame, so seen[i] is the progress after i frames:
    // seen[2] is read two frames in, and the last one after twenty.
    std::vector<float> seen{op->progress()};
    for (int i = 0; i < 20; ++i) {
        tw.Step();
        seen.push_back(op->progress());
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress never moves down";
    EXPECT_LT(seen[2], 0.9f) << "building is spread over frames";
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->scene(), nullptr);
    EXPECT_EQ(Count("awake:x1"), 0u) << "nothing wakes while held";
    EXPECT_EQ(scenes().GetActiveScene().name(), "1");
    EXPECT_TRUE(Has("1-a"));

    op->allowSceneActivation = true;
    // Everything is built by now, so a single frame is enough to activate the scene, finish the
    // operation and remove the old one.
    tw.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(completed, 1);
    ASSERT_NE(op->scene(), nullptr);
    EXPECT_EQ(&scenes().GetActiveScene(), op->scene());
    EXPECT_EQ(Count("awake:x6"), 1u);
    EXPECT_FALSE(Has("1-a"));
}

TEST_F(SceneLoading, AnAdditiveLoadsCompletionCanMakeItTheActiveScene) {
    ASSERT_NE(scenes().LoadScene("Main"), nullptr);
    auto op = scenes().LoadSceneAsync(1, LoadSceneMode::Additive);
    // The result of the lookup is dereferenced unchecked, so the new scene must already be
    // registered under its build index when completion is announced.
    op->completed += [&](AsyncOperation&) { scenes().SetActiveScene(*scenes().GetSceneByBuildIndex(1)); };
    ASSERT_TRUE(tw.StepUntil([&] { return op->isDone(); }, 20));
    EXPECT_EQ(scenes().GetActiveScene().name(), "1");
    EXPECT_EQ(scenes().LoadedScenes().size(), 2u);
    EXPECT_EQ(Count("destroy:Main-a"), 0u);
}

TEST_F(SceneLoading, EveryObjectIsInjectedBeforeAnyWakes) {
    WriteScene("2", {"p", "q", "r"});
    size_t objectsAtCreation = 0;
    // Runs when the scene's objects exist but have not woken, which makes it the place to set an
    // injector. The count is taken here to prove the first half of that, the event order below the
    // second.
    scenes().onSceneCreated += [&](Scene& s) {
        objectsAtCreation = s.objectCount();
        s.SetInjector([](Component& c) {
            if (auto* l = dynamic_cast<Lifecycle*>(&c)) Events().push_back("inject:" + l->label);
        });
    };
    ASSERT_NE(scenes().LoadScene(2), nullptr);
    EXPECT_GE(objectsAtCreation, 3u);
    // Comparing the full list rules out pairs such as inject:p, awake:p: the last object is
    // injected before the first one wakes.
    EXPECT_EQ(Events(), (std::vector<std::string>{"inject:p", "inject:q", "inject:r", "awake:p", "awake:q",
                                                  "awake:r"}));
}

// Loads the build index it is told to from its Update, the way level code does.
class LoaderProbe : public Component {
    DR_COMPONENT(LoaderProbe)
public:
    int buildIndex = 2;
    // Must be set before the first Update, which writes through it without a check.
    bool* stillActiveAfterCall = nullptr;
    void Update() override {
        // The flag is raised before the load, so further updates ask for nothing more.
        if (_done) return;
        _done = true;
        // The call returns with this component still alive, which the next line depends on when it
        // reads its own object and scene.
        world().GetSubsystem<SceneManager>().LoadScene(buildIndex);
        *stillActiveAfterCall = gameObject().scene() == &world().ActiveScene() && !IsDestroying();
    }

private:
    bool _done = false;
};

TEST_F(SceneLoading, ALoadAtOnceFromInsideAFrameTakesOverAtTheFramesEnd) {
    ASSERT_NE(scenes().LoadScene("1"), nullptr);
    auto* probe = scenes().GetActiveScene().Find("1-a")->AddComponent<LoaderProbe>();
    bool stillActive = false;
    probe->stillActiveAfterCall = &stillActive;
    Ref<LoaderProbe> ref(probe);
    tw.Step();
    EXPECT_TRUE(stillActive) << "the caller's scene stays for the rest of the frame";
    EXPECT_FALSE(ref);
    EXPECT_EQ(scenes().GetActiveScene().name(), "2");
}

TEST_F(SceneLoading, UnloadingLeavesAnotherLoadedSceneActiveAndKeepsTheLast) {
    std::vector<std::string> unloaded;
    scenes().sceneUnloaded +=
        [&](const std::string& name, int index) { unloaded.push_back(name + "#" + std::to_string(index)); };
    Scene* one = scenes().LoadScene("1");
    Scene* two = scenes().LoadScene("2", LoadSceneMode::Additive);
    ASSERT_TRUE(one && two);
    // The 1 is a build index. The unload takes effect in the next frame, after which the pointer
    // one must not be used.
    auto op = scenes().UnloadSceneAsync(1);
    EXPECT_FALSE(op->isDone());
    tw.Step();
    EXPECT_TRUE(op->isDone() && !op->failed());
    EXPECT_EQ(&scenes().GetActiveScene(), two);
    EXPECT_EQ(Count("destroy:1-a"), 1u);
    // The first entry is the scene the world started with, which has no build index and was
    // replaced by the load of "1". The second comes from the unload.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Untitled#-1", "1#1"}));

    // Scene "2" is now the last one loaded, so the request ends as a failed operation and its
    // objects stay.
    auto last = scenes().UnloadSceneAsync(*two);
    tw.Step();
    EXPECT_TRUE(last->failed());
    EXPECT_TRUE(Has("2-a"));
}

} // namespace
} // namespace ContentTest
