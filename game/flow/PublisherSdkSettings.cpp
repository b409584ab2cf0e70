/*
 * Reads the local publisher SDK's settings from a JSON file.
 */
#include "game/flow/PublisherSdkSettings.h"

#include <system_error>

#include "game/flow/SettingsJson.h"

namespace Korvel {

PublisherSdkSettings PublisherSdkSettings::FromJson(const nlohmann::json& j, const std::string& file) {
    PublisherSdkSettings out;
    // An alias into the result: the reads below fill `out` directly.
    auto& s = out.local;
    SettingsReader r(j, file);
    r.Field("startupDelay", s.startupDelay);
    r.Field("readyDelay", s.readyDelay);
    r.Field("interstitialCooldown", s.interstitialCooldown);
    r.Field("firstInterstitialAfter", s.firstInterstitialAfter);
    r.Field("failLoad", s.failLoad);
    r.WarnUnknown();
    return out;
}

Engine::Sdk::LocalPublisherSdkSettings LoadPublisherSdkSettings(const std::filesystem::path& file) {
    std::error_code ec;
    // The error-code overload does not throw, and a check that fails counts as a missing file.
    // Returning here keeps an absent file from reaching the loader.
    if (!std::filesystem::exists(file, ec)) return {};
    auto loaded = LoadSettingsFile<PublisherSdkSettings>(file);
    return loaded ? loaded->local : Engine::Sdk::LocalPublisherSdkSettings{};
}

} // namespace Korvel
