/*
 * Copies pacing delays and the log size limit from JSON into the SDK's local settings, refusing a
 * negative size with an error that points at the field.
 */
#include "game/services/PublisherSdkSettings.h"

#include <limits>

#include "game/flow/SettingsJson.h"

namespace Korvel {

PublisherSdkSettings PublisherSdkSettings::FromJson(const nlohmann::json& j, const std::string& file) {
    PublisherSdkSettings out;
    auto& s = out.local;
    SettingsReader r(j, file);
    r.Field("startupDelay", s.startupDelay);
    r.Field("readyDelay", s.readyDelay);
    r.Field("interstitialCooldown", s.interstitialCooldown);
    r.Field("firstInterstitialAfter", s.firstInterstitialAfter);
    // Read through a signed 32-bit local so a negative number is caught before it is stored.
    int32_t maxBytes = static_cast<int32_t>(s.logMaxBytes);
    r.Field("analyticsLogMaxBytes", maxBytes);
    if (maxBytes < 0)
        throw SettingsError(file, r.PointerTo("analyticsLogMaxBytes"), "a size in bytes (0: never rotate)",
                            "number " + std::to_string(maxBytes));
    s.logMaxBytes = maxBytes;
    r.WarnUnknown();
    return out;
}

} // namespace Korvel
