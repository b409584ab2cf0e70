#pragma once
// Global settings asset: which optional modules are on and how the interface behaves. Read-only
// at run time; the defaults are what a freshly created asset holds.
#include <nlohmann/json.hpp>
#include <string>

namespace Korvel {

class SettingsReader;

struct ModuleSettings {
    static constexpr const char* ANALYTICS_DIRECTIVE = "ORRIN_ENABLED";
    // The publisher SDK is in use: the main scene waits for its ready event, analytics forwards to it.
    bool enableOrrin = false;

    // Editor actions; no game code calls them.
    void GetAnalytics() { enableOrrin = true; }
    void UpdateAnalytics() {}

    void Read(SettingsReader& r);
};

struct VisualSettings {
    std::string _sectionName = "Visual Settings";
    bool loadUI = true;
    bool showLoadingUI = false;
    float showWinUIAfter = 0.0f;  // seconds
    float showLoseUIAfter = 2.0f; // seconds
    bool showCurrencyUiInGame = false;
    bool showPopup = true;
    bool showCurrencyPopup = true;
    std::string currencyPopupEase = "linear"; // an easing identifier
    float currencyMoveTime = 1.0f;            // seconds
    bool showMessage = true;
    bool showGestures = true;

    void Read(SettingsReader& r);
};

struct GameSettings {
    ModuleSettings moduleSettings;
    VisualSettings visualSettings;

    // A member of the wrong type throws SettingsError (file, JSON pointer, expectation).
    static GameSettings FromJson(const nlohmann::json& j, const std::string& file);
};

} // namespace Korvel
