/*
 * Plays short animated texts at world positions and shows a timed message, both in answer to
 * signals. GamePopupUI hands each popup the next slot of a ring, where a slot is the text, canvas
 * group and running sequence sharing one index. GameMessageUI has a single view and uses a timer
 * to hide it. Both need their dependencies injected before OnEnable, because without a signal bus
 * they don't subscribe.
 */
#include "game/ui/GamePopupUI.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "engine/render/Camera.h"
#include "engine/ui/View.h"
#include "game/flow/GameSettings.h"

namespace Korvel {

REGISTER_COMPONENT(GamePopupUI) {
    fields.Add("popupTexts", &GamePopupUI::popupTexts)
        .Add("popupCgs", &GamePopupUI::popupCgs)
        .Add("defaultOffset", &GamePopupUI::defaultOffset)
        .Add("duration", &GamePopupUI::duration);
}

REGISTER_COMPONENT(GameMessageUI) {
    fields.Add("view", &GameMessageUI::view)
        .Add("message", &GameMessageUI::message)
        .Method("Hide", &GameMessageUI::Hide);
}

// The subscription flag and the slot sequences are left out on purpose of the copy: it subscribes
// for itself when enabled, and it holds no handles to animations running on the source.
GamePopupUI::GamePopupUI(const GamePopupUI& o)
    : Component(o), popupTexts(o.popupTexts), popupCgs(o.popupCgs), defaultOffset(o.defaultOffset),
      duration(o.duration), _signalBus(o._signalBus), _gameSettings(o._gameSettings),
      _lastIndex(o._lastIndex) {}

void GamePopupUI::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<Engine::SignalBus>(), injector.Resolve<GameSettings>());
}

void GamePopupUI::Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings) {
    _signalBus = signalBus;
    _gameSettings = gameSettings;
}

// Slots start transparent, so whatever text they were set up with stays unseen until ShowPopup
// raises the alpha.
void GamePopupUI::Awake() {
    for (auto& cg : popupCgs)
        if (cg) cg->alpha = 0;
}

void GamePopupUI::OnEnable() {
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<GamePopupSignal>(this, &GamePopupUI::Popup);
    _subscribed = true;
}

void GamePopupUI::OnDisable() {
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<GamePopupSignal>(this, &GamePopupUI::Popup);
    _subscribed = false;
}

void GamePopupUI::Popup(const GamePopupSignal& signal) {
    ShowPopup(signal.WorldPosition, signal.Message, signal.TextColor, signal.PopupAnimation);
}

// The vector passed in has no effect: the popup appears at the world origin in opaque black, and
// the showPopup setting still applies.
void GamePopupUI::ShowPopupDebug(const Engine::Vector3&) {
    ShowPopup(Engine::Vector3{0, 0, 0}, "Debug", Engine::Color{0, 0, 0, 1}, PopupAnimation::MoveUpAndFade);
}

