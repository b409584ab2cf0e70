/*
 * Fills the option registry with callbacks and carries out the actions behind them. The registry
 * is set up once, when Current() is first called, while the game manager and save system arrive
 * separately through static setters. The actions look these up at the moment they run, so options
 * can be listed before either exists and stay listed after ForgetDependencies.
 */
#include "game/framework/DebugOptions.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/enemies/SkinConfig.h"
#include "game/flow/BuildNumberContainer.h"
#include "game/flow/GameManager.h"
#include "game/framework/ServiceLocator.h"
#include "game/persistence/ISaveSystem.h"
#include "game/persistence/SaveSystemJson.h"
#include "game/persistence/StorageManager.h"

#ifndef DISCRAIL_VERSION
// Used when the build defines no version; VersionNumber() then reports "0.0.0".
#define DISCRAIL_VERSION "0.0.0"
#endif

namespace Quillon::Lite {
namespace {
constexpr const char* kShowLogsKey = "SHOWLOGS";
}

Engine::Ref<Korvel::GameManager> DebugOptions::_gameManager;
// A plain pointer that does not own the save system, so ForgetDependencies has to run before that
// object is destroyed.
ISaveSystem* DebugOptions::_saveSystem = nullptr;

DebugOptions& DebugOptions::Current() {
    static DebugOptions current;
    return current;
}

// The callbacks capture this, which stays valid because the one instance is the static inside
// Current().
DebugOptions::DebugOptions() {
    auto& r = _registry;
    r.AddText(kBuildCategory, "VersionNumber", [this] { return VersionNumber(); });
    r.AddInt(kBuildCategory, "BuildNumber", [this] { return BuildNumber(); });
    r.AddInt(
        kRunCategory, "TargetFrameRate", [this] { return TargetFrameRate(); },
        [this](int v) { SetTargetFrameRate(v); });
    r.AddBool(
        kRunCategory, "ShowLogs", [this] { return ShowLogs(); }, [this](bool v) { SetShowLogs(v); });
    r.AddInt(
        kGameCategory, "SkipLevels", [this] { return SkipLevels(); }, [this](int v) { SetSkipLevels(v); });
    r.AddAction(kGameCategory, "SkipByLevels", [this] { SkipByLevels(); });
    r.AddAction(kItemsCategory, "UnlockAllSkins", [] { Korvel::SkinConfig().UnlockAllSkins(); });
    r.AddAction(kFrameworkCategory, "RemoveAllSavedData", [this] { RemoveAllSavedData(); });
}

void DebugOptions::AddGameDependencies(Korvel::GameManager* gameManager) {
    if (!gameManager) Engine::Log::Warning("GameManager is null!");
    _gameManager = gameManager;
}

void DebugOptions::AddFrameworkLiteDependencies(ISaveSystem* saveSystem) { _saveSystem = saveSystem; }

void DebugOptions::ForgetDependencies() {
    _gameManager = nullptr;
    _saveSystem = nullptr;
}

std::string DebugOptions::VersionNumber() const { return DISCRAIL_VERSION; }

int32_t DebugOptions::BuildNumber() const { return BuildNumberContainer::Instance()->BuildNumber(); }

void DebugOptions::SetTargetFrameRate(int32_t value) {
    _targetFrameRate = value;
    // Frame pacing reads the world's target; without a world there is nothing to pace yet.
    if (Engine::World::CurrentOrNull()) Engine::Time::SetTargetFrameRate(value);
}

// Reading has a side effect: the first call stores 0, so the key exists from then on. Any stored
// value other than 1 reads as off.
bool DebugOptions::ShowLogs() {
    if (Engine::Prefs::HasKey(kShowLogsKey)) return Engine::Prefs::GetInt(kShowLogsKey) == 1;
    Engine::Prefs::SetInt(kShowLogsKey, 0);
    return false;
}

void DebugOptions::SetShowLogs(bool value) { Engine::Prefs::SetInt(kShowLogsKey, value ? 1 : 0); }

void DebugOptions::SkipByLevels() {
    Korvel::GameManager* game = _gameManager.get();
    Korvel::StorageManager* storage = game ? game->storageManager() : nullptr;
    if (!storage) {
        Engine::Log::Warning("GameManager is null!");
        return;
    }
    // Has to be stored before the next-level call, which moves on from this value. With SkipLevels
    // at 1 the stored level is unchanged and the game simply goes to the next one.
    storage->SetCurrentLevel(storage->CurrentLevel() + _skipLevels - 1);
    game->Sim_LevelLoadNext();
}

// A save system handed in directly wins over one registered with the service locator. The result
// is null if neither has one.
ISaveSystem* DebugOptions::FindSaveSystem() const {
    if (_saveSystem) return _saveSystem;
    ISaveSystem* found = nullptr;
    ServiceLocator::Instance().TryGetService(found);
    return found;
}

void DebugOptions::RemoveAllSavedData() {
    ISaveSystem* save = FindSaveSystem();
    if (!save) {
        Engine::Log::Warning("Save system not found");
        return;
    }
    save->RemoveAllData();
    // Clearing leaves a file of bare stamps (and its digest); erasing means the files go too, so
    // the next start is a fresh one. The save system writes them again on its next save.
    if (auto* json = dynamic_cast<SaveSystemJson*>(save)) {
        json->Flush(); // the clearing write lands before the files go, not after
        // With an error code a failed removal does not throw, so trouble with the first file does
        // not keep the second from being tried.
        std::error_code ec;
        std::filesystem::remove(json->Path(), ec);
        // The suffix follows the full file name: "x.json" has its digest in "x.json_hash".
        std::filesystem::remove(json->Path().string() + "_hash", ec);
    }
    Engine::Log::Info("Debug options: the JSON save data was erased");
}

} // namespace Quillon::Lite
