#pragma once
// The single owner of the player's progress: level, currency, high score and gift progress in the
// preferences store, the in-game settings record as JSON text, and three per-level counters kept
// in memory. Reading a missing numeric key writes its default, so a fresh install ends up with
// every key present. None of the operations fails: a missing key is its default.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace Engine {
class Injector;
class SignalBus;
} // namespace Engine

namespace Korvel {

class StorageManager {
public:
    void Inject(Engine::Injector& injector);
    void SetSignalBus(Engine::SignalBus* bus) { _signalBus = bus; }

    int32_t LoadOrCreateKeyInt(const std::string& key, int32_t defaultValue);
    float LoadOrCreateKeyFloat(const std::string& key, float defaultValue);

    int32_t CurrentLevel();
    void SetCurrentLevel(int32_t value);
    // The level after `level`: the largest level number stays where it is instead of wrapping
    // round to a negative one.
    static int32_t NextLevel(int32_t level) {
        return level == std::numeric_limits<int32_t>::max() ? level : level + 1;
    }
    // Setting the currency fires nothing: displays refresh on CurrencyUpdateSignal.
    int32_t Currency();
    void SetCurrency(int32_t value);
    int32_t HighScore();
    void SetHighScore(int32_t value);
    float GiftProgress();
    void SetGiftProgress(float value);

    // Raises the high score when passed, then fires ScoreUpdateSignal.
    int32_t CurrentScore() const { return _currentScore; }
    void SetCurrentScore(int32_t value);
    // Clamped to 0..TotalEntities, then EntityUpdateSignal.
    int32_t CurrentEntity() const { return _currentEntity; }
    void SetCurrentEntity(int32_t value);
    // Stored as given, then EntityUpdateSignal.
    int32_t TotalEntities() const { return _totalEntities; }
    void SetTotalEntities(int32_t value);

    bool GameSettingsAvailable();
    void SaveGameSettings(const std::string& jsonString);
    std::optional<std::string> LoadGameSettings();

private:
    static constexpr const char* LEVEL_KEY = "LEVELKEY";
    static constexpr const char* CURRENCY_KEY = "CURRENCYKEY";
    static constexpr const char* HIGHSCORE_KEY = "HIGHSCOREKEY";
    static constexpr const char* GIFTPROGRESS_KEY = "GIFTPROGRESSKEY";
    static constexpr const char* GAMESETTINGS_KEY = "GAMESETTINGSKEY";

    template <typename S>
    void Fire();

    Engine::SignalBus* _signalBus = nullptr;
    int32_t _currentScore = 0;
    int32_t _currentEntity = 0;
    int32_t _totalEntities = 0;
};

} // namespace Korvel
