#pragma once
// The engine log: info, warning and error lines to the console, an optional file, and an in-memory
// ring that tests and the debug panel read. Texts are passed through unchanged.
#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);

    template <typename... A>
    static void InfoF(fmt::format_string<A...> f, A&&... a) {
        Info(fmt::format(f, std::forward<A>(a)...));
    }
    template <typename... A>
    static void WarningF(fmt::format_string<A...> f, A&&... a) {
        Warning(fmt::format(f, std::forward<A>(a)...));
    }
    template <typename... A>
    static void ErrorF(fmt::format_string<A...> f, A&&... a) {
        Error(fmt::format(f, std::forward<A>(a)...));
    }

    // In-memory sink: the last entries (bounded), oldest first.
    static std::vector<LogEntry> Entries();
    static void ClearEntries();
    // True when some kept entry of that level contains `needle`.
    static bool Contains(std::string_view needle, LogLevel level);
    static bool Contains(std::string_view needle);
    static size_t Count(LogLevel level);
    // Every entry of that level written since the start, including those the ring has dropped.
    static size_t Total(LogLevel level);

    // Console output off keeps test runs readable; the memory sink always records.
    static void SetConsole(bool on);
    static void SetFile(const std::string& path);
};

} // namespace Engine
