#pragma once
// The settings screen, opened from the pre-game screen: a haptics switch (only on devices with
// haptics), the publisher SDK's privacy settings, and the app-tracking request (only when the SDK
// says it is needed). Closing it returns to the pre-game screen and stores the settings: the sound
// record (sound effects and music always on) and the haptics switch.
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/View.h"

namespace Engine::Sdk {
class IPublisherSdk;
}
namespace Quillon::Lite {
class ISaveSystem;
}
namespace Quillon::Native {
class HapticManager;
}

namespace Korvel {

class StorageManager;

class SettingsViewUI final : public Engine::Component {
    DR_COMPONENT(SettingsViewUI)
public:
    SettingsViewUI() = default;
    SettingsViewUI(const SettingsViewUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(StorageManager* storageManager, Quillon::Native::HapticManager* hapticManager,
                   Quillon::Lite::ISaveSystem* saveSystem, Engine::Sdk::IPublisherSdk* publisherSdk);
    void OnEnable() override;
    void OnDisable() override;

    void LoadSettingsView();
    void UnloadSettingsView();
    void LoadSettings();
    void SaveSettings();
    void ToggleHaptics(bool value);
    void OpenPrivacySettings();
    void OpenAttAuhorization();
    bool open() const { return _toggleToken != 0; }

    Engine::Ref<Engine::GameObject> hapticsToggleObject;
    Engine::Ref<Engine::UI::Toggle> hapticsToggle;
    Engine::Ref<Engine::UI::Button> privacySettingsButton;
    Engine::Ref<Engine::UI::Button> dataSettingsButton;
    Engine::Ref<Engine::UI::Button> settingsButton;
    Engine::Ref<Engine::UI::Button> backButton;
    Engine::Ref<Engine::UI::View> pregameView;
    Engine::Ref<Engine::UI::View> settingsView;

private:
    StorageManager* _storageManager = nullptr;
    Quillon::Native::HapticManager* _hapticManager = nullptr;
    Quillon::Lite::ISaveSystem* _saveSystem = nullptr;
    Engine::Sdk::IPublisherSdk* _publisherSdk = nullptr;
    struct Tokens {
        uint64_t settings = 0, back = 0, privacy = 0, data = 0;
    } _tokens;
    uint64_t _toggleToken = 0;
};

} // namespace Korvel
