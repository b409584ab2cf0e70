#pragma once
// The disc's and the slicer's extra debug log, on while the preference "SHOWLOGS" holds 1 (the
// debug panel's switch).
#include <string_view>

namespace Vantor {

bool ShowLogs();
// Logs at info level while ShowLogs().
void DebugLog(std::string_view text);

} // namespace Vantor
