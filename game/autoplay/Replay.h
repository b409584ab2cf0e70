#pragma once
// A run's taps, kept so the run can be played again: the seed, the frame step, the levels and the
// bot it was played with, the build it was played on, and every tap with the frame it was queued
// in. The outcome lines the run printed ride along, so a replay can say whether it matched.
// Reading a bad file never throws: it fails with the file, the JSON pointer of the bad field and
// what was expected there.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvel::Autoplay {

struct ReplayTap {
    uint64_t frame = 0; // world frame count before the frame the tap is queued for
    float x = 0, y = 0; // screen pixels, origin bottom-left
};

struct LevelLine {
    int level = 0;
    int repeat = 1;
    bool complete = false;
    int kills = 0;
    int score = 0;
    int discs = 0;
    float time = 0; // game seconds from the level's start to its outcome

    bool operator==(const LevelLine&) const = default;
};

// "level=3 outcome=complete kills=9 score=120 discs=14 time=41.20"
std::string FormatLine(const LevelLine& line);

struct ReplayRecord {
    static constexpr int kVersion = 1;
    std::string build; // BuildIdentity() of the recording build
    uint64_t seed = 1;
    float step = 1.0f / 45.0f;
    int firstLevel = 1, lastLevel = 1;
    int repeat = 1;
    std::string bot = "smart";
    std::string scene; // a level scene file played instead of the range (a test scene)
    // A failure's replay stops after this level of this repeat; 0: the whole run.
    int focusLevel = 0, focusRepeat = 0;
    std::vector<ReplayTap> taps;
    std::vector<LevelLine> lines;
};

// The game's version and a fingerprint of the content's JSON files: a replay only repeats
// exactly on the same code and the same levels.
std::string BuildIdentity();

bool WriteReplay(const std::string& file, const ReplayRecord& record, std::string& error);
std::optional<ReplayRecord> ReadReplay(const std::string& file, std::string& error);
// The same from text already read; `file` only names it in errors.
std::optional<ReplayRecord> ParseReplay(const std::string& text, const std::string& file, std::string& error);

} // namespace Korvel::Autoplay
