#pragma once
// The publisher SDK stand-in's timings as a settings asset (settings/PublisherSdk.json), so a
// build can play a slow or failing SDK without code: start-up and ready delays, interstitial
// pacing and a simulated missing SDK. Fields left out keep the engine's short defaults.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/sdk/PublisherSdk.h"

namespace Korvel {

struct PublisherSdkSettings {
    Engine::Sdk::LocalPublisherSdkSettings local;

    static PublisherSdkSettings FromJson(const nlohmann::json& j, const std::string& file);
};

// The file's settings, or the defaults when it is missing or refused (the refusal is logged).
Engine::Sdk::LocalPublisherSdkSettings LoadPublisherSdkSettings(const std::filesystem::path& file);

} // namespace Korvel
