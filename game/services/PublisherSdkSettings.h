#pragma once
// The settings asset of the publisher SDK stand-in (settings/PublisherSdk.json): its start-up and
// interstitial pacing and the size at which the analytics file starts over. Read with the game's
// settings reader, so a bad field names the file, the JSON pointer and what was expected.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/sdk/PublisherSdk.h"

namespace Korvel {

struct PublisherSdkSettings {
    Engine::Sdk::LocalPublisherSdkSettings local;

    static PublisherSdkSettings FromJson(const nlohmann::json& j, const std::string& file);
};

} // namespace Korvel
