#pragma once
// The small pieces of the level's screens: the tutorial overlay hidden at the first start, the
// status line that replays its appearance for every game message, the restart button, and the
// switch that gives every text of the loaded scenes one font.
#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/flow/Signals.h"

namespace Engine {
class SignalBus;
}

namespace Korvel {

struct GameSettings;

class TutorialUI final : public Engine::Component {
    DR_COMPONENT(TutorialUI)
public:
    TutorialUI() = default;
    TutorialUI(const TutorialUI& o) : Component(o), view(o.view), m_signalBus(o.m_signalBus) {}

    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLevelStart();

    Engine::Ref<Engine::UI::View> view; // the view on the same object when left empty

private:
    Engine::SignalBus* m_signalBus = nullptr;
    bool _subscribed = false;
};

class CountdownUI final : public Engine::Component {
    DR_COMPONENT(CountdownUI)
public:
    CountdownUI() = default;
    CountdownUI(const CountdownUI& o)
        : Component(o), statusView(o.statusView), statusText(o.statusText), m_signalBus(o.m_signalBus) {}

    void Inject(Engine::Injector& injector) override;
    void OnEnable() override;
    void OnDisable() override;
    void ShowCount(const GameMessageSignal& signal);

    Engine::Ref<Engine::UI::View> statusView;
    Engine::Ref<Engine::UI::Text> statusText;

private:
    Engine::SignalBus* m_signalBus = nullptr;
    bool _subscribed = false;
};

class RestartButton final : public Engine::Component {
    DR_COMPONENT(RestartButton)
public:
    RestartButton() = default;
    RestartButton(const RestartButton& o) : Component(o), _gameSettings(o._gameSettings) {}

    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnClick_Restart() { LoadSame(); }
    // Loads the active scene again by its name, replacing every loaded scene, and brings the
    // interface scene back when the settings ask for it.
    void LoadSame();

private:
    GameSettings* _gameSettings = nullptr;
    Engine::Ref<Engine::UI::Button> _restartButton;
    uint64_t _token = 0;
};

class GlobalUI final : public Engine::Component {
    DR_COMPONENT(GlobalUI)
public:
    // Every text element of the loaded scenes gets `font`.
    void SetFont(const std::shared_ptr<Engine::UI::Font>& font);
};

} // namespace Korvel
