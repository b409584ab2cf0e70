/*
 * Sets up the game root, level scenes and build lists that the flow tests run on, all inside one
 * test world. The constructor points player data at a temporary folder, and the analytics lines
 * are read back from that same folder. Build has to come before MakeLevel, Count or storage(),
 * since those go through the root pointer it sets.
 */
#include "FlowFixture.h"

#include <fstream>

#include "engine/content/ContentCache.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"

namespace FlowTest {

Korvel::GameRootOptions Options(LoadType type, bool enableOrrin) {
    Korvel::GameRootOptions o;
    Korvel::GameSettings game;
    game.moduleSettings.enableOrrin = enableOrrin;
    o.gameSettings = game;
    Korvel::GeneralSettings general;
    general.levelSettings.levelLoadType = type;
    general.levelSettings.totalLevels = 3;
    general.levelSettings.repeatFrom = 1;
    o.generalSettings = general;
    o.gameConfig = Korvel::GameConfig{};
    return o;
}

FlowFixture::FlowFixture() {
    Engine::DataFolder::Set(dir.path());
    Engine::Screen::SetSize(1080, 1920);
}

FlowFixture::~FlowFixture() {
    // root is still null when a test never called Build, as in tests that make their own world.
    if (root) root->bus().UnsubscribeAll(this);
}

void FlowFixture::Build(const Korvel::GameRootOptions& options) {
    root = &tw.world().GetSubsystem<Korvel::GameRoot>();
    root->BuildGlobal(options);
}

Korvel::LevelManager* FlowFixture::MakeLevel(const std::string& name, bool autoStart) {
    Engine::World& w = tw.world();
    // The name is also parsed as a number, so it must start with digits: std::stoi throws on a
    // name such as "Menu".
    Engine::Scene& scene = w.CreateScene(name, std::stoi(name));
    root->AttachScene(scene);
    w.SetActiveScene(scene);
    // The batch holds activation back until autoStart is set, so the component does not come alive
    // with the default value.
    w.BeginActivationBatch();
    auto* lm = scene.CreateGameObject("Flow")->AddComponent<Korvel::LevelManager>();
    lm->autoStart = autoStart;
    w.EndActivationBatch();
    return lm;
}

std::vector<nlohmann::json> FlowFixture::AnalyticsLines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir.File("analytics.jsonl"));
    std::string line;
    while (std::getline(in, line))
        out.push_back(nlohmann::json::parse(line));
    return out;
}

bool FlowFixture::StepUntilSceneChanges(uint64_t beforeHandle, int maxFrames) {
    return tw.StepUntil([&] { return Active().handle() != beforeHandle; }, maxFrames);
}

void FlowFixture::UseBuildOf(int levels) {
    nlohmann::json list = nlohmann::json::array({"scenes/Boot.json"});
    for (int i = 1; i <= levels; ++i)
        list.push_back("scenes/levels/" + std::to_string(i) + ".json");
    list.push_back("scenes/Main.json");
    list.push_back("scenes/UI.json");
    // The temporary stream closes at the end of this statement, so the list is complete on disk
    // before ReloadBuildList reads it.
    std::ofstream(content.File("build.json")) << nlohmann::json{{"scenes", list}}.dump();
    tw.world().GetSubsystem<Engine::ContentCache>().SetRoot(content.path());
    scenes().ReloadBuildList();
}

} // namespace FlowTest
