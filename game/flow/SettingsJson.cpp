/*
 * Checks JSON values strictly before they reach a settings member. Each Field call goes through
 * Take, which notes the key as known and finds its value, then tests the type and range; a
 * mismatch goes to Fail, which throws with the full path of the field. WarnUnknown compares the
 * object's keys with those noted, so it has to run after the reads. ReadJsonFile supplies the
 * parsed document and reports its failures through the log and an empty result.
 */
#include "game/flow/SettingsJson.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"

namespace Korvel {

// The base class is initialised first, so the message is built from the parameters before they are
// moved into the members. A typical text is: game.json: /levelSettings/totalLevels: expected a
// 32-bit integer, found string "ten".
SettingsError::SettingsError(std::string file, std::string pointer, std::string expected, std::string found)
    : std::runtime_error(file + ": " + (pointer.empty() ? std::string("(root)") : pointer) + ": expected " +
                         expected + ", found " + found),
      _file(std::move(file)), _pointer(std::move(pointer)), _expected(std::move(expected)) {}

// Only a reference to the JSON is kept, so the document must outlive the reader.
SettingsReader::SettingsReader(const nlohmann::json& j, std::string file, std::string pointer)
    : _j(j), _file(std::move(file)), _pointer(std::move(pointer)) {
    if (!_j.is_object()) throw SettingsError(_file, _pointer, "an object", _j.type_name());
}

// Escapes the key as JSON Pointer requires: "a/b" below "/x" becomes "/x/a~1b". Working one
// character at a time keeps the "~" of an added escape from being escaped again.
std::string SettingsReader::PointerTo(const char* key) const {
    std::string out = _pointer + "/";
    for (const char* c = key; *c; ++c) {
        if (*c == '~')
            out += "~0";
        else if (*c == '/')
            out += "~1";
        else
            out += *c;
    }
    return out;
}

// Null means the key is absent and the member stays as it is. A key present with the value null is
// returned like any other, so it fails the type check instead of selecting the default.
const nlohmann::json* SettingsReader::Take(const char* key) {
    _known.emplace_back(key);
    auto it = _j.find(key);
    return it == _j.end() ? nullptr : &*it;
}

void SettingsReader::Fail(const char* key, const std::string& expected, const nlohmann::json& found) const {
    std::string shown = found.type_name();
    // Objects and arrays are shown by type name alone, which keeps the message short.
    if (found.is_primitive()) {
        shown += ' ';
        shown += found.dump();
    }
    throw SettingsError(_file, PointerTo(key), expected, shown);
}

void SettingsReader::Field(const char* key, bool& out) {
    if (const auto* v = Take(key)) {
        if (!v->is_boolean()) Fail(key, "a boolean", *v);
        out = v->get<bool>();
    }
}

void SettingsReader::Field(const char* key, int32_t& out) {
    if (const auto* v = Take(key)) {
        // The unsigned test catches values too big for int64_t: 18446744073709551615 reads as -1
        // there and would pass the first two limits.
        const bool fits =
            (v->is_number_integer() && v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
             v->get<int64_t>() <= std::numeric_limits<int32_t>::max()) &&
            !(v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()));
        if (!fits) Fail(key, "a 32-bit integer", *v);
        out = static_cast<int32_t>(v->get<int64_t>());
    }
}

void SettingsReader::Field(const char* key, float& out) {
    if (const auto* v = Take(key)) {
        // Integers count as numbers too, so 5 is read as 5.0.
        if (!v->is_number()) Fail(key, "a number", *v);
        // 1e39 is a finite double but no float: refused, not turned into infinity.
        const double d = v->get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            Fail(key, "a number in the range of a 32-bit float", *v);
        out = static_cast<float>(d);
    }
}

void SettingsReader::Field(const char* key, std::string& out) {
    if (const auto* v = Take(key)) {
        if (!v->is_string()) Fail(key, "a string", *v);
        out = v->get<std::string>();
    }
}

void SettingsReader::WarnUnknown() const {
    for (auto it = _j.begin(); it != _j.end(); ++it)
        if (std::find(_known.begin(), _known.end(), it.key()) == _known.end())
            Engine::Log::WarningF("{}: {}: unknown field, ignored", _file, PointerTo(it.key().c_str()));
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Engine::Log::ErrorF("{}: cannot be read", path.string());
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file leaves the text empty, which the parser rejects, so it ends in the "not valid
    // JSON" branch below.
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        Engine::Log::ErrorF("{}: not valid JSON ({})", path.string(), e.what());
        return std::nullopt;
    }
}

// Lets the LoadSettingsFile template in the header log an error without that header including the
// log.
void ReportSettingsError(const std::string& message) { Engine::Log::Error(message); }

} // namespace Korvel
