// Buttons and toggles wired in scene files: authored calls reach their methods with the written
// argument (or the event's value), follow a clone, skip destroyed targets, and a call the file
// cannot make is refused at load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Engine::UI;

// Fires button and toggle events whose calls were written in scene JSON, then reads back what
// arrived. The fixture writes a small content tree into a temporary directory, points the content
// cache at it and loads scene S from there. Listener is the usual target: its methods append a
// line with their argument to one list, so comparing that list checks the arguments and the order
// together. The refusal test goes the other way: the load must return null, and the error text
// must name the place in the file.
class Listener : public Component {
    DR_COMPONENT(Listener)
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Take(int n) { calls.push_back("Take " + std::to_string(n)); }
    // std::to_string prints a float with six decimals, so 0.5 is logged as "Scale 0.500000" and
    // expected strings must be spelled that way.
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    void Switch(bool on) { calls.push_back(on ? "Switch on" : "Switch off"); }
    // A null object is logged as "null" rather than dereferenced, so a lost reference shows as a
    // wrong line in the list.
    void Point(GameObject* go) { calls.push_back("Point " + (go ? go->name() : std::string("null"))); }
};

// The refusal test spells out this whole list, in this order and with a type word for each
// parameter (const std::string& as string, GameObject* as object). Adding, renaming or reordering
// a method changes that expected message too.
REGISTER_COMPONENT(Listener) {
    fields.Method("Ping", &Listener::Ping)
        .Method("Take", &Listener::Take)
        .Method("Scale", &Listener::Scale)
        .Method("Say", &Listener::Say)
        .Method("Switch", &Listener::Switch)
        .Method("Point", &Listener::Point);
}

