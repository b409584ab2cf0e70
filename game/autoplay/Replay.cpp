/*
 * Turns a run's record into a replay file and back, and makes the two texts that runs are compared
 * by: the outcome line and the build's identity. WriteReplay builds the JSON and swaps it into
 * place through a temporary file. ReadReplay loads a file's text and hands it to ParseReplay,
 * which checks each field through a Reader. The Reader keeps the first error and makes later reads
 * do nothing, so the parser can run on and decide at its end.
 */
#include "game/autoplay/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/ContentCache.h"

namespace Korvel {
const char* GameVersion();
}

namespace Korvel::Autoplay {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The repeat is left out here, and callers that need it add it themselves. A time of 12.5 prints
// as 12.50.
std::string FormatLine(const LevelLine& l) {
    char text[160];
    std::snprintf(text, sizeof text, "level=%d outcome=%s kills=%d score=%d discs=%d time=%.2f", l.level,
                  l.complete ? "complete" : "fail", l.kills, l.score, l.discs, double(l.time));
    return text;
}

std::string BuildIdentity() {
    // FNV-1a over the content's JSON files in path order: levels, prefabs and settings decide
    // what a tap does, pictures and sounds do not.
    const fs::path root = Engine::ContentCache::DefaultRoot();
    std::vector<fs::path> files;
    // The error_code forms keep a missing content folder from throwing: the loop ends at once and
    // the hash covers no files.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    // A directory walk has no fixed order, so without the sort the same content could hash
    // differently on another machine.
    std::sort(files.begin(), files.end());
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= uint8_t(data[i]);
            h *= 1099511628211ull;
        }
    };
    for (const auto& f : files) {
        // The path is taken relative to the root and with forward slashes, so the folder the game
        // lies in and the platform's separator do not change the result.
        std::string rel = fs::relative(f, root, ec).generic_string();
        // The extra byte is the string's closing zero. It marks where the name stops, so a
        // character cannot move between the name and the contents unnoticed.
        mix(rel.data(), rel.size() + 1);
        // Binary mode hashes the bytes as they are on disk, with no line ending translation.
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        mix(bytes.data(), bytes.size());
    }
    char text[96];
    std::snprintf(text, sizeof text, "discrail %s content %016llx", GameVersion(),
                  static_cast<unsigned long long>(h));
    return text;
}

namespace {

Json LineJson(const LevelLine& l) {
    return Json{{"level", l.level}, {"repeat", l.repeat}, {"outcome", l.complete ? "complete" : "fail"},
                {"kills", l.kills}, {"score", l.score},   {"discs", l.discs},
                {"time", l.time}};
}

// Reads fields of one object, naming the file and the JSON pointer of the first bad one.
class Reader {
public:
    // Both strings are held by reference and must outlive the reader. The error must be empty at
    // the start, because an empty error is what ok() takes for success.
    Reader(const std::string& file, std::string& error) : _file(file), _error(error) {}
    bool ok() const { return _error.empty(); }

