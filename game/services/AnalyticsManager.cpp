/*
 * Passes level and design events on to the publisher SDK, with Enabled as the common gate of the
 * level reports; until Construct has supplied the SDK, reports are dropped without an error.
 */
#include "game/services/AnalyticsManager.h"

#include "engine/di/Container.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/flow/GameSettings.h"

namespace Korvel {

void AnalyticsManager::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<GameSettings>(), injector.Resolve<Engine::Sdk::IPublisherSdk>());
}

void AnalyticsManager::Construct(GameSettings* gameSettings, Engine::Sdk::IPublisherSdk* sdk) {
    _gameSettings = gameSettings;
    _sdk = sdk;
}

bool AnalyticsManager::Enabled() const {
    // Read at each call, so a changed setting counts from the next report on.
    return _sdk && _gameSettings && _gameSettings->moduleSettings.enableOrrin;
}

void AnalyticsManager::LevelStarted(int level) {
    if (Enabled()) _sdk->LevelStarted(level);
}

// The score is not part of the report: the SDK's level events carry the level number only.
void AnalyticsManager::LevelComplete(int level, int) {
    // Nothing waits for the SDK's callback, hence the empty one.
    if (Enabled()) _sdk->LevelCompleted(level, [] {});
}

void AnalyticsManager::LevelFail(int level, int) {
    if (Enabled()) _sdk->LevelFailed(level, [] {});
}

void AnalyticsManager::CustomEvent(const std::string& eventString, int value) {
    if (_sdk) _sdk->DesignEvent(eventString, std::to_string(value));
}

} // namespace Korvel