void GamePopupUI::ShowPopup(const Engine::Vector3& worldPosition, const std::string& message,
                            const Engine::Color& textColor, PopupAnimation popupAnimation) {
    if (!_gameSettings || !_gameSettings->visualSettings.showPopup) return;
    // A slot needs both a text and a group, so the shorter list sets the ring size: 5 texts with 3
    // groups give 3 slots.
    const int n = static_cast<int>(std::min(popupTexts.size(), popupCgs.size()));
    if (n == 0) return;
    // The lists are public and may have shrunk since the last popup, which would leave the index
    // past the end.
    if (_lastIndex >= n) _lastIndex = 0;
    Engine::Camera* camera = Engine::Camera::main();
    // Without a main camera the world position is used unconverted as the screen position.
    Engine::Vector3 s = camera ? camera->WorldToScreenPoint(worldPosition) : worldPosition;
    s.z = 0;
    const int i = _lastIndex;
    Engine::UI::Text* text = popupTexts[static_cast<size_t>(i)].get();
    Engine::UI::CanvasGroup* group = popupCgs[static_cast<size_t>(i)].get();
    // The ring moves on before the null check, so an empty slot costs one popup but doesn't block
    // later ones. With n = 3 the slots run 0, 1, 2, 0.
    _lastIndex = i + 1 == n ? 0 : i + 1;
    if (!text || !group) return;

    if (_slotTweens.size() < static_cast<size_t>(n)) _slotTweens.resize(static_cast<size_t>(n));
    // Stop the slot's earlier sequence before resetting position, scale and alpha, or it would go
    // on overwriting them.
    _slotTweens[static_cast<size_t>(i)].Kill();
    Engine::Transform& t = text->transform();
    t.SetPosition(s);
    t.SetLocalScale({1, 1, 1});
    text->SetText(message);
    text->color = textColor;
    group->alpha = 1;

    Engine::Ref<Engine::UI::CanvasGroup> groupRef(group);
    // Builds an alpha tween for this slot. Getter and setter go through the Ref, so a group
    // destroyed midway reads as 0 and is no longer written.
    auto fade = [groupRef](float to, float d) {
        Engine::UI::CanvasGroup* g = groupRef.get();
        return Engine::Tween::To(
            g, [groupRef] { return groupRef ? groupRef->alpha : 0.0f; },
            [groupRef](float v) {
                if (groupRef) groupRef->alpha = v;
            },
            to, d);
    };
    // With the default duration of 1.5 this is 0.75 seconds.
    const float half = duration * 0.5f;
    Engine::Sequence seq = Engine::Sequence::Create().SetTarget(&t);
    switch (popupAnimation) {
    case PopupAnimation::MoveUpAndFade:
        // The move takes the full duration, while the fade is inserted at the midpoint: by default
        // the text is opaque until 0.75 and fully faded at 1.5.
        seq.Append(Engine::Tween::Move(t, s + defaultOffset, duration)).Insert(half, fade(0, half));
        break;
    case PopupAnimation::ScalePop:
        t.SetLocalScale({0, 0, 0});
        // Grows in the first half and shrinks in the second. Alpha stays 1 throughout, so the
        // callback clears it at the end to leave the slot hidden like the others.
        seq.Append(Engine::Tween::Scale(t, 1.0f, half).SetEase(Engine::Ease::InBounce))
            .Append(Engine::Tween::Scale(t, 0.0f, half).SetEase(Engine::Ease::InBounce))
            .AppendCallback([groupRef] {
                if (groupRef) groupRef->alpha = 0;
            });
        break;
    case PopupAnimation::ScaleUpDownAndFade:
        // Starts halfway along the offset, 150 units up by default, and stays there while it
        // grows.
        t.SetPosition(s + defaultOffset * 0.5f);
        t.SetLocalScale({0, 0, 0});
        // Join starts the fade together with the growth, but the fade lasts twice as long: 1.5
        // against 0.75 seconds by default.
        seq.Append(Engine::Tween::Scale(t, 1.0f, half)).Join(fade(0, duration));
        break;
    }
    // Kept so that the next popup to reach this slot can stop the sequence.
    _slotTweens[static_cast<size_t>(i)] = seq;
}

GameMessageUI::GameMessageUI(const GameMessageUI& o)
    : Component(o), view(o.view), message(o.message), _signalBus(o._signalBus),
      _gameSettings(o._gameSettings) {}

void GameMessageUI::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<Engine::SignalBus>(), injector.Resolve<GameSettings>());
}

void GameMessageUI::Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings) {
    _signalBus = signalBus;
    _gameSettings = gameSettings;
}

void GameMessageUI::OnEnable() {
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<GameMessageSignal>(this, &GameMessageUI::GameMessage);
    _subscribed = true;
}

void GameMessageUI::OnDisable() {
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<GameMessageSignal>(this, &GameMessageUI::GameMessage);
    _subscribed = false;
}

// The text is updated even when there is no view; showing and the timer need one.
void GameMessageUI::GameMessage(const GameMessageSignal& signal) {
    if (!_gameSettings || !_gameSettings->visualSettings.showMessage) return;
    if (message) {
        message->SetText(signal.Message);
        message->color = signal.TextColor;
    }
    if (!view) return;
    // The flag stays off while the timer below is in charge of hiding; Hide sets it to true again.
    view->autoHideAfterShow = false;
    view->Show();
    Invoke("Hide", 2.0f, [this] { Hide(); });
}

void GameMessageUI::Hide() {
    if (!view) return;
    view->Hide();
    view->autoHideAfterShow = true;
}

// Hides and shows again so that the appearance restarts even if the view is already visible. It
// changes neither the text nor the timer.
void GameMessageUI::ShowMessage() {
    if (!view) return;
    view->Hide(true);
    view->Show();
}

} // namespace Korvel
