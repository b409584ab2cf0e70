#pragma once
// The in-level HUD: the current and next level numbers either side of the progress bar along the
// track, and the running score, which counts up to the stored score at every change. Hidden until
// the level starts and again when it is won; a failed level keeps it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/flow/Signals.h"

namespace Engine {
class SignalBus;
}

namespace Korvel {

class StorageManager;
class UIUtils;

class GameUI final : public Engine::Component {
    DR_COMPONENT(GameUI)
public:
    GameUI() = default;
    GameUI(const GameUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(StorageManager* storageManager, Engine::SignalBus* signalBus, UIUtils* utils);
    void OnEnable() override;
    void OnDisable() override;

    void ShowUI();
    void HideUI();
    void StatusUpdate(const ProgressUpdateSignal& signal);
    void ScoreUpdate(const ScoreUpdateSignal& signal);
    void EntityUpdate(const EntityUpdateSignal&) {}

    int32_t Score() const { return _score; }
    void SetScore(int32_t value);

    Engine::Ref<Engine::UI::Text> currentLevel;
    Engine::Ref<Engine::UI::Text> nextLevel;
    Engine::Ref<Engine::UI::Progressor> progressor;
    Engine::Ref<Engine::UI::View> gameView;
    Engine::Ref<Engine::UI::Text> scoreText;

private:
    StorageManager* _storageManager = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    UIUtils* _utils = nullptr;
    int32_t _score = 0;
    bool _subscribed = false;
};

} // namespace Korvel
