/*
 * Opens and closes the settings screen and checks what it shows, what it toggles and what it
 * leaves in storage. Two stores are involved: the sound record goes through the storage manager as
 * JSON, the haptics choice through the save system under its own key. Opening reads the current
 * state into the controls, and closing writes the haptics state back. The rig decides whether the
 * device has a motor, which in turn decides whether the haptics row is shown.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/sdk/PublisherSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/View.h"
#include "game/persistence/SaveSystemJson.h"
#include "game/services/HapticManager.h"
#include "game/ui/SettingsViewUI.h"
#include "support/ScreensRig.h"

namespace {

using namespace Korvel;
using Engine::GameObject;
using Engine::UI::Button;
using Engine::UI::View;
using Quillon::Native::HapticManager;

// A phone without a vibration motor: the one device fact the settings screen asks about.
class NoMotor final : public Quillon::Native::IHapticNative {
public:
    // This answer alone hides the row; the two calls below do nothing because there is no motor to
    // drive.
    bool HapticSupported() const override { return false; }
    void HapticNotification(Quillon::Native::HapticNotificationType) override {}
    void HapticImpact(Quillon::Native::HapticImpactType) override {}
};

// With a motor the manager gets no device of its own and falls back to its default, which the
// first test needs to report support. The haptics and save objects are handed to the screen as
// pointers, so they live in the rig beside it.
struct SettingsRig : ScreensTest::ScreensRig {
    explicit SettingsRig(bool motor, bool hapticsOn = true)
        : haptics(hapticsOn, motor ? nullptr : std::make_unique<NoMotor>()) {
        GameObject* pre = Element("PreGame");
        pregame = pre->AddComponent<View>();
        GameObject* go = Element("Settings");
        // Inactive until all references are set, so the screen connects its buttons with
        // everything in place.
        go->SetActive(false);
        settings = go->AddComponent<View>();
        settings->startHidden = true;
        ui = go->AddComponent<SettingsViewUI>();
        ui->Construct(&storage, &haptics, &save, &sdk);
        ui->pregameView = pregame;
        ui->settingsView = settings;
        ui->settingsButton = Element("Open", pre)->AddComponent<Button>();
        ui->backButton = Element("Back", go)->AddComponent<Button>();
        ui->privacySettingsButton = Element("Privacy", go)->AddComponent<Button>();
        ui->dataSettingsButton = Element("Tracking", go)->AddComponent<Button>();
        GameObject* row = Element("HapticsRow", go);
        ui->hapticsToggleObject = row;
        ui->hapticsToggle = Element("Switch", row)->AddComponent<Engine::UI::Toggle>();
        go->SetActive(true);
        tw.Step();
    }
    HapticManager haptics;
    Quillon::Lite::SaveSystemJson save{"SaveData", false, nullptr};
    Engine::Sdk::LocalPublisherSdk& sdk = tw.world().GetSubsystem<Engine::Sdk::LocalPublisherSdk>();
    View* pregame = nullptr;
    View* settings = nullptr;
    SettingsViewUI* ui = nullptr;
};

TEST(SettingsView, OpeningOnAFreshInstallStoresTheSoundRecordAndClosingStoresTheHapticsSwitch) {
    SettingsRig r(true);
    // The test only means something if no sound record exists yet, so it stops here otherwise.
    ASSERT_FALSE(r.storage.GameSettingsAvailable());
    r.ui->settingsButton->Click();
    EXPECT_FALSE(r.pregame->isVisible());
    EXPECT_TRUE(r.settings->isVisible());
    // A missing record becomes the JSON value null, which fails the comparison below instead of
    // breaking the parse.
    auto stored = nlohmann::json::parse(r.storage.LoadGameSettings().value_or("null"));
    EXPECT_EQ(stored, (nlohmann::json{{"sfx", true}, {"music", true}}));
    EXPECT_TRUE(r.ui->hapticsToggleObject->activeSelf());
    EXPECT_TRUE(r.ui->hapticsToggle->isOn()) << "the switch shows the current state";
    // Setting the switch to match the state while opening could itself count as a change and flip
    // haptics off.
    EXPECT_TRUE(r.haptics.HapticEnabled()) << "showing the state toggles nothing";
    EXPECT_FALSE(r.ui->dataSettingsButton->gameObject().activeSelf()) << "tracking is not required here";

    r.ui->hapticsToggle->SetIsOn(false);
    EXPECT_FALSE(r.haptics.HapticEnabled());
    r.ui->backButton->Click();
    EXPECT_TRUE(r.pregame->isVisible());
    EXPECT_FALSE(r.settings->isVisible());
    // The fallback is the opposite of the expected value, so false can only come from a stored
    // entry.
    EXPECT_FALSE(r.save.GetValue("HAPTICS_ON", true));

    // The switch is disconnected while closed: a change then flips nothing.
    r.ui->hapticsToggle->SetIsOn(true);
    EXPECT_FALSE(r.haptics.HapticEnabled());
    // And stored for the next run, which reads it at start.
    r.save.SaveData(Quillon::Lite::SaveMode::Force);
    Quillon::Lite::SaveSystemJson next{"SaveData", false, nullptr};
    EXPECT_FALSE(next.GetValue("HAPTICS_ON", true));
}

TEST(SettingsView, WithoutHapticsTheSwitchIsHiddenAndClosingStoresTheUnchangedState) {
    SettingsRig r(false, true);
    // Has to be set before the screen loads, because loading decides whether the tracking button
    // is shown.
    r.sdk.SetAppTrackingAuthorizationRequired(true);
    r.ui->LoadSettingsView();
    EXPECT_FALSE(r.ui->hapticsToggleObject->activeSelf());
    EXPECT_TRUE(r.ui->dataSettingsButton->gameObject().activeSelf());
    r.ui->dataSettingsButton->Click();
    r.ui->privacySettingsButton->Click();
    r.ui->UnloadSettingsView();
    // With false as the fallback, true proves that closing stores the state even though the switch
    // was hidden and never touched.
    EXPECT_TRUE(r.save.GetValue("HAPTICS_ON", false));
    auto stored = nlohmann::json::parse(r.storage.LoadGameSettings().value_or("null"));
    EXPECT_EQ(stored, (nlohmann::json{{"sfx", true}, {"music", true}}));
}

} // namespace
