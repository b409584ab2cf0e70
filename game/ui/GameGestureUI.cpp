/*
 * Shows one image at a screen point and swaps its sprite to match the latest gesture. Signals are
 * received between OnEnable and OnDisable and passed to UpdateGesture, which does nothing while
 * the settings turn hints off. Otherwise it first undoes what the previous gesture left behind
 * (tween, enabled state, alpha) and then picks the new picture. Of the gestures, only the upward
 * swipe is animated.
 */
#include "game/ui/GameGestureUI.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "engine/render/Camera.h"
#include "game/flow/GameSettings.h"

namespace Korvel {

REGISTER_COMPONENT(GameGestureUI) {
    fields.Add("cursorSprite", &GameGestureUI::cursorSprite)
        .Add("tapSprite", &GameGestureUI::tapSprite)
        .Add("dragSprite", &GameGestureUI::dragSprite)
        .Add("swipeSprite", &GameGestureUI::swipeSprite)
        .Add("spriteRenderer", &GameGestureUI::spriteRenderer);
}

void GameGestureUI::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<Engine::SignalBus>(), injector.Resolve<GameSettings>());
}

void GameGestureUI::Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings) {
    _signalBus = signalBus;
    _gameSettings = gameSettings;
}

bool GameGestureUI::ShowGestures() const {
    return _gameSettings && _gameSettings->visualSettings.showGestures;
}

void GameGestureUI::Awake() {
    _camera = Engine::Camera::main();
    // The alpha must be read before the UpdateGesture call below, which writes _authoredAlpha back
    // into the image.
    if (spriteRenderer) _authoredAlpha = spriteRenderer->color.a;
    if (!ShowGestures() && spriteRenderer) spriteRenderer->gameObject().SetActive(false);
    UpdateGesture(GestureType::None, {0, 0, 0});
}

void GameGestureUI::OnEnable() {
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<GameGestureSignal>(this, &GameGestureUI::GestureUpdateSignal);
    _subscribed = true;
}

void GameGestureUI::OnDisable() {
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<GameGestureSignal>(this, &GameGestureUI::GestureUpdateSignal);
    _subscribed = false;
}

void GameGestureUI::GestureUpdateSignal(const GameGestureSignal& signal) {
    UpdateGesture(signal.GestureType, signal.ScreenPosition);
}

void GameGestureUI::UpdateGesture(GestureType gestureType, const Engine::Vector3& screenPosition) {
    if (!ShowGestures() || !spriteRenderer) return;
    Engine::UI::Image& image = *spriteRenderer;
    // Stop a swipe still in flight first; otherwise it would keep moving the image, and its
    // completion would blank the new picture.
    _swipe.Kill();
    image.transform().SetPosition({screenPosition.x, screenPosition.y, 0});
    image.SetEnabled(true);
    // A finished upward swipe leaves alpha at 0, so the next gesture would be invisible without
    // this.
    image.color.a = _authoredAlpha;
    switch (gestureType) {
    case GestureType::None:
        image.sprite = nullptr;
        image.SetEnabled(false);
        break;
    case GestureType::Cursor:
        image.sprite = cursorSprite;
        break;
    case GestureType::Tap:
        image.sprite = tapSprite;
        break;
    case GestureType::Drag:
        image.sprite = dragSprite;
        break;
    case GestureType::SwipeUp: {
        image.sprite = swipeSprite;
        Engine::Ref<Engine::UI::Image> ref(&image);
        // Rises 200 units in half a second: a swipe at y = 300 ends at y = 500. The callback holds
        // a Ref, which it tests in case the image is gone by then.
        _swipe = Engine::Tween::MoveY(image.transform(), screenPosition.y + 200, 0.5f).OnComplete([ref] {
            // A picture-less image would draw a plain box: the cleared hint draws nothing.
            if (!ref) return;
            ref->sprite = nullptr;
            ref->color.a = 0;
        });
        break;
    }
    case GestureType::SwipeDown:
    case GestureType::SwipeLeft:
    case GestureType::SwipeRight:
        image.sprite = swipeSprite;
        break;
    }
}

} // namespace Korvel
