#pragma once
// The win screen's score panel. It pops open, counts the kill count and the level score up from
// zero, then bursts coin icons out of the panel that fly one by one into the currency counter,
// pulsing it, buzzing the phone and refreshing the currency display at every arrival. After a
// rewarded doubling it counts up again and sends a second burst, whose first arriving coin hands
// control back. The coins are decoration: the currency itself is credited by the game manager and
// the win screen.
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace Engine {
class SignalBus;
}
namespace Quillon::Native {
class HapticManager;
}

namespace Korvel {

class StorageManager;
class UIUtils;

class FinalScoreUI final : public Engine::Component {
    DR_COMPONENT(FinalScoreUI)
public:
    FinalScoreUI() = default;
    FinalScoreUI(const FinalScoreUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(UIUtils* utils, StorageManager* storageManager, Engine::SignalBus* signalBus,
                   Quillon::Native::HapticManager* hapticsManager);

    void Prepare(int32_t entityScore, int32_t currentScore);
    void Show(std::function<void()> onComplete);
    void IncrementScoreTo(int32_t incrementTo, std::function<void()> onComplete);
    // One icon stands for `scale` coins, at most 20 icons; none when coins / scale is not positive
    // (then onComplete runs at once). The first icon to arrive runs onComplete.
    void CollectCoins(int32_t coins, int32_t scale, std::function<void()> onComplete);

    int32_t EntityScore() const { return _entityScore; }
    void SetEntityScore(int32_t value);
    int32_t CurrentScore() const { return _currentScore; }
    void SetCurrentScore(int32_t value);
    int32_t finalCurrentScore() const { return _finalCurrentScore; }
    int flyingCoins() const { return _flying; }

    float scorePnlOpenDuration = 1;
    float spreadFactor = 100;
    Engine::Ref<Engine::UI::Text> entityText;
    Engine::Ref<Engine::UI::Text> scoreText;
    Engine::Ref<Engine::UI::RectTransform> currencyTransform;
    Engine::Ref<Engine::UI::RectTransform> finalCurrencyTransform;
    Engine::Ref<Engine::GameObject> currencyPrefab;

private:
    UIUtils* _utils = nullptr;
    StorageManager* _storageManager = nullptr;
    int32_t _finalEntityScore = 0;
    int32_t _finalCurrentScore = 0;
    int32_t _entityScore = 0;
    int32_t _currentScore = 0;
    Engine::SignalBus* _signalBus = nullptr;
    Quillon::Native::HapticManager* _hapticsManager = nullptr;
    int _flying = 0;
    Engine::Tween _open;
    Engine::Sequence _pulse;
    Engine::RoutineId _scoreCount{};
};

} // namespace Korvel
