/*
 * Runs the screen shown before a level and the badge on its shop button. Both components subscribe
 * to LevelStartSignal while enabled and keep their own _levelStarted flag, which is set once and
 * not cleared here. PreGameUI can also fire that signal from its button. PreGameExtendedUI
 * refreshes the badge from a stored preference at Start and whenever its view's visibility
 * changes.
 */
#include "game/ui/PreGameUI.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Prefs.h"
#include "engine/di/Container.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"

namespace Korvel {

REGISTER_COMPONENT(PreGameUI) {
    fields.Add("view", &PreGameUI::view)
        .Add("levelText", &PreGameUI::levelText)
        .Add("startButton", &PreGameUI::startButton)
        .Method("StartGame", &PreGameUI::StartGame);
}

REGISTER_COMPONENT(PreGameExtendedUI) {
    fields.Add("shopNotificationImg", &PreGameExtendedUI::shopNotificationImg)
        .Add("view", &PreGameExtendedUI::view)
        .Add("shopView", &PreGameExtendedUI::shopView);
}

// A copy inherits whether the level has started, but not the click token or the subscription; it
// gets its own in OnEnable.
PreGameUI::PreGameUI(const PreGameUI& o)
    : Component(o), view(o.view), levelText(o.levelText), startButton(o.startButton),
      _signalBus(o._signalBus), _storageManager(o._storageManager), _levelManager(o._levelManager),
      _levelStarted(o._levelStarted) {}

void PreGameUI::Inject(Engine::Injector& injector) {
    // LevelManager is fetched with TryResolve because it may be absent; OnEnable checks it for
    // null.
    Construct(injector.Resolve<Engine::SignalBus>(), injector.Resolve<StorageManager>(),
              injector.TryResolve<LevelManager>());
}

void PreGameUI::Construct(Engine::SignalBus* signalBus, StorageManager* storageManager,
                          LevelManager* levelManager) {
    _signalBus = signalBus;
    _storageManager = storageManager;
    _levelManager = levelManager;
}

void PreGameUI::OnEnable() {
    // If the level is already running, its start signal has passed and won't reach this component,
    // so the screen is hidden directly.
    if (_levelManager && _levelManager->GameState() == GameState::Running) Debug_StartGame();
    SetPreGameUI();
    if (startButton) _startToken = startButton->onClick.Add([this] { StartGame(); });
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<LevelLoadSignal>(this, &PreGameUI::SetPreGameUI);
    _signalBus->Subscribe<LevelStartSignal>(this, &PreGameUI::Debug_StartGame);
    _subscribed = true;
}

void PreGameUI::OnDisable() {
    if (startButton) startButton->onClick.Remove(_startToken);
    _startToken = 0;
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<LevelLoadSignal>(this, &PreGameUI::SetPreGameUI);
    _signalBus->Unsubscribe<LevelStartSignal>(this, &PreGameUI::Debug_StartGame);
    _subscribed = false;
}

// Runs on enable and again at each level load, so the label follows the stored level number.
void PreGameUI::SetPreGameUI() {
    if (levelText && _storageManager)
        levelText->SetText("LEVEL " + std::to_string(_storageManager->CurrentLevel()));
}

void PreGameUI::StartGame() {
    // Further clicks after the start must not fire a second LevelStartSignal.
    if (_levelStarted) return;
    // The signal's own handler (Debug_StartGame) hides the view and marks the start inside the fire.
    if (_signalBus) _signalBus->Fire(LevelStartSignal{});
    // Repeats the handler's work for the case where it didn't run, such as when there is no signal
    // bus.
    _levelStarted = true;
    if (view) view->Hide();
}

// Reacts to a start made elsewhere. It must not fire the signal itself, since it is that signal's
// handler.
void PreGameUI::Debug_StartGame() {
    if (_levelStarted) return;
    if (view) view->Hide();
    _levelStarted = true;
}

PreGameExtendedUI::PreGameExtendedUI(const PreGameExtendedUI& o)
    : Component(o), shopNotificationImg(o.shopNotificationImg), view(o.view), shopView(o.shopView),
      _levelManager(o._levelManager), _signalBus(o._signalBus), _levelStarted(o._levelStarted) {}

void PreGameExtendedUI::Inject(Engine::Injector& injector) {
    Construct(injector.TryResolve<LevelManager>(), injector.Resolve<Engine::SignalBus>());
}

void PreGameExtendedUI::Construct(LevelManager* levelManager, Engine::SignalBus* signalBus) {
    _levelManager = levelManager;
    _signalBus = signalBus;
}

void PreGameExtendedUI::OnEnable() {
    if (_levelManager && _levelManager->GameState() == GameState::Running) Debug_StartGame();
    // Remembers which view got the handler, so OnDisable removes it from that same view even if
    // the public field has been reassigned meanwhile.
    _listening = view;
    if (_listening)
        _visibilityToken = _listening->onVisibilityChanged.Add([this](float v) { LoadPreGame(v); });
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<LevelStartSignal>(this, &PreGameExtendedUI::Debug_StartGame);
    _subscribed = true;
}

void PreGameExtendedUI::OnDisable() {
    if (_listening) _listening->onVisibilityChanged.Remove(_visibilityToken);
    _listening = nullptr;
    // The pulse repeats without a natural end, so it has to be stopped here.
    _shopNotiTween.Kill();
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<LevelStartSignal>(this, &PreGameExtendedUI::Debug_StartGame);
    _subscribed = false;
}

// Sets the badge once at the beginning, without waiting for a visibility change.
void PreGameExtendedUI::Start() { LoadPreGame(); }

void PreGameExtendedUI::LoadPreGame(float) {
    // A missing preference reads as 0, which means no badge; only the exact value 1 shows it.
    SetNotificationOfShop(Engine::Prefs::GetInt("ISITEMAVAILABLE", 0) == 1);
}

void PreGameExtendedUI::SetNotificationOfShop(bool value) {
    if (!shopNotificationImg) return;
    Engine::Transform& t = shopNotificationImg->transform();
    _shopNotiTween.Kill();
    // The pulse starts from the current scale, so it is reset first. Restarting at 1.15 would
    // otherwise swing between 1.15 and 1.2 instead of 1 and 1.2, and a badge switched off midway
    // would keep an odd size.
    t.SetLocalScale({1, 1, 1});
    shopNotificationImg->SetEnabled(value);
    if (!value) return;
    // Half a second up to 1.2 and half a second back, repeated until the tween is killed.
    _shopNotiTween = Engine::Tween::Scale(t, 1.2f, 0.5f).SetLoops(-1, Engine::LoopType::Yoyo);
}

// Hides this component's own view and sets its own flag; PreGameUI does the same separately, so
// neither relies on the other being present.
void PreGameExtendedUI::Debug_StartGame() {
    if (_levelStarted) return;
    if (view) view->Hide();
    _levelStarted = true;
}

} // namespace Korvel
