#include "game/persistence/SafeSave.h"

#include <exception>

#include "engine/core/Log.h"

namespace Quillon::Lite {

bool SaveOrReport(ISaveSystem& save, SaveMode saveMode, std::string_view moment) {
    try {
        save.SaveData(saveMode);
        return true;
    } catch (const std::exception& e) {
        Engine::Log::ErrorF("QUILLON LITE: the save {} failed: {}; the game goes on with its data in memory",
                            moment, e.what());
        return false;
    }
}

} // namespace Quillon::Lite
