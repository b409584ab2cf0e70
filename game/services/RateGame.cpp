/*
 * A completed level leads to a ticket request, and the ticket's arrival leads to the launch of the
 * review dialog. Both steps answer through callbacks, with the ticket kept in the object between
 * them. Initialize must follow injection, since without a signal bus it subscribes to nothing.
 */
#include "game/services/RateGame.h"

#include "engine/core/Log.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"

namespace Korvel {

RateGame::RateGame(StorageManager* storageManager, Engine::SignalBus* signalBus,
                   Engine::Sdk::IReviewService* review)
    : _storageManager(storageManager), _signalBus(signalBus), _reviewManager(review) {}

RateGame::~RateGame() {
    *_alive = false;
    Dispose();
}

void RateGame::Inject(Engine::Injector& injector) {
    _storageManager = injector.Resolve<StorageManager>();
    _signalBus = injector.Resolve<Engine::SignalBus>();
    // The review service is optional: without it, reaching a prompt level only logs a warning.
    _reviewManager = injector.TryResolve<Engine::Sdk::IReviewService>();
}

void RateGame::Initialize() {
    // The flag keeps a repeated Initialize from subscribing twice, which would ask for two reviews
    // per level.
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<LevelCompleteSignal>(this, &RateGame::ShowRatingWindow);
    _subscribed = true;
}

void RateGame::Dispose() {
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<LevelCompleteSignal>(this, &RateGame::ShowRatingWindow);
    _subscribed = false;
}

void RateGame::ShowRatingWindow() {
    if (!_storageManager) return;
    int level = _storageManager->CurrentLevel();
    if (level != 3 && level != 20) return;
    GetPlayReviewInfo();
}

void RateGame::GetPlayReviewInfo() {
    Engine::Log::Info("RateGame: Request App Review Flow");
    if (!_reviewManager) {
        Engine::Log::Warning("RateGame: Couldn't request App Review Flow");
        return;
    }
    // The answer may come after this object is gone; the weak pointer then fails to lock and this
    // is not touched.
    std::weak_ptr<bool> alive = _alive;
    _reviewManager->RequestReviewFlow(
        [this, alive](std::optional<Engine::Sdk::ReviewTicket> ticket, std::string) {
            if (!alive.lock()) return;
            if (!ticket)
                Engine::Log::Warning("RateGame: Couldn't request App Review Flow");
            else
                _playReviewInfo = ticket;
            // Also reached after a failed request; AppReviewFlow returns at once when no ticket is
            // held.
            AppReviewFlow();
        });
}

void RateGame::AppReviewFlow() {
    if (!_playReviewInfo || !_reviewManager) return;
    std::weak_ptr<bool> alive = _alive;
    Engine::Sdk::ReviewTicket ticket = *_playReviewInfo;
    _reviewManager->LaunchReviewFlow(ticket, [this, alive](bool ok, std::string) {
        if (!alive.lock()) return;
        // Dropped on success and failure alike, so a used ticket is not launched again.
        _playReviewInfo.reset();
        if (!ok) Engine::Log::Warning("Rate Game: App Review Flow did not work");
    });
}

} // namespace Korvel
