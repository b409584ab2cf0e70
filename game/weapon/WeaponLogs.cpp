/*
 * Reads the switch from the preferences at every call, so a change applies from the next message
 * on.
 */
#include "game/weapon/WeaponLogs.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace Vantor {

namespace {
constexpr const char* kShowLogsKey = "SHOWLOGS";
}

bool ShowLogs() { return Engine::Prefs::HasKey(kShowLogsKey) && Engine::Prefs::GetInt(kShowLogsKey) == 1; }

void DebugLog(std::string_view text) {
    if (ShowLogs()) Engine::Log::Info(text);
}

} // namespace Vantor
