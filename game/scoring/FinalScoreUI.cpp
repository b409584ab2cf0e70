/*
 * Runs the score panel as a chain: Prepare stores the targets and shrinks the panel to nothing,
 * Show scales it up and starts two counting routines, and the end of the score count launches the
 * coin icons. IncrementScoreTo can then raise the target and repeat the count and the burst.
 * Targets sit in the _final fields and displayed values in _entityScore and _currentScore, so a
 * count starts from the number currently shown. The callbacks capture this component by raw
 * pointer, and both bursts share _flying and _pulse.
 */
#include "game/scoring/FinalScoreUI.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"
#include "game/services/HapticManager.h"
#include "game/ui/UIUtils.h"

namespace Korvel {

REGISTER_COMPONENT(FinalScoreUI) {
    fields.Add("scorePnlOpenDuration", &FinalScoreUI::scorePnlOpenDuration)
        .Add("spreadFactor", &FinalScoreUI::spreadFactor)
        .Add("entityText", &FinalScoreUI::entityText)
        .Add("scoreText", &FinalScoreUI::scoreText)
        .Add("currencyTransform", &FinalScoreUI::currencyTransform)
        .Add("finalCurrencyTransform", &FinalScoreUI::finalCurrencyTransform)
        .Add("currencyPrefab", &FinalScoreUI::currencyPrefab);
}

// Copies settings, services and score values, but leaves out the tweens, the pulse, the routine id
// and _flying. A copy therefore cannot stop an animation or count that belongs to its source, and
// starts with no icons in flight.
FinalScoreUI::FinalScoreUI(const FinalScoreUI& o)
    : Component(o), scorePnlOpenDuration(o.scorePnlOpenDuration), spreadFactor(o.spreadFactor),
      entityText(o.entityText), scoreText(o.scoreText), currencyTransform(o.currencyTransform),
      finalCurrencyTransform(o.finalCurrencyTransform), currencyPrefab(o.currencyPrefab), _utils(o._utils),
      _storageManager(o._storageManager), _finalEntityScore(o._finalEntityScore),
      _finalCurrentScore(o._finalCurrentScore), _entityScore(o._entityScore), _currentScore(o._currentScore),
      _signalBus(o._signalBus), _hapticsManager(o._hapticsManager) {}

void FinalScoreUI::Inject(Engine::Injector& injector) {
    // Haptics are the one optional service here: TryResolve may leave the pointer null, and
    // CollectCoins tests it before each buzz.
    Construct(injector.Resolve<UIUtils>(), injector.Resolve<StorageManager>(),
              injector.Resolve<Engine::SignalBus>(), injector.TryResolve<Quillon::Native::HapticManager>());
}

void FinalScoreUI::Construct(UIUtils* utils, StorageManager* storageManager, Engine::SignalBus* signalBus,
                             Quillon::Native::HapticManager* hapticsManager) {
    _utils = utils;
    _storageManager = storageManager;
    _signalBus = signalBus;
    _hapticsManager = hapticsManager;
}

void FinalScoreUI::SetEntityScore(int32_t value) {
    _entityScore = value;
    if (entityText) entityText->SetText("x" + std::to_string(value));
}

void FinalScoreUI::SetCurrentScore(int32_t value) {
    _currentScore = value;
    if (scoreText) scoreText->SetText(std::to_string(value));
}

void FinalScoreUI::Prepare(int32_t entityScore, int32_t currentScore) {
    SetEntityScore(0);
    SetCurrentScore(0);
    _finalEntityScore = entityScore;
    _finalCurrentScore = currentScore;
    // An opening tween still running would scale the panel up again after the reset below, so it
    // is stopped first.
    _open.Kill();
    transform().SetLocalScale({0, 0, 0});
}

// Counting starts only once the panel is fully open. Here onComplete runs when the score count
// ends, before any coin has left; in IncrementScoreTo it waits for the first coin to land.
void FinalScoreUI::Show(std::function<void()> onComplete) {
    _open.Kill();
    _open = Engine::Tween::Scale(transform(), 1.0f, scorePnlOpenDuration).OnComplete([this, onComplete] {
        StartRoutine(UIUtils::IncrementScore(_entityScore, _finalEntityScore, 0.5f,
                                             [this](int32_t v) { SetEntityScore(v); }, {}));
        // The id is kept for the score count because IncrementScoreTo has to stop it. The entity
        // count keeps its target for the whole screen and is left to finish.
        _scoreCount = StartRoutine(UIUtils::IncrementScore(
            _currentScore, _finalCurrentScore, 0.25f, [this](int32_t v) { SetCurrentScore(v); },
            [this, onComplete] {
                // The callback runs before the burst, and the score is read after it. A callback
                // that calls IncrementScoreTo therefore also changes the size of this burst.
                if (onComplete) onComplete();
                CollectCoins(_finalCurrentScore, 10, {});
            }));
    });
}

// incrementTo is the new total, not an amount to add. Called with 600 while the panel shows 120 on
// its way to 300, it jumps to 300, counts to 600 and then launches a burst sized for 600.
void FinalScoreUI::IncrementScoreTo(int32_t incrementTo, std::function<void()> onComplete) {
    // A first count still running would keep writing its older target; the panel jumps to that
    // target and counts on from there.
    if (_scoreCount) StopRoutine(_scoreCount);
    _scoreCount = {};
    // This must read the old target before the next line overwrites it, or the panel would jump
    // straight to the new total with nothing left to count.
    SetCurrentScore(_finalCurrentScore);
    _finalCurrentScore = incrementTo;
    _scoreCount = StartRoutine(UIUtils::IncrementScore(
        _currentScore, incrementTo, 1.0f, [this](int32_t v) { SetCurrentScore(v); },
        [this, onComplete] { CollectCoins(_finalCurrentScore, 10, onComplete); }));
}

void FinalScoreUI::CollectCoins(int32_t coins, int32_t scale, std::function<void()> onComplete) {
    // Integer division drops the remainder: at scale 10, a score of 85 gives 8 icons, 5 gives
    // none, and 500 gives 50, cut to 20. A zero scale counts as no icons and avoids dividing by
    // zero.
    int32_t count = scale != 0 ? std::min<int32_t>(coins / scale, 20) : 0;
    // A missing prefab or end point skips the show but still completes, so a caller waiting on
    // onComplete is not left hanging.
    if (count <= 0 || !currencyPrefab || !currencyTransform || !finalCurrencyTransform) {
        if (onComplete) onComplete();
        return;
    }
    // The flag is shared by all icons of this burst and outlives the function, because the
    // callbacks hold copies of the pointer. Each burst gets its own flag, so a second one can
    // report again.
    auto reported = std::make_shared<bool>(false);
    const Engine::Vector3 from = currencyTransform->transform().position();
    for (int32_t k = 0; k < count; ++k) {
        Engine::GameObject* icon =
            world().Instantiate(*currencyPrefab, from, Engine::Math::Identity, &transform());
        ++_flying;
        // Scatter around the start point: with spreadFactor 100, each icon first drifts up to 100
        // units either way in x and y.
        Engine::Vector3 target =
            from + Engine::Vector3{Engine::Random::Range(-spreadFactor, spreadFactor),
                                   Engine::Random::Range(-spreadFactor, spreadFactor), 0};
        // The callbacks test this handle instead of using the raw pointer, as the icon may be gone
        // when a tween ends.
        Engine::Ref<Engine::GameObject> iconRef(icon);
        Engine::Transform& t = icon->transform();
        // The random delay of up to half a second plus two legs of half a second each makes icons
        // land between 1 and 1.5 seconds after the burst starts.
        Engine::Tween::Move(t, target, 0.5f)
            .SetDelay(Engine::Random::Range(0.0f, 0.5f))
            .OnComplete([this, iconRef, reported, onComplete] {
                if (!iconRef || !finalCurrencyTransform) return;
                Engine::Tween::Move(iconRef->transform(), finalCurrencyTransform->transform().position(),
                                    0.5f)
                    .OnComplete([this, iconRef, reported, onComplete] {
                        --_flying;
                        if (finalCurrencyTransform) {
                            Engine::Transform& counter = finalCurrencyTransform->transform();
                            // Icons can land less than the 0.4 seconds of one pulse apart.
                            // Stopping the old pulse and resetting the scale keeps the counter
                            // from growing from a half-finished one.
                            _pulse.Kill();
                            counter.SetLocalScale({1, 1, 1});
                            _pulse = Engine::Sequence::Create()
                                         .Append(Engine::Tween::Scale(counter, 1.25f, 0.2f))
                                         .Append(Engine::Tween::Scale(counter, 1.0f, 0.2f));
                        }
                        if (_hapticsManager)
                            _hapticsManager->HapticNotification(
                                Quillon::Native::HapticNotificationType::Success);
                        if (!*reported) {
                            *reported = true;
                            if (onComplete) onComplete();
                        }
                        if (iconRef) Engine::Destroy(iconRef.get());
                        if (_signalBus) _signalBus->Fire(CurrencyUpdateSignal{});
                    });
            });
    }
}

} // namespace Korvel
