// The sample screen as its content file makes it: the buttons' behaviour beyond counting, and a
// refused copy of the file (written into a temporary content folder) leaving an empty record that
// names the file, the JSON pointer and what was expected, with nothing built.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/content/ContentCache.h"
#include "engine/content/JsonRead.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/SampleScreen.h"
#include "engine/ui/Shine.h"
#include "engine/ui/Text.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// A file that cannot be opened yields an empty string, which the test rejects before it breaks
// anything.
std::string ShippedSample() {
    std::ifstream in(ContentCache::DefaultRoot() / "ui/Sample.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct BrokenCase {
    const char* name;
    std::function<std::string(std::string)> breakIt; // shipped text in, file text out ("" : no file)
    // The truncated and missing files have no place inside the document to point at, so those rows
    // look for the file name here.
    const char* pointer;                             // expected in the message
    // A fragment is enough, since the test searches for it within the whole message.
    const char* expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of BrokenCase;
// otherwise a failure prints the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

// The result is still well-formed JSON, so a refusal comes from the edited value and not from the
// parser. The pointers used with it are positional: reordering children or components in the
// sample file means updating them here.
std::string Edit(const std::string& text, const std::function<void(Json&)>& edit) {
    Json doc = Json::parse(text);
    edit(doc);
    return doc.dump();
}

const BrokenCase kBroken[] = {
    {"Truncated", [](std::string t) { return t.substr(0, t.size() / 2); }, "ui/Sample.json", "JSON"},
    {"Missing", [](std::string) { return std::string(); }, "ui/Sample.json", "Sample"},
    {"UnnamedAlignment",
     [](std::string t) {
         return Edit(t, [](Json& d) {
             d["/children/1/children/1/components/1/fields/alignment"_json_pointer] = "Centre";
         });
     },
     "/children/1/children/1/components/1/fields/alignment", "expected one of UpperLeft"},
    {"UnknownButtonMethod",
     [](std::string t) {
         return Edit(t, [](Json& d) {
             d["/children/1/children/4/components/2/fields/onClick/0/method"_json_pointer] = "Tap";
         });
     },
     "/children/1/children/4/components/2/fields/onClick/0/method", "expected a method Counter offers"},
    {"MissingSprite",
     [](std::string t) {
         return Edit(t, [](Json& d) {
             d["/children/0/components/1/fields/sprite"_json_pointer] = "ui/sample/No.png";
         });
     },
     "/children/0/components/1/fields/sprite", "expected an existing content file"},
    {"RenamedButton",
     [](std::string t) {
         // Every value in the document stays valid; the refusal comes only when the piece is
         // looked up by its path, hence no pointer to a single field.
         return Edit(t, [](Json& d) { d["/children/1/children/4/name"_json_pointer] = "Start"; });
     },
     "(document)", "expected the piece \"Panel/Play\""},
};

class BrokenSample : public ::testing::TestWithParam<BrokenCase> {};

// These names are already plain letters, so they need no replacing of characters to suit gtest.
INSTANTIATE_TEST_SUITE_P(Content, BrokenSample, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(BrokenSample, GivesAnEmptyRecordNamingTheFileThePointerAndTheExpectation) {
    const BrokenCase& c = GetParam();
    std::string shipped = ShippedSample();
    ASSERT_FALSE(shipped.empty());
    // Declared before the world, so the folder outlives the world that reads from it.
    TempDir dir;
    std::string text = c.breakIt(shipped);
    // The copy below creates only the last folder of its target, so the parent has to exist first.
    // It copies the files directly in the sprite folder and does not descend into subfolders.
    std::filesystem::create_directories(dir.File("ui"));
    std::filesystem::copy(ContentCache::DefaultRoot() / "ui/sample", dir.File("ui/sample"));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // world reads it. Empty text writes no file at all, which is the missing case.
    if (!text.empty()) std::ofstream(dir.File("ui/Sample.json")) << text;
    TestWorld tw;
    // Must come before the build, which would otherwise read the intact sample.
    tw.world().GetSubsystem<ContentCache>().SetRoot(dir.path());
    // Counted before the build, so the last check compares against what the world holds by itself.
    size_t roots = tw.scene().GetRootGameObjects().size();

    SampleScreen& s = BuildSampleScreen(tw.world());
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.counter, nullptr);
    EXPECT_EQ(s.progress, nullptr);
    EXPECT_NE(s.error.find("ui/Sample.json"), std::string::npos) << s.error;
    EXPECT_NE(s.error.find(c.pointer), std::string::npos) << s.error;
    EXPECT_NE(s.error.find(c.expected), std::string::npos) << s.error;
    EXPECT_TRUE(Log::Contains("ui/Sample.json")) << "the refusal is logged";
    // A step passes before the recount, giving any destruction put off to the frame's end the
    // chance to happen.
    tw.Step();
    EXPECT_EQ(tw.scene().GetRootGameObjects().size(), roots) << "nothing is left in the world";
}

TEST(SampleScreen, BoostTogglesItsPulseAndShineAndResetClearsTheCountAndProgress) {
    Screen::SetSize(1080, 1920);
    TestWorld tw;
    SampleScreen& s = BuildSampleScreen(tw.world());
    ASSERT_TRUE(s.ok()) << s.error;
    auto* shine = s.boost->gameObject().GetComponent<Shine>();
    ASSERT_NE(shine, nullptr);
    tw.Step();
    EXPECT_FALSE(shine->isPlaying()) << "the shine waits for BOOST";
    // Two counted taps give RESET something to clear.
    for (int i = 0; i < 2; ++i) {
        tw.Tap({540, 600}); // PLAY
        tw.Step(3);
    }
    ASSERT_EQ(s.taps(), 2);

    tw.Tap({540, 420}); // BOOST
    tw.Step(3);
    EXPECT_TRUE(s.boost->idleAnimation);
    EXPECT_TRUE(shine->isPlaying());
    // The same button again: the second tap must undo the first, not restart the effects.
    tw.Tap({540, 420});
    tw.Step(3);
    EXPECT_FALSE(s.boost->idleAnimation);
    EXPECT_FALSE(shine->isPlaying());
    EXPECT_EQ(s.taps(), 2) << "BOOST does not count";

    tw.Tap({540, 240}); // RESET
    tw.Step(3);
    EXPECT_EQ(s.taps(), 0);
    EXPECT_EQ(s.counter->text, "Taps: 0");
    // The target is checked, not the shown value, so the bar need not have finished moving.
    EXPECT_FLOAT_EQ(s.progress->targetValue(), 0.0f);
    EXPECT_FLOAT_EQ(s.timer->fillAmount, 0.75f) << "RESET sets the ring back where the file starts it";
}

// Each build is its own instance of the prefab, its calls pointed at its own pieces.
TEST(SampleScreen, TwoScreensCountTheirOwnTaps) {
    TestWorld tw;
    SampleScreen& a = BuildSampleScreen(tw.world());
    SampleScreen& b = BuildSampleScreen(tw.world());
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_NE(a.play, b.play);
    // Invoked directly because both screens lie in the same place, where a tap would reach only
    // the topmost. The counts 2 and 1 differ on purpose: calls wired to one shared counter would
    // give 3, and swapped ones would give 1 and 2.
    a.play->onClick.Invoke();
    a.play->onClick.Invoke();
    b.play->onClick.Invoke();
    EXPECT_EQ(a.taps(), 2);
    EXPECT_EQ(b.taps(), 1);
    EXPECT_EQ(a.counter->text, "Taps: 2");
    EXPECT_EQ(b.counter->text, "Taps: 1");
}

} // namespace
