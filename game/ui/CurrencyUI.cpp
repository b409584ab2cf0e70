/*
 * The number on screen is held apart from the stored balance, which is the true one. Signals drive
 * the counter: a balance change counts the shown number towards the stored one, a level load
 * copies it at once, and level start and end hide or show the view. A pickup writes to storage
 * first and then fires the balance signal, so its count-up takes the same path as other changes.
 * Those handlers are attached between OnEnable and OnDisable.
 */
#include "game/ui/CurrencyUI.h"

#include <algorithm>
#include <limits>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/render/Camera.h"
#include "game/flow/GameSettings.h"
#include "game/persistence/StorageManager.h"
#include "game/ui/UIUtils.h"

namespace Korvel {

REGISTER_COMPONENT(CurrencyUI) {
    fields.Add("currencyText", &CurrencyUI::currencyText)
        .Add("currencyView", &CurrencyUI::currencyView)
        .Add("currencyPrefab", &CurrencyUI::currencyPrefab)
        .Add("finalCurrencyTransform", &CurrencyUI::finalCurrencyTransform);
}

// The copy keeps the shown number and the services but not the subscription state, flying count or
// running pulse, so it starts unsubscribed with no icons of its own.
CurrencyUI::CurrencyUI(const CurrencyUI& o)
    : Component(o), currencyText(o.currencyText), currencyView(o.currencyView),
      currencyPrefab(o.currencyPrefab), finalCurrencyTransform(o.finalCurrencyTransform),
      _signalBus(o._signalBus), _gameSettings(o._gameSettings), _storageManager(o._storageManager),
      _utils(o._utils), _currency(o._currency) {}

void CurrencyUI::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<Engine::SignalBus>(), injector.Resolve<GameSettings>(),
              injector.Resolve<StorageManager>(), injector.Resolve<UIUtils>());
}

void CurrencyUI::Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings,
                           StorageManager* storageManager, UIUtils* utils) {
    _signalBus = signalBus;
    _gameSettings = gameSettings;
    _storageManager = storageManager;
    _utils = utils;
}

void CurrencyUI::Awake() {}

void CurrencyUI::OnEnable() {
    // Changes made while the counter was disabled were not heard, so it first catches up without
    // animation.
    UpdateCurrencyInstant();
    // Guards against subscribing twice, which would run each handler twice per signal.
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<CurrencyUpdateSignal>(this, &CurrencyUI::UpdateCurrency);
    _signalBus->Subscribe<LevelLoadSignal>(this, &CurrencyUI::UpdateCurrencyInstant);
    _signalBus->Subscribe<LevelStartSignal>(this, &CurrencyUI::HideCurrency);
    _signalBus->Subscribe<LevelCompleteSignal>(this, &CurrencyUI::ShowCurrency);
    _signalBus->Subscribe<LevelFailSignal>(this, &CurrencyUI::ShowCurrency);
    _signalBus->Subscribe<CurrencyAddPopupSignal>(this, &CurrencyUI::AddCurrencyPopup);
    _subscribed = true;
}

void CurrencyUI::OnDisable() {
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<CurrencyUpdateSignal>(this, &CurrencyUI::UpdateCurrency);
    _signalBus->Unsubscribe<LevelLoadSignal>(this, &CurrencyUI::UpdateCurrencyInstant);
    _signalBus->Unsubscribe<LevelStartSignal>(this, &CurrencyUI::HideCurrency);
    _signalBus->Unsubscribe<LevelCompleteSignal>(this, &CurrencyUI::ShowCurrency);
    _signalBus->Unsubscribe<LevelFailSignal>(this, &CurrencyUI::ShowCurrency);
    _signalBus->Unsubscribe<CurrencyAddPopupSignal>(this, &CurrencyUI::AddCurrencyPopup);
    _subscribed = false;
}

void CurrencyUI::SetCurrency(int32_t value) {
    // The full value is kept because the text may be shortened; later count-ups start from this
    // number, not from what the label says.
    _currency = value;
    if (currencyText) currencyText->SetText(UIUtils::MakeKmb(value));
}

