#pragma once
// Asks the store's review service for its rating dialog when a level is won at the two fixed
// points of progress (stored level 3 and 20), with no memory of earlier prompts. A plain object,
// initialised and disposed by the global container. The request and the launch are chained: the
// launch runs only once a ticket has arrived, and either failing only logs, never holding up play.
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "engine/sdk/ReviewService.h"

namespace Korvel {

class StorageManager;

class RateGame final : public Engine::IInitializable, public Engine::IDisposable {
public:
    RateGame() = default;
    RateGame(StorageManager* storageManager, Engine::SignalBus* signalBus,
             Engine::Sdk::IReviewService* review);
    ~RateGame() override;

    void Inject(Engine::Injector& injector);
    void Initialize() override;
    void Dispose() override;

    void ShowRatingWindow();

    bool holdsTicket() const { return _playReviewInfo.has_value(); }

private:
    void GetPlayReviewInfo();
    void AppReviewFlow();

    StorageManager* _storageManager = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    Engine::Sdk::IReviewService* _reviewManager = nullptr;
    std::optional<Engine::Sdk::ReviewTicket> _playReviewInfo;
    bool _subscribed = false;
    // Callbacks of the service outlive nothing: they check this before touching the object.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Korvel
