/*
 * Passes progress through to the preferences store and announces changes of the in-memory counters
 * on the signal bus. Level, currency, high score and gift progress are not cached, so each read
 * goes back to Prefs and may itself write a default. The score and entity setters store first and
 * fire afterwards, because the signals are built empty and a listener has to read the new value
 * from here.
 */
#include "game/persistence/StorageManager.h"

#include "engine/core/Prefs.h"
#include "engine/di/Container.h"
#include "game/flow/Signals.h"

namespace Korvel {

using Engine::Prefs;

void StorageManager::Inject(Engine::Injector& injector) { _signalBus = injector.Bus(); }

template <typename S>
void StorageManager::Fire() {
    // Without a bus the signal is dropped, but the caller's value is already stored.
    if (_signalBus) _signalBus->Fire(S{});
}

int32_t StorageManager::LoadOrCreateKeyInt(const std::string& key, int32_t defaultValue) {
    // Tests the key, not the value, so a stored 0 counts as present and is not replaced by the
    // default.
    if (Prefs::HasKey(key)) return Prefs::GetInt(key, defaultValue);
    Prefs::SetInt(key, defaultValue);
    return defaultValue;
}

float StorageManager::LoadOrCreateKeyFloat(const std::string& key, float defaultValue) {
    if (Prefs::HasKey(key)) return Prefs::GetFloat(key, defaultValue);
    Prefs::SetFloat(key, defaultValue);
    return defaultValue;
}

int32_t StorageManager::CurrentLevel() { return LoadOrCreateKeyInt(LEVEL_KEY, 1); }
void StorageManager::SetCurrentLevel(int32_t value) { Prefs::SetInt(LEVEL_KEY, value); }
int32_t StorageManager::Currency() { return LoadOrCreateKeyInt(CURRENCY_KEY, 0); }
void StorageManager::SetCurrency(int32_t value) { Prefs::SetInt(CURRENCY_KEY, value); }
int32_t StorageManager::HighScore() { return LoadOrCreateKeyInt(HIGHSCORE_KEY, 1); }
void StorageManager::SetHighScore(int32_t value) { Prefs::SetInt(HIGHSCORE_KEY, value); }
float StorageManager::GiftProgress() { return LoadOrCreateKeyFloat(GIFTPROGRESS_KEY, 0.0f); }
void StorageManager::SetGiftProgress(float value) { Prefs::SetFloat(GIFTPROGRESS_KEY, value); }

void StorageManager::SetCurrentScore(int32_t value) {
    _currentScore = value;
    // The high score starts at 1: on a fresh store a score of 1 leaves it alone and 2 raises it.
    if (HighScore() < value) SetHighScore(value);
    Fire<ScoreUpdateSignal>();
}

void StorageManager::SetCurrentEntity(int32_t value) {
    // With a total of 5, -2 becomes 0 and 9 becomes 5. The total starts at 0, so it must be set
    // first or a positive value ends up as 0.
    _currentEntity = value < 0 ? 0 : (value > _totalEntities ? _totalEntities : value);
    Fire<EntityUpdateSignal>();
}

void StorageManager::SetTotalEntities(int32_t value) {
    _totalEntities = value;
    Fire<EntityUpdateSignal>();
}

bool StorageManager::GameSettingsAvailable() { return Prefs::HasKey(GAMESETTINGS_KEY); }
void StorageManager::SaveGameSettings(const std::string& jsonString) {
    Prefs::SetString(GAMESETTINGS_KEY, jsonString);
}

// Unlike the numeric getters this writes nothing for a missing key, and nullopt keeps that case
// apart from a stored empty text.
std::optional<std::string> StorageManager::LoadGameSettings() {
    if (!Prefs::HasKey(GAMESETTINGS_KEY)) return std::nullopt;
    return Prefs::GetString(GAMESETTINGS_KEY);
}

} // namespace Korvel