void CurrencyUI::UpdateCurrencyInstant() {
    if (currencyView) currencyView->Show();
    if (_storageManager) SetCurrency(_storageManager->Currency());
}

void CurrencyUI::UpdateCurrency(const CurrencyUpdateSignal&) {
    if (!_storageManager) return;
    // Counts from the number now shown to the balance already in storage, so whoever fires the
    // signal must store the new balance beforehand.
    StartRoutine(UIUtils::IncrementScore(_currency, _storageManager->Currency(), 0.1f,
                                         [this](int32_t v) { SetCurrency(v); }, {}));
}

void CurrencyUI::HideCurrency() {
    // With the counter kept on screen during play, hiding and showing both do nothing. Without
    // settings it hides as usual.
    if (_gameSettings && _gameSettings->visualSettings.showCurrencyUiInGame) return;
    if (currencyView) currencyView->Hide();
}

void CurrencyUI::ShowCurrency() {
    if (_gameSettings && _gameSettings->visualSettings.showCurrencyUiInGame) return;
    if (currencyView) currencyView->Show();
}

void CurrencyUI::Credit(int32_t amount) {
    if (!_storageManager) return;
    // Added in 64 bits, then clamped, so the sum cannot wrap: 2147483600 + 100 stops at
    // 2147483647, and 30 - 50 stops at 0. This only stores; the callers fire the signal that
    // updates the display.
    int64_t sum = static_cast<int64_t>(_storageManager->Currency()) + amount;
    sum = std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max());
    _storageManager->SetCurrency(static_cast<int32_t>(sum));
}

void CurrencyUI::AddCurrencyPopup(const CurrencyAddPopupSignal& signal) {
    // The flight needs the setting, the icon prefab, a target and a main camera. If one is
    // lacking, the amount is credited immediately, so a pickup still counts.
    const bool fly = _gameSettings && _gameSettings->visualSettings.showCurrencyPopup && currencyPrefab &&
                     finalCurrencyTransform && Engine::Camera::main();
    if (!fly) {
        Credit(signal.CurrencyValue);
        if (_signalBus) _signalBus->Fire(CurrencyUpdateSignal{});
        return;
    }
    Engine::Vector3 p = Engine::Camera::main()->WorldToScreenPoint(signal.WorldPosition);
    // The projected depth is of no use to an icon placed by screen position, so it is flattened to
    // 0.
    p.z = 0;
    Engine::GameObject* icon = world().Instantiate(*currencyPrefab, p, Engine::Math::Identity, &transform());
    ++_flying;
    // Copied because the signal is only borrowed for this call, while the credit happens when the
    // flight ends.
    const int32_t value = signal.CurrencyValue;
    Engine::Ref<Engine::GameObject> iconRef(icon);
    // An ease name that cannot be parsed falls back to linear motion.
    auto ease =
        Engine::ParseEase(_gameSettings->visualSettings.currencyPopupEase).value_or(Engine::Ease::Linear);
    Engine::Tween::Move(icon->transform(), finalCurrencyTransform->transform().position(),
                        _gameSettings->visualSettings.currencyMoveTime)
        .SetEase(ease)
        .OnComplete([this, value, iconRef] {
            --_flying;
            // Must come before the signal below, whose handler reads the stored balance as its
            // target.
            Credit(value);
            if (finalCurrencyTransform) {
                Engine::Transform& counter = finalCurrencyTransform->transform();
                // Icons can land close together. Stopping the earlier pulse and resetting the
                // scale makes each one run from 1 to 1.25 and back over 0.4 s, instead of starting
                // half enlarged.
                _pulse.Kill();
                counter.SetLocalScale({1, 1, 1});
                _pulse = Engine::Sequence::Create()
                             .Append(Engine::Tween::Scale(counter, 1.25f, 0.2f))
                             .Append(Engine::Tween::Scale(counter, 1.0f, 0.2f));
            }
            // The reference is checked because the icon may have been destroyed by something else
            // during the flight.
            if (iconRef) Engine::Destroy(iconRef.get());
            if (_signalBus) _signalBus->Fire(CurrencyUpdateSignal{});
        });
}

} // namespace Korvel
