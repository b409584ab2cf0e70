#include "game/persistence/SafeSave.h"

#include <exception>

#include "engine/core/Log.h"

namespace Quillon::Lite {

bool SaveOrReport(ISaveSystem& save, SaveMode saveMode, std::string_view moment) {
    try {
        save.SaveData(saveMode);
        // This is the last moment the app may run: the save is on disk before it returns.
        if (save.Flush()) return true;
        Engine::Log::ErrorF(
            "QUILLON LITE: the save {} failed: the disk refused it; the game goes on with its "
            "data in memory",
            moment);
        return false;
    } catch (const std::exception& e) {
        Engine::Log::ErrorF("QUILLON LITE: the save {} failed: {}; the game goes on with its data in memory",
                            moment, e.what());
        return false;
    }
}

} // namespace Quillon::Lite
