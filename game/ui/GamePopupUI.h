#pragma once
// Short callouts (combo, bounce, perfect hit) shown at a point of the world: a ring of reusable
// text elements, each with its canvas group, and one of three animations. The (n + 1)-th popup
// within one animation takes over the first one's element; the earlier animation on that element
// is stopped so it cannot hide the newer text.
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/flow/Signals.h"

namespace Engine {
class SignalBus;
}

namespace Korvel {

struct GameSettings;

class GamePopupUI final : public Engine::Component {
    DR_COMPONENT(GamePopupUI)
public:
    GamePopupUI() = default;
    GamePopupUI(const GamePopupUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Popup(const GamePopupSignal& signal);
    void ShowPopup(const Engine::Vector3& worldPosition, const std::string& message,
                   const Engine::Color& textColor, PopupAnimation popupAnimation);
    void ShowPopupDebug(const Engine::Vector3& endPosOffset);
    int lastIndex() const { return _lastIndex; }

    std::vector<Engine::Ref<Engine::UI::Text>> popupTexts;
    std::vector<Engine::Ref<Engine::UI::CanvasGroup>> popupCgs;
    Engine::Vector3 defaultOffset{0, 300, 0};
    float duration = 1.5f;

private:
    Engine::SignalBus* _signalBus = nullptr;
    GameSettings* _gameSettings = nullptr;
    int _lastIndex = 0;
    bool _subscribed = false;
    // The running animation of each slot.
    std::vector<Engine::Sequence> _slotTweens;
};

// A centred message shown for two seconds. A second message within those two seconds is hidden
// by the first one's timer: messages are meant to be rare.
class GameMessageUI final : public Engine::Component {
    DR_COMPONENT(GameMessageUI)
public:
    GameMessageUI() = default;
    GameMessageUI(const GameMessageUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings);
    void OnEnable() override;
    void OnDisable() override;

    void GameMessage(const GameMessageSignal& signal);
    void Hide();
    void ShowMessage();

    Engine::Ref<Engine::UI::View> view;
    Engine::Ref<Engine::UI::Text> message;

private:
    Engine::SignalBus* _signalBus = nullptr;
    GameSettings* _gameSettings = nullptr;
    bool _subscribed = false;
};

} // namespace Korvel
