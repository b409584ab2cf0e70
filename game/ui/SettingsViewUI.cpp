/*
 * Connects the settings screen's controls to the haptic manager, the publisher SDK and storage.
 * The four button listeners live from OnEnable to OnDisable, while the haptics switch gets its
 * listener in LoadSettings and loses it when the screen closes. Opening swaps the views, makes
 * sure a settings record exists and then refreshes the controls; closing swaps the views back and
 * saves. The switch's token doubles as the state that open() reports, so it must return to zero
 * whenever that listener goes.
 */
#include "game/ui/SettingsViewUI.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/flow/GameConfig.h"
#include "game/persistence/ISaveSystem.h"
#include "game/persistence/StorageManager.h"
#include "game/services/HapticManager.h"

namespace Korvel {

REGISTER_COMPONENT(SettingsViewUI) {
    fields.Add("hapticsToggleObject", &SettingsViewUI::hapticsToggleObject)
        .Add("hapticsToggle", &SettingsViewUI::hapticsToggle)
        .Add("privacySettingsButton", &SettingsViewUI::privacySettingsButton)
        .Add("dataSettingsButton", &SettingsViewUI::dataSettingsButton)
        .Add("settingsButton", &SettingsViewUI::settingsButton)
        .Add("backButton", &SettingsViewUI::backButton)
        .Add("pregameView", &SettingsViewUI::pregameView)
        .Add("settingsView", &SettingsViewUI::settingsView);
}

// Leaves out the listener tokens, which start at zero in the copy. They name listeners whose
// lambdas captured the original's this, so a copy holding them could disconnect the original's
// handlers and would report itself open.
SettingsViewUI::SettingsViewUI(const SettingsViewUI& o)
    : Component(o), hapticsToggleObject(o.hapticsToggleObject), hapticsToggle(o.hapticsToggle),
      privacySettingsButton(o.privacySettingsButton), dataSettingsButton(o.dataSettingsButton),
      settingsButton(o.settingsButton), backButton(o.backButton), pregameView(o.pregameView),
      settingsView(o.settingsView), _storageManager(o._storageManager), _hapticManager(o._hapticManager),
      _saveSystem(o._saveSystem), _publisherSdk(o._publisherSdk) {}

// The services looked up with TryResolve are optional, so code that uses these pointers has to
// test them for null first.
void SettingsViewUI::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<StorageManager>(), injector.TryResolve<Quillon::Native::HapticManager>(),
              injector.TryResolve<Quillon::Lite::ISaveSystem>(),
              injector.TryResolve<Engine::Sdk::IPublisherSdk>());
}

void SettingsViewUI::Construct(StorageManager* storageManager, Quillon::Native::HapticManager* hapticManager,
                               Quillon::Lite::ISaveSystem* saveSystem,
                               Engine::Sdk::IPublisherSdk* publisherSdk) {
    _storageManager = storageManager;
    _hapticManager = hapticManager;
    _saveSystem = saveSystem;
    _publisherSdk = publisherSdk;
}

void SettingsViewUI::OnEnable() {
    // Each lambda captures this, so the returned token is kept for OnDisable to disconnect it; a
    // listener left behind would call into this component after it is disabled or gone.
    if (settingsButton) _tokens.settings = settingsButton->onClick.Add([this] { LoadSettingsView(); });
    if (backButton) _tokens.back = backButton->onClick.Add([this] { UnloadSettingsView(); });
    if (privacySettingsButton)
        _tokens.privacy = privacySettingsButton->onClick.Add([this] { OpenPrivacySettings(); });
    if (dataSettingsButton) _tokens.data = dataSettingsButton->onClick.Add([this] { OpenAttAuhorization(); });
}

void SettingsViewUI::OnDisable() {
    if (settingsButton) settingsButton->onClick.Remove(_tokens.settings);
    if (backButton) backButton->onClick.Remove(_tokens.back);
    if (privacySettingsButton) privacySettingsButton->onClick.Remove(_tokens.privacy);
    if (dataSettingsButton) dataSettingsButton->onClick.Remove(_tokens.data);
    _tokens = {};
    // Disabling the object while the screen is open does not pass through UnloadSettingsView, so
    // the switch's listener has to be removed here as well.
    if (hapticsToggle && _toggleToken) hapticsToggle->onValueChanged.Remove(_toggleToken);
    _toggleToken = 0;
}

void SettingsViewUI::LoadSettingsView() {
    if (pregameView) pregameView->Hide(true);
    if (settingsView) settingsView->Show();
    // Only a store without a record gets one here. The values are the same fixed pair that
    // SaveSettings writes.
    if (_storageManager && !_storageManager->GameSettingsAvailable())
        _storageManager->SaveGameSettings(InGameSettings(true, true).ToJson());
    LoadSettings();
}

void SettingsViewUI::LoadSettings() {
    // The null test comes first in both conditions, so a missing SDK or haptic manager hides its
    // control.
    if (dataSettingsButton)
        dataSettingsButton->gameObject().SetActive(_publisherSdk &&
                                                   _publisherSdk->IsAppTrackingAuthorizationRequired());
    if (hapticsToggleObject)
        hapticsToggleObject->SetActive(_hapticManager && _hapticManager->HapticSupported());
    if (!hapticsToggle) return;
    // The switch shows the state before the listener is connected, so showing it flips nothing.
    hapticsToggle->SetIsOn(_hapticManager && _hapticManager->HapticEnabled(), false);
    // Opening the screen twice without closing it would otherwise leave two listeners, and one
    // click would flip the haptics twice, back to where they were.
    if (_toggleToken) hapticsToggle->onValueChanged.Remove(_toggleToken);
    _toggleToken = hapticsToggle->onValueChanged.Add([this](bool v) { ToggleHaptics(v); });
}

// The switch's new value is ignored because the manager flips its own state. The two agree only
// because LoadSettings sets the switch from the manager before it connects this listener.
void SettingsViewUI::ToggleHaptics(bool) {
    if (_hapticManager) _hapticManager->ToggleHaptic();
}

void SettingsViewUI::UnloadSettingsView() {
    if (pregameView) pregameView->Show(true);
    if (settingsView) settingsView->Hide();
    SaveSettings();
    if (hapticsToggle && _toggleToken) hapticsToggle->onValueChanged.Remove(_toggleToken);
    _toggleToken = 0;
}

void SettingsViewUI::SaveSettings() {
    if (_storageManager) _storageManager->SaveGameSettings(InGameSettings(true, true).ToJson());
    // The value comes from the manager and not from the switch, so it is right even when no switch
    // is assigned. If either service is missing, the stored value is left as it was.
    if (_saveSystem && _hapticManager)
        _saveSystem->SetValue("HAPTICS_ON", _hapticManager->HapticEnabled(), Quillon::Lite::SaveMode::Normal);
}

void SettingsViewUI::OpenPrivacySettings() {
    if (_publisherSdk) _publisherSdk->OpenPrivacySettings();
    Engine::Log::Info("Opening Privacy Settings...");
}

void SettingsViewUI::OpenAttAuhorization() {
    if (_publisherSdk) _publisherSdk->RequestAppTrackingAuthorization();
    Engine::Log::Info("Opening Att Authorization...");
}

} // namespace Korvel
