#pragma once
// The options page of the debug panel, one for the whole run: the build identity, a frame-rate
// override, the "SHOWLOGS" switch, a level skip, unlocking every skin and erasing the JSON save
// data, all listed in
// registry() so the panel (or a test, or a headless tool) reaches them by name. The game and the
// save system are handed in once the global part is built and forgotten when it goes; an action
// whose dependency is missing logs why and changes nothing.
#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/OptionRegistry.h"

namespace Korvel {
class GameManager;
}

namespace Quillon::Lite {

class ISaveSystem;

class DebugOptions {
public:
    static DebugOptions& Current();

    static void AddGameDependencies(Korvel::GameManager* gameManager);
    static void AddFrameworkLiteDependencies(ISaveSystem* saveSystem);
    // Drops both dependencies (the global part that held them is going).
    static void ForgetDependencies();

    std::string VersionNumber() const;
    int32_t BuildNumber() const;
    int32_t TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int32_t value);
    bool ShowLogs();
    void SetShowLogs(bool value);
    int32_t SkipLevels() const { return _skipLevels; }
    void SetSkipLevels(int32_t value) { _skipLevels = value; }

    // Stores the level SkipLevels - 1 above the current one, then asks the game for the next
    // level, which adds the last one: from level 5 with 60, level 65 is loaded.
    void SkipByLevels();
    // Erases the JSON save data: the save file and its digest are gone; prefs.db is untouched.
    void RemoveAllSavedData();

    Engine::OptionRegistry& registry() { return _registry; }

    static constexpr const char* kGameCategory = "Vantor";
    // The skin configuration's unlock of every skin (it reads nothing of the level's choice).
    static constexpr const char* kItemsCategory = "Korvel.Items";
    static constexpr const char* kFrameworkCategory = "Framework Lite Utils";
    static constexpr const char* kBuildCategory = "Build";
    static constexpr const char* kRunCategory = "Run";

private:
    DebugOptions();
    ISaveSystem* FindSaveSystem() const;

    Engine::OptionRegistry _registry;
    int32_t _skipLevels = 60;
    int32_t _targetFrameRate = 45;
    static Engine::Ref<Korvel::GameManager> _gameManager;
    static ISaveSystem* _saveSystem;
};

} // namespace Quillon::Lite
