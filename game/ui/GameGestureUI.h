#pragma once
// A hand or cursor picture at a screen position hinting at a gesture (tap, drag, swipe), driven by
// GameGestureSignal. Nothing in the levels fires it yet, so in play the hint only hides itself
// when it wakes; a tutorial can drive it through the signal.
#include <memory>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/flow/Signals.h"

namespace Engine {
class Camera;
class SignalBus;
} // namespace Engine

namespace Korvel {

struct GameSettings;

class GameGestureUI final : public Engine::Component {
    DR_COMPONENT(GameGestureUI)
public:
    GameGestureUI() = default;
    GameGestureUI(const GameGestureUI& o)
        : Component(o), cursorSprite(o.cursorSprite), tapSprite(o.tapSprite), dragSprite(o.dragSprite),
          swipeSprite(o.swipeSprite), spriteRenderer(o.spriteRenderer), _signalBus(o._signalBus),
          _gameSettings(o._gameSettings) {}

    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void GestureUpdateSignal(const GameGestureSignal& signal);
    void UpdateGesture(GestureType gestureType, const Engine::Vector3& screenPosition);

    std::shared_ptr<Engine::UI::Sprite> cursorSprite;
    std::shared_ptr<Engine::UI::Sprite> tapSprite;
    std::shared_ptr<Engine::UI::Sprite> dragSprite;
    std::shared_ptr<Engine::UI::Sprite> swipeSprite;
    Engine::Ref<Engine::UI::Image> spriteRenderer;

private:
    bool ShowGestures() const;

    Engine::Camera* _camera = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    GameSettings* _gameSettings = nullptr;
    bool _subscribed = false;
    Engine::Tween _swipe;
    float _authoredAlpha = 1;
};

} // namespace Korvel
