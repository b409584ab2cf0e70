#pragma once
// The pre-game screen: the level number and a start button, hidden for good once the level starts
// (by its button, the tap gate or an automatic start, which all fire LevelStartSignal). Its
// extended variant pulses a badge on the shop button while a shop item can be bought.
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

namespace Engine {
class SignalBus;
}

namespace Korvel {

class LevelManager;
class StorageManager;

class PreGameUI final : public Engine::Component {
    DR_COMPONENT(PreGameUI)
public:
    PreGameUI() = default;
    PreGameUI(const PreGameUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, StorageManager* storageManager, LevelManager* levelManager);
    void OnEnable() override;
    void OnDisable() override;

    void SetPreGameUI();
    void StartGame();
    void Debug_StartGame();
    bool levelStarted() const { return _levelStarted; }

    Engine::Ref<Engine::UI::View> view;
    Engine::Ref<Engine::UI::Text> levelText;
    Engine::Ref<Engine::UI::Button> startButton;

private:
    Engine::SignalBus* _signalBus = nullptr;
    StorageManager* _storageManager = nullptr;
    LevelManager* _levelManager = nullptr;
    bool _levelStarted = false;
    bool _subscribed = false;
    uint64_t _startToken = 0;
};

class PreGameExtendedUI final : public Engine::Component {
    DR_COMPONENT(PreGameExtendedUI)
public:
    PreGameExtendedUI() = default;
    PreGameExtendedUI(const PreGameExtendedUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(LevelManager* levelManager, Engine::SignalBus* signalBus);
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // The argument (the view's visibility) is not needed: the badge follows the stored flag.
    void LoadPreGame(float visibility = 1);
    void SetNotificationOfShop(bool value);
    void Debug_StartGame();
    bool levelStarted() const { return _levelStarted; }

    Engine::Ref<Engine::UI::Image> shopNotificationImg;
    Engine::Ref<Engine::UI::View> view;
    Engine::Ref<Engine::UI::View> shopView;

private:
    LevelManager* _levelManager = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    Engine::Tween _shopNotiTween;
    bool _levelStarted = false;
    bool _subscribed = false;
    Engine::Ref<Engine::UI::View> _listening;
    uint64_t _visibilityToken = 0;
};

} // namespace Korvel