class AuthoredEvents : public ::testing::Test {
protected:
    AuthoredEvents() {
        cache().SetRoot(dir.path());
        Write("build.json", R"({"scenes": ["scenes/S.json"]})");
    }
    void Write(const std::string& path, const std::string& text) {
        auto full = std::filesystem::path(dir.path()) / path;
        std::filesystem::create_directories(full.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a load reads it.
        std::ofstream(full) << text;
    }
    ContentCache& cache() { return tw.world().GetSubsystem<ContentCache>(); }
    SceneManager& scenes() { return tw.world().GetSubsystem<SceneManager>(); }

    // A scene with a listener (id 1), a marker object (id 5) and a button and a toggle wired by
    // `click` and `change`.
    Scene* Load(const std::string& click, const std::string& change = "[]") {
        // Both parameters are pasted in as raw JSON, so each must be a complete array. Object
        // order matters: L, Marker, B and T get indices 0 to 3, and the refusal test expects the
        // Button at /objects/2/components/1.
        Write("scenes/S.json", R"({"objects": [
            {"id": 1, "name": "L", "components": [{"type": "Listener", "id": 2}]},
            {"id": 5, "name": "Marker"},
            {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Button", "fields": {"onClick": )" +
                                   click + R"(}}]},
            {"name": "T", "components": [{"type": "RectTransform"}, {"type": "Toggle", "fields": {"onValueChanged": )" +
                                   change + "}}]}]}");
        return scenes().LoadScene("S");
    }
    // Neither lookup is checked, so call this only once the load is known to have succeeded.
    Listener& L(Scene& s) { return *s.Find("L")->GetComponent<Listener>(); }

    TestWorld tw;
    TempDir dir;
};

TEST_F(AuthoredEvents, AButtonCallReachesItsMethodWithTheWrittenArgumentThenTheCodeListeners) {
    // Target 1 is the object and target 2 the Listener component on it; both ids lead to the same
    // Listener.
    Scene* s = Load(R"([
        {"target": 1, "component": "Listener", "method": "Ping"},
        {"target": 2, "component": "Listener", "method": "Take", "argument": 7},
        {"target": 1, "component": "Listener", "method": "Scale", "argument": 0.5},
        {"target": 1, "component": "Listener", "method": "Say", "argument": "hi"},
        {"target": 1, "component": "Listener", "method": "Point", "argument": 5},
        {"target": 5, "component": "GameObject", "method": "SetActive", "argument": false}])");
    ASSERT_NE(s, nullptr) << scenes().lastError().Message();
    auto* button = s->Find("B")->GetComponent<Button>();
    GameObject* marker = s->Find("Marker");
    // Added after the load and expected last in the list: the authored calls run before listeners
    // added in code.
    button->onClick.Add([&] { L(*s).calls.push_back("code"); });
    button->Click();
    // Argument 5 arrives as the object with that id, hence "Point Marker". SetActive leaves no
    // line because it goes to Marker itself, so its effect is checked through activeSelf.
    EXPECT_EQ(L(*s).calls, (std::vector<std::string>{"Ping", "Take 7", "Scale 0.500000", "Say hi",
                                                     "Point Marker", "code"}));
    EXPECT_FALSE(marker->activeSelf());
}

TEST_F(AuthoredEvents, AToggleCallWithoutAnArgumentGetsTheNewState) {
    Scene* s = Load("[]", R"([{"target": 1, "component": "Listener", "method": "Switch"},
                              {"target": 1, "component": "Listener", "method": "Switch", "argument": false}])");
    ASSERT_NE(s, nullptr) << scenes().lastError().Message();
    // One change event makes both calls: the first has no argument and receives the new state,
    // true; the second keeps its written false although the toggle went on.
    s->Find("T")->GetComponent<Toggle>()->SetIsOn(true);
    EXPECT_EQ(L(*s).calls, (std::vector<std::string>{"Switch on", "Switch off"}));
}

TEST_F(AuthoredEvents, ACloneCallsIntoItsOwnCopyAndADestroyedTargetIsSkipped) {
    // The button names its target by an id inside the prefab. After cloning, that reference must
    // lead to the clone's own L, not to the one it was copied from.
    Write("prefabs/Panel.json", R"({"id": 1, "name": "Panel", "children": [
        {"id": 2, "name": "L", "components": [{"type": "Listener"}]},
        {"name": "B", "components": [{"type": "RectTransform"},
            {"type": "Button", "fields": {"onClick": [{"target": 2, "component": "Listener", "method": "Ping"}]}}]}]})");
    Write("scenes/S.json", R"({"objects": [{"prefab": "prefabs/Panel", "name": "One"}]})");
    Scene* s = scenes().LoadScene("S");
    ASSERT_NE(s, nullptr) << scenes().lastError().Message();
    GameObject* one = s->Find("One");
    GameObject* two = tw.world().Instantiate(*one);
    auto listener = [](GameObject* root) {
        return root->transform().Find("L")->gameObject().GetComponent<Listener>();
    };
    auto button = [](GameObject* root) {
        return root->transform().Find("B")->gameObject().GetComponent<Button>();
    };

    button(two)->Click();
    EXPECT_TRUE(listener(one)->calls.empty());
    EXPECT_EQ(listener(two)->calls.size(), 1u);

    tw.world().Destroy(&listener(one)->gameObject());
    button(one)->Click(); // destroyed this frame: nothing happens
    tw.Step(1);
    button(one)->Click(); // gone: still nothing, and no crash
    // One's listener is gone by now, so the clone's list is read instead: it still holds the
    // single earlier Ping, which shows that One's clicks were not redirected to the clone.
    EXPECT_EQ(listener(two)->calls.size(), 1u);
}

TEST_F(AuthoredEvents, ACallTheFileCannotMakeIsRefusedAtLoad) {
    // Each pair is the onClick array and a fragment the error must contain. Only the first
    // fragment gives the full path; the others start at /onClick, so they do not depend on where
    // the button sits.
    const std::pair<std::string, std::string> cases[] = {
        {R"([{"target": 1, "component": "Listener", "method": "Pong"}])",
         "/objects/2/components/1/fields/onClick/0/method: expected a method Listener offers to scene files "
         "(one "
         "of Ping, Take(int), Scale(float), Say(string), Switch(bool), Point(object)), got unknown method "
         "\"Pong\""},
        {R"([{"target": 99, "component": "Listener", "method": "Ping"}])",
         "/onClick/0/target: expected the id of an object or component in this file, got 99"},
        {R"([{"target": 5, "component": "Listener", "method": "Ping"}])",
         "/onClick/0/component: expected a component the object \"Marker\" has, got \"Listener\""},
        {R"([{"target": 1, "component": "Lisener", "method": "Ping"}])",
         "/onClick/0/component: expected a registered component type"},
        {R"([{"target": 1, "component": "Listener", "method": "Take"}])",
         "/onClick/0: expected an \"argument\" (int) for Listener.Take"},
        {R"([{"target": 1, "component": "Listener", "method": "Take", "argument": "seven"}])",
         "/onClick/0/argument: expected an integer"},
        {R"([{"target": 1, "component": "Listener", "method": "Ping", "argument": 1}])",
         "/onClick/0/argument: expected no argument (Listener.Ping takes none)"},
    };
    for (auto& [click, expected] : cases) {
        SCOPED_TRACE(click);
        EXPECT_EQ(Load(click), nullptr);
        std::string message = scenes().lastError().Message();
        EXPECT_NE(message.find("scenes/S.json: "), std::string::npos) << message;
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
}

} // namespace
