#pragma once
// The two end-of-level screens, each with a panel that pops open and one set of rewarded-video
// buttons (claim, and a skip button shown after a delay).
//
// Win: the level number, the star row and the score panel. The stars rate the throwing: every
// win earns one, a second for at least two kills in five discs, a third for three in four.
// Watching the video doubles the level score and pays
// the extra score as currency (the first half was paid when the level was won), then the panel
// counts up and sends its coins; skipping continues at once. Either way the screen then leaves
// for the gift box when a gift item is due, otherwise for the next level.
//
// Lose: with instantRestart (the default) a failed level restarts at once and the screen is never
// seen. Otherwise it shows the level number a little later; watching the video skips the level (it
// counts as won and the next level loads), skipping retries it.
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/flow/Signals.h"
#include "game/scoring/StarsAndGems.h"
#include "game/services/RewardedVideoButtonsUI.h"

namespace Engine {
class SignalBus;
}

namespace Korvel {

class FinalScoreUI;
class StorageManager;
struct GameSettings;
struct GeneralSettings;

class WinUI final : public Engine::Component {
    DR_COMPONENT(WinUI)
public:
    WinUI() = default;
    WinUI(const WinUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings, StorageManager* storageManager);
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnLevelComplete(const LevelCompleteSignal& signal);
    void ShowWinView();
    void ShowView();
    // The video's reward was paid: doubles the score once.
    void ClaimReward();
    // The skip button, or the end of the doubled coin burst.
    void ShowNext();

    bool rewardClaimed() const { return _rewardClaimed; }
    FinalScoreUI* finalScoreUI() const { return _finalScoreUI.get(); }
    // Stars for a won level: 1, 2 or 3 by kills per disc thrown (a level won without a throw
    // earns all three).
    static int StarsFor(int32_t kills, int32_t discs);
    int StarsEarned() const { return StarsFor(_stats.TotalKillCounter, _stats.DiscCounter); }

    float victoryPnlOpenDuration = 0.5f;
    Engine::Ref<Engine::UI::View> view; // the view on the same object when left empty
    Engine::Ref<Engine::UI::Text> levelText;
    Engine::Ref<Engine::GameObject> victoryPnl;
    Engine::Ref<RewardedVideoButtonsUI> rewardedVideoButtonsUI;
    Engine::Ref<StarManager> starManager; // filled once the panel has opened
    float starDuration = 0.35f;

private:
    void OnLevelStats(const LevelStatsSignal& s) { _stats = s; }
    // The gift box's turn: while a gift item is still locked, open the level's gift box, which then
    // requests the next level itself, and answer true.
    bool OpenGiftBoxIfDue();

    Engine::SignalBus* _signalBus = nullptr;
    GameSettings* _gameSettings = nullptr;
    StorageManager* _storageManager = nullptr;
    Engine::Ref<FinalScoreUI> _finalScoreUI;
    LevelStatsSignal _stats;
    Engine::Tween _open;
    bool _subscribed = false;
    bool _rewardClaimed = false;
    bool _left = false;
    Engine::Ref<RewardedVideoButtonsUI> _listening;
    uint64_t _claimToken = 0, _cancelToken = 0;
};

class LoseUI final : public Engine::Component {
    DR_COMPONENT(LoseUI)
public:
    LoseUI() = default;
    LoseUI(const LoseUI& o);

    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings, GeneralSettings* generalSettings,
                   StorageManager* storageManager);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void LevelWin();
    void ShowViewAfter();
    void ShowView();
    // Skip, or the instant restart: the same level again.
    void LevelFail();
    // The video's reward was paid: the level counts as won and the next one loads.
    void LoadNext();

    bool settled() const { return _end; }

    Engine::Ref<Engine::GameObject> losePnl;
    Engine::Ref<Engine::UI::View> view; // the view on the same object when left empty
    Engine::Ref<Engine::UI::Text> levelCompleteText;
    Engine::Ref<RewardedVideoButtonsUI> rewardedVideoButtonsUI;

private:
    Engine::SignalBus* _signalBus = nullptr;
    GameSettings* _gameSettings = nullptr;
    GeneralSettings* _generalSettings = nullptr;
    StorageManager* _storageManager = nullptr;
    bool _end = false;
    // The screen has asked for a level once; a second tap must not ask again.
    bool _left = false;
    bool _subscribed = false;
    Engine::Tween _open;
    Engine::Ref<RewardedVideoButtonsUI> _listening;
    uint64_t _claimToken = 0, _cancelToken = 0;
};

} // namespace Korvel
