#pragma once
// Forwards level progress and design events to the publisher SDK, which owns the transport. A
// plain object made anew for every level scene by the level installer. The three level reports
// go out only while moduleSettings.enableOrrin is on; design events always go out, their value
// as decimal text.
#include <string>

namespace Engine {
class Injector;
namespace Sdk {
class IPublisherSdk;
}
} // namespace Engine

namespace Korvel {

struct GameSettings;

class AnalyticsManager {
public:
    void Inject(Engine::Injector& injector);
    void Construct(GameSettings* gameSettings, Engine::Sdk::IPublisherSdk* sdk);

    void Initialize() {}
    void LevelLoaded(int) {}
    void LevelStarted(int level);
    void LevelComplete(int level, int score);
    void LevelFail(int level, int score);
    void CustomEvent(const std::string& eventString, int value);

private:
    bool Enabled() const;

    GameSettings* _gameSettings = nullptr;
    Engine::Sdk::IPublisherSdk* _sdk = nullptr;
};

} // namespace Korvel
