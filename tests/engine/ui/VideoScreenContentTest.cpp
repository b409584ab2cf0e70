// The video screen's authored fields as a scene file gives them, and the error a bad value gets.
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/VideoScreen.h"
#include "support/TestWorld.h"

namespace {

// The pointer is compared only when ok is false, so the passing rows leave it empty.
struct FieldsCase {
    const char* json;
    bool ok;
    const char* pointer; // of the error, when not ok
};

class VideoScreenFields : public ::testing::TestWithParam<FieldsCase> {};

// Only id 3 is in the test's id table, so player 99 cannot be resolved and fails at /player. A key
// the component does not have, such as colour, is an error too, and an empty object is valid.
INSTANTIATE_TEST_SUITE_P(Content, VideoScreenFields,
                         ::testing::Values(FieldsCase{R"({"player": 3, "barColor": "#102030"})", true, ""},
                                           FieldsCase{R"({})", true, ""},
                                           FieldsCase{R"({"barColor": "dark"})", false, "/barColor"},
                                           FieldsCase{R"({"player": 99})", false, "/player"},
                                           FieldsCase{R"({"colour": [0, 0, 0]})", false, "/colour"}));

TEST_P(VideoScreenFields, ReadFromAScene) {
    const FieldsCase& c = GetParam();
    ::Test::TestWorld tw;
    Engine::GameObject* go = tw.Create("Splash");
    auto* player = go->AddComponent<Engine::VideoPlayer>();
    auto* screen = go->AddComponent<Engine::UI::VideoScreen>();
    const Engine::ComponentType* type = Engine::ComponentRegistry::Find("VideoScreen");
    ASSERT_NE(type, nullptr);
    // The table is keyed by text while the scene gives the number 3, so this also covers the match
    // between the two.
    Engine::IdTable ids{{"3", player}};
    Engine::ReadContext ctx("scenes/Boot.json", nullptr, &ids);
    bool ok = type->ReadFields(*screen, Engine::Json::parse(c.json), ctx);
    EXPECT_EQ(ok, c.ok) << ctx.error().Message();
    if (!c.ok) {
        EXPECT_EQ(ctx.error().pointer, c.pointer) << ctx.error().Message();
        EXPECT_NE(ctx.error().Message().find("scenes/Boot.json"), std::string::npos);
    } else if (std::string(c.json).find("player") != std::string::npos) {
        // Only the first row gets here, as {} names no player. Green is the middle byte of
        // #102030: 0x20 is 32, and 32 / 255 is about 0.125.
        EXPECT_EQ(screen->player.get(), player);
        EXPECT_NEAR(screen->barColor.g, 0x20 / 255.0f, 1e-3f);
    }
}

} // namespace
