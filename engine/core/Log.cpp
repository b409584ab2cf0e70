/*
 * Sends each line to a bounded in-memory queue, to stderr unless the console is off, and to a file
 * when one is set. One mutex guards the shared state, which is built on first use, so logging
 * works even during static initialisation. The queries read the queue or the running totals, not
 * the file.
 */
#include "engine/core/Log.h"

#include <deque>
#include <mutex>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace Engine {
namespace {

constexpr size_t kMemoryCapacity = 4096;

struct LogState {
    std::mutex mutex;
    std::deque<LogEntry> entries;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    bool consoleOn = true;
    // Indexed by LogLevel: Info 0, Warning 1, Error 2. A new level needs a larger array.
    size_t totals[3] = {0, 0, 0};

    LogState() {
        console = spdlog::stderr_color_mt("discrail");
        console->set_pattern("[%l] %v");
        console->set_level(spdlog::level::info);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view text) {
    auto& s = State();
    // The loggers are copied under the lock and used after it is released, so slow output does not
    // block other users of the state. The copied pointer also keeps a file logger alive if SetFile
    // replaces it meanwhile.
    std::shared_ptr<spdlog::logger> console, file;
    {
        std::lock_guard lock(s.mutex);
        s.entries.push_back({level, std::string(text)});
        ++s.totals[static_cast<int>(level)];
        // At 4096 kept entries, the next push makes 4097 and the oldest is dropped.
        if (s.entries.size() > kMemoryCapacity) s.entries.pop_front();
        if (s.consoleOn) console = s.console;
        file = s.file;
    }
    auto lvl = level == LogLevel::Info      ? spdlog::level::info
               : level == LogLevel::Warning ? spdlog::level::warn
                                            : spdlog::level::err;
    // The text goes in as an argument, so braces in it are not read as format fields.
    if (console) console->log(lvl, "{}", text);
    if (file) file->log(lvl, "{}", text);
}

} // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

std::vector<LogEntry> Log::Entries() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return {s.entries.begin(), s.entries.end()};
}

// The totals are left alone, so Total still counts the cleared lines.
void Log::ClearEntries() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

bool Log::Contains(std::string_view needle, LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& e : s.entries)
        if (e.level == level && e.text.find(needle) != std::string::npos) return true;
    return false;
}

bool Log::Contains(std::string_view needle) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& e : s.entries)
        if (e.text.find(needle) != std::string::npos) return true;
    return false;
}

size_t Log::Count(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    size_t n = 0;
    for (auto& e : s.entries)
        n += e.level == level;
    return n;
}

size_t Log::Total(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.totals[static_cast<int>(level)];
}

void Log::SetConsole(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleOn = on;
}

void Log::SetFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (path.empty()) {
        s.file.reset();
        return;
    }
    // spdlog's registry holds its own reference and throws on a duplicate name, so the name is
    // freed before it is registered again.
    spdlog::drop("discrail-file");
    s.file = spdlog::basic_logger_mt("discrail-file", path);
    s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    s.file->flush_on(spdlog::level::warn);
}

} // namespace Engine