    // Returns null for an absent field and also after an earlier failure, so callers need one test
    // for both. The pointer leads into the parsed document and lasts as long as that does.
    const Json* Member(const Json& obj, const std::string& pointer, const char* key, bool required) {
        if (!ok()) return nullptr;
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(pointer + "/" + key, "a field that is missing");
            return nullptr;
        }
        return &*it;
    }
    // A `most` below `least` means no upper limit, as in the call for the version with 1 and -1.
    // `out` keeps its value when the field is absent or refused.
    template <typename Int>
    void Integer(const Json& obj, const std::string& pointer, const char* key, Int& out, long long least,
                 long long most, bool required = true) {
        const Json* v = Member(obj, pointer, key, required);
        if (!v) return;
        if (!v->is_number_integer() || v->get<long long>() < least ||
            (most >= least && v->get<long long>() > most)) {
            Fail(pointer + "/" + key, "a whole number " + Range(least, most) + ", got " + Shown(*v));
            return;
        }
        out = static_cast<Int>(v->get<long long>());
    }
    void Unsigned(const Json& obj, const std::string& pointer, const char* key, uint64_t& out) {
        const Json* v = Member(obj, pointer, key, true);
        if (!v) return;
        // Kept apart from Integer, which goes through long long: a seed of 2^63 or more would turn
        // negative there and be refused.
        if (!v->is_number_unsigned() && !(v->is_number_integer() && v->get<long long>() >= 0)) {
            Fail(pointer + "/" + key, "a whole number of at least 0, got " + Shown(*v));
            return;
        }
        out = v->get<uint64_t>();
    }
    void Float(const Json& obj, const std::string& pointer, const char* key, float& out, float least,
               float most, bool required = true) {
        const Json* v = Member(obj, pointer, key, required);
        if (!v) return;
        // Anything that is not a number becomes NaN, so the one finite test below refuses it
        // together with infinities.
        double d = v->is_number() ? v->get<double>() : std::nan("");
        if (!std::isfinite(d) || d < least || d > most) {
            char range[80];
            std::snprintf(range, sizeof range, "a number from %g to %g, got ", double(least), double(most));
            Fail(pointer + "/" + key, range + Shown(*v));
            return;
        }
        out = float(d);
    }
    void String(const Json& obj, const std::string& pointer, const char* key, std::string& out) {
        const Json* v = Member(obj, pointer, key, true);
        if (!v) return;
        if (!v->is_string()) {
            Fail(pointer + "/" + key, "a text, got " + Shown(*v));
            return;
        }
        out = v->get<std::string>();
    }
    // Keeps the first error only. Later ones are often just its consequences, and the first names
    // the place to mend.
    void Fail(const std::string& pointer, const std::string& expected) {
        if (ok()) _error = _file + ": " + (pointer.empty() ? "/" : pointer) + ": expected " + expected;
    }

private:
    static std::string Range(long long least, long long most) {
        if (most < least) return "of at least " + std::to_string(least);
        return "from " + std::to_string(least) + " to " + std::to_string(most);
    }
    // Cuts long values to 40 characters and three dots, so a whole list in the wrong place does
    // not flood the message.
    static std::string Shown(const Json& v) {
        std::string s = v.dump();
        return s.size() > 40 ? s.substr(0, 40) + "..." : s;
    }
    const std::string& _file;
    std::string& _error;
};

} // namespace

// Returns false with `error` set when the file cannot be put in place. On success `error` is left
// untouched, so go by the result.
bool WriteReplay(const std::string& file, const ReplayRecord& r, std::string& error) {
    Json j;
    j["format"] = "discrail-replay";
    j["version"] = ReplayRecord::kVersion;
    j["build"] = r.build;
    j["seed"] = r.seed;
    j["step"] = r.step;
    j["levels"] = Json{{"from", r.firstLevel}, {"to", r.lastLevel}};
    j["repeat"] = r.repeat;
    j["bot"] = r.bot;
    // Scene and focus are written only when set; ParseReplay treats both as optional and keeps the
    // record's defaults without them.
    if (!r.scene.empty()) j["scene"] = r.scene;
    if (r.focusLevel > 0) j["focus"] = Json{{"level", r.focusLevel}, {"repeat", r.focusRepeat}};
    // Made an array explicitly: a plain Json starts as null, and a run with no outcomes would then
    // write a value that ParseReplay refuses as a list.
    Json lines = Json::array();
    for (const auto& l : r.lines)
        lines.push_back(LineJson(l));
    j["lines"] = std::move(lines);
    // One tap a line keeps a long run's file readable and its diffs small.
    std::ostringstream out;
    std::string head = j.dump(1);
    // The object's closing brace is the last one in the text. It and the white space before it are
    // cut off so the taps can follow as one more field, and the brace is put back after them.
    head.erase(head.rfind('}'));
    while (!head.empty() && (head.back() == '\n' || head.back() == ' '))
        head.pop_back();
    out << head << ",\n \"taps\": [";
    for (size_t i = 0; i < r.taps.size(); ++i) {
        const ReplayTap& t = r.taps[i];
        char text[96];
        // Nine significant digits are enough to bring a float back exactly, so a replayed tap
        // lands on the same point as the recorded one. The comma goes before each entry but the
        // first.
        std::snprintf(text, sizeof text, "%s\n  [%llu, %.9g, %.9g]", i ? "," : "",
                      static_cast<unsigned long long>(t.frame), double(t.x), double(t.y));
        out << text;
    }
    out << (r.taps.empty() ? "]\n}\n" : "\n ]\n}\n");
    std::error_code ec;
    fs::path path(file);
    // A failure to make the folder is not tested here; opening the temporary file then fails and
    // reports it.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // Written beside the target under a .tmp name. If writing fails, the function returns
        // before the rename and an earlier replay at the path stays as it was.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << out.str();
        if (!f) {
            error = file + ": could not be written";
            return false;
        }
    }
    // The stream's scope has ended by now, so the file is flushed and closed; Windows would not
    // rename it while open.
    fs::rename(tmp, path, ec);
    if (ec) {
        error = file + ": could not be written (" + ec.message() + ")";
        return false;
    }
    return true;
}

