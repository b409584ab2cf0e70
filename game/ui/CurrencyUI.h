#pragma once
// The currency counter. It counts up to the stored balance whenever the balance changes, shows
// large amounts in short form, hides during play unless the settings keep it on screen, and turns
// a currency pickup into an icon that flies from the pickup's place on screen to the counter,
// crediting the amount only when the icon arrives.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/flow/Signals.h"

namespace Engine {
class SignalBus;
}

namespace Korvel {

class StorageManager;
class UIUtils;
struct GameSettings;

class CurrencyUI final : public Engine::Component {
    DR_COMPONENT(CurrencyUI)
public:
    CurrencyUI() = default;
    CurrencyUI(const CurrencyUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings, StorageManager* storageManager,
                   UIUtils* utils);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void UpdateCurrency(const CurrencyUpdateSignal& signal);
    void UpdateCurrencyInstant();
    void HideCurrency();
    void ShowCurrency();
    void AddCurrencyPopup(const CurrencyAddPopupSignal& signal);

    int32_t Currency() const { return _currency; }
    void SetCurrency(int32_t value);
    // Icons on their way to the counter.
    int flyingIcons() const { return _flying; }

    Engine::Ref<Engine::UI::Text> currencyText;
    Engine::Ref<Engine::UI::View> currencyView;
    Engine::Ref<Engine::GameObject> currencyPrefab;
    Engine::Ref<Engine::UI::RectTransform> finalCurrencyTransform;

private:
    void Credit(int32_t amount);

    Engine::SignalBus* _signalBus = nullptr;
    GameSettings* _gameSettings = nullptr;
    StorageManager* _storageManager = nullptr;
    UIUtils* _utils = nullptr;
    int32_t _currency = 0;
    int _flying = 0;
    bool _subscribed = false;
    Engine::Sequence _pulse;
};

} // namespace Korvel
