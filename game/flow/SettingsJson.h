#pragma once
// Reading authored settings records from JSON. A field left out keeps its construction default;
// a field of the wrong type throws SettingsError naming the file, the JSON pointer of the field
// and what was expected; an unknown field is logged as a warning (it is most often a typo).
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Korvel {

class SettingsError : public std::runtime_error {
public:
    SettingsError(std::string file, std::string pointer, std::string expected, std::string found);
    const std::string& file() const { return _file; }
    const std::string& pointer() const { return _pointer; }
    const std::string& expected() const { return _expected; }

private:
    std::string _file, _pointer, _expected;
};

class SettingsReader {
public:
    // Throws unless `j` is an object.
    SettingsReader(const nlohmann::json& j, std::string file, std::string pointer = "");
    ~SettingsReader() = default;

    void Field(const char* key, bool& out);
    void Field(const char* key, int32_t& out);
    void Field(const char* key, float& out);
    void Field(const char* key, std::string& out);
    // Accepts the enumerator's name or its number.
    template <typename E>
    void Enum(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        const nlohmann::json* v = Take(key);
        if (!v) return;
        std::string expected = "one of";
        for (auto& [name, value] : names) {
            expected += std::string(" \"") + name + "\"";
            if ((v->is_string() && v->get_ref<const std::string&>() == name) ||
                (v->is_number_integer() && v->get<int64_t>() == static_cast<int64_t>(value))) {
                out = value;
                return;
            }
        }
        Fail(key, expected + " (or its number)", *v);
    }
    // Reads a nested record with `read(SettingsReader&)` when the member is present.
    template <typename F>
    void Object(const char* key, F&& read) {
        const nlohmann::json* v = Take(key);
        if (!v) return;
        SettingsReader child(*v, _file, PointerTo(key));
        read(child);
        child.WarnUnknown();
    }
    void WarnUnknown() const;

    const std::string& file() const { return _file; }
    std::string PointerTo(const char* key) const;

private:
    const nlohmann::json* Take(const char* key);
    [[noreturn]] void Fail(const char* key, const std::string& expected, const nlohmann::json& found) const;

    const nlohmann::json& _j;
    std::string _file;
    std::string _pointer;
    std::vector<std::string> _known;
};

// Parses a settings file and builds T with T::FromJson; an unreadable file or bad field is
// logged (file, field, expectation) and gives null, so the caller keeps its defaults.
template <typename T>
std::optional<T> LoadSettingsFile(const std::filesystem::path& path);

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path);
void ReportSettingsError(const std::string& message);

template <typename T>
std::optional<T> LoadSettingsFile(const std::filesystem::path& path) {
    auto j = ReadJsonFile(path);
    if (!j) return std::nullopt;
    try {
        return T::FromJson(*j, path.string());
    } catch (const SettingsError& e) {
        ReportSettingsError(e.what());
        return std::nullopt;
    }
}

} // namespace Korvel