// Takes the text itself, with `file` used just to name the source in messages. Returns a record
// only if every check passed; otherwise `error` holds the first problem.
std::optional<ReplayRecord> ParseReplay(const std::string& text, const std::string& file,
                                        std::string& error) {
    // Text left over from an earlier call would make the reader refuse every field.
    error.clear();
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = file + ": not JSON (a replay file is a JSON object)";
        return std::nullopt;
    }
    Reader rd(file, error);
    if (!j.is_object()) {
        rd.Fail("", "an object with the replay's fields");
        return std::nullopt;
    }
    std::string format;
    rd.String(j, "", "format", format);
    if (rd.ok() && format != "discrail-replay")
        rd.Fail("/format", "\"discrail-replay\", got \"" + format + "\"");
    int version = 0;
    rd.Integer(j, "", "version", version, 1, -1);
    if (rd.ok() && version != ReplayRecord::kVersion)
        rd.Fail("/version", std::to_string(ReplayRecord::kVersion) + " (this build's replay version), got " +
                                std::to_string(version));
    ReplayRecord r;
    rd.String(j, "", "build", r.build);
    rd.Unsigned(j, "", "seed", r.seed);
    rd.Float(j, "", "step", r.step, 0.001f, 1.0f);
    if (const Json* levels = rd.Member(j, "", "levels", true)) {
        if (!levels->is_object()) rd.Fail("/levels", "an object {\"from\": A, \"to\": B}");
        rd.Integer(*levels, "/levels", "from", r.firstLevel, 1, 100000);
        // The lower limit is the `from` just read, so the order of these two calls matters. For
        // from 5 and to 3 the message says: /levels/to: expected a whole number from 5 to 100000,
        // got 3.
        rd.Integer(*levels, "/levels", "to", r.lastLevel, r.firstLevel, 100000);
    }
    rd.Integer(j, "", "repeat", r.repeat, 1, 100000);
    rd.String(j, "", "bot", r.bot);
    if (rd.ok() && r.bot != "smart" && r.bot != "sky")
        rd.Fail("/bot", "\"smart\" or \"sky\", got \"" + r.bot + "\"");
    // Looked up first because String treats its field as required and would refuse a replay of a
    // plain range.
    if (rd.Member(j, "", "scene", false)) rd.String(j, "", "scene", r.scene);
    if (const Json* focus = rd.Member(j, "", "focus", false)) {
        if (!focus->is_object()) rd.Fail("/focus", "an object {\"level\": N, \"repeat\": R}");
        // The focus has to lie within the levels and repeats read above; a run would not reach one
        // outside them and could not stop there.
        rd.Integer(*focus, "/focus", "level", r.focusLevel, r.firstLevel, r.lastLevel);
        rd.Integer(*focus, "/focus", "repeat", r.focusRepeat, 1, r.repeat);
    }
    // Optional, so a replay written by hand can hold taps alone. Finish then has nothing to
    // compare and reports no mismatch.
    if (const Json* lines = rd.Member(j, "", "lines", false)) {
        if (!lines->is_array()) rd.Fail("/lines", "a list of level outcomes");
        for (size_t i = 0; rd.ok() && i < lines->size(); ++i) {
            const Json& e = (*lines)[i];
            std::string p = "/lines/" + std::to_string(i);
            if (!e.is_object()) {
                rd.Fail(p, "an object with level, repeat, outcome, kills, score, discs and time");
                break;
            }
            LevelLine l;
            rd.Integer(e, p, "level", l.level, 1, 100000);
            rd.Integer(e, p, "repeat", l.repeat, 1, 100000);
            std::string outcome;
            rd.String(e, p, "outcome", outcome);
            if (rd.ok() && outcome != "complete" && outcome != "fail")
                rd.Fail(p + "/outcome", "\"complete\" or \"fail\", got \"" + outcome + "\"");
            l.complete = outcome == "complete";
            rd.Integer(e, p, "kills", l.kills, 0, -1);
            rd.Integer(e, p, "score", l.score, 0, -1);
            rd.Integer(e, p, "discs", l.discs, 0, -1);
            rd.Float(e, p, "time", l.time, 0, 1e7f);
            r.lines.push_back(l);
        }
    }
    const Json* taps = rd.Member(j, "", "taps", true);
    if (taps && !taps->is_array()) rd.Fail("/taps", "a list of [frame, x, y] taps");
    // The frame of the tap before. Equal frames pass, smaller ones do not: 10, 10, 12 is accepted,
    // while 10, 12, 11 fails at /taps/2/0.
    uint64_t last = 0;
    for (size_t i = 0; rd.ok() && taps && i < taps->size(); ++i) {
        const Json& t = (*taps)[i];
        std::string p = "/taps/" + std::to_string(i);
        if (!t.is_array() || t.size() != 3) {
            rd.Fail(p, "a tap [frame, x, y]");
            break;
        }
        if (!t[0].is_number_unsigned() && !(t[0].is_number_integer() && t[0].get<long long>() >= 0)) {
            rd.Fail(p + "/0", "a frame number of at least 0, got " + t[0].dump());
            break;
        }
        ReplayTap tap;
        tap.frame = t[0].get<uint64_t>();
        if (tap.frame < last) {
            rd.Fail(p + "/0", "a frame of at least " + std::to_string(last) +
                                  " (taps come in frame order), got " + std::to_string(tap.frame));
            break;
        }
        last = tap.frame;
        // The break leaves just this inner loop, so a half-read tap is still added below. The
        // failed reader then stops the outer loop, and the record is thrown away at the end.
        for (int k = 1; k <= 2; ++k) {
            double v = t[k].is_number() ? t[k].get<double>() : std::nan("");
            if (!std::isfinite(v) || v < -1e6 || v > 1e6) {
                rd.Fail(p + "/" + std::to_string(k), "a screen coordinate in pixels, got " + t[k].dump());
                break;
            }
            (k == 1 ? tap.x : tap.y) = float(v);
        }
        r.taps.push_back(tap);
    }
    if (!rd.ok()) return std::nullopt;
    return r;
}

// Tests for a regular file first, so a wrong path or a folder gets its own message and not a parse
// error about empty text.
std::optional<ReplayRecord> ReadReplay(const std::string& file, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = file + ": no such replay file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that failed to open has its fail bit set without reaching the end, which is the
    // case caught here.
    if (!in.good() && !in.eof()) {
        error = file + ": could not be read";
        return std::nullopt;
    }
    return ParseReplay(text, file, error);
}

} // namespace Korvel::Autoplay
