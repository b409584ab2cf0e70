#pragma once
// The game's view of a key-value save store. Values of any JSON-serialisable type are kept as
// their JSON text. Value types (numbers, bools, strings, records) fall back to the default when
// the stored text is not one of them; reference types are modelled as std::shared_ptr<T>, which
// may be null. Misuse (an empty or reserved key) throws std::invalid_argument to the caller.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StrictJson.h"
#include "engine/core/TypeName.h"
#include "game/persistence/Base64.h"
#include "game/persistence/SaveMode.h"

namespace Quillon::Lite {

// Told true when the write was taken (a store that writes in the background has it on disk by
// its Flush), false when the request was refused.
using SavedToFileCallback = std::function<void(bool)>;

namespace Detail {
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {
    using Element = U;
};
using Bytes = std::vector<uint8_t>;

inline std::string Dump(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <typename T>
std::string ToJsonText(const T& value) {
    if constexpr (std::is_same_v<T, Bytes>)
        return Dump(Base64Encode(value));
    else if constexpr (IsSharedPtr<T>::value)
        return value ? ToJsonText(*value) : std::string("null");
    else
        return Dump(nlohmann::json(value));
}

// The value when `j` is exactly a T: no float-to-int or number-to-bool conversions, and no
// container whose elements are out of range for their type.
template <typename T>
std::optional<T> FromJson(const nlohmann::json& j) {
    if constexpr (std::is_same_v<T, Bytes>) {
        if (!j.is_string()) return std::nullopt;
        return Base64Decode(j.get_ref<const std::string&>());
    } else {
        return Engine::StrictJson::Get<T>(j);
    }
}

inline void WarnNotA(const std::string& key, const std::string& type) {
    Engine::Log::WarningF("QUILLON LITE: the value saved under {} is not a {}; using the default", key, type);
}
} // namespace Detail

class ISaveSystem {
public:
    virtual ~ISaveSystem() = default;

    template <typename T>
    T GetValue(const std::string& key, T defaultValue) {
        std::optional<std::string> text = GetValueText(key);
        if (!text) return defaultValue;
        if constexpr (Detail::IsSharedPtr<T>::value) {
            using U = typename Detail::IsSharedPtr<T>::Element;
            nlohmann::json j;
            try {
                j = nlohmann::json::parse(*text);
            } catch (const nlohmann::json::exception&) {
                if (defaultValue) return defaultValue;
                throw;
            }
            if (j.is_null()) {
                if (defaultValue) return defaultValue;
                throw std::invalid_argument("Trying to get value of type " + Engine::TypeNameOf<U>() +
                                            " from save system. The saved value and default value was null");
            }
            if (auto v = Detail::FromJson<U>(j)) return std::make_shared<U>(std::move(*v));
            if (defaultValue) {
                Detail::WarnNotA(key, Engine::TypeNameOf<U>());
                return defaultValue;
            }
            throw std::invalid_argument("Stored value under " + key + " is not a " + Engine::TypeNameOf<U>());
        } else {
            nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
            std::optional<T> v;
            if (!j.is_discarded()) v = Detail::FromJson<T>(j);
            if (v) return std::move(*v);
            Detail::WarnNotA(key, Engine::TypeNameOf<T>());
            return defaultValue;
        }
    }
    std::string GetValue(const std::string& key, const char* defaultValue) {
        return GetValue<std::string>(key, std::string(defaultValue));
    }

    template <typename T>
    void SetValue(const std::string& key, const T& value, SaveMode saveMode = SaveMode::Normal,
                  SavedToFileCallback savedToFileCallback = {}) {
        SetValueText(key, Detail::ToJsonText(value), saveMode, std::move(savedToFileCallback));
    }
    void SetValue(const std::string& key, const char* value, SaveMode saveMode = SaveMode::Normal,
                  SavedToFileCallback savedToFileCallback = {}) {
        SetValue(key, std::string(value), saveMode, std::move(savedToFileCallback));
    }

    virtual void RemoveKey(const std::string& key, SaveMode saveMode = SaveMode::Normal,
                           SavedToFileCallback savedToFileCallback = {}) = 0;
    virtual void RemoveKeys(const std::vector<std::string>& keys, SaveMode saveMode = SaveMode::Normal,
                            SavedToFileCallback savedToFileCallback = {}) = 0;
    virtual void RemoveAllData(SavedToFileCallback savedToFileCallback = {}) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    virtual void SaveData(SaveMode saveMode = SaveMode::Normal,
                          SavedToFileCallback savedToFileCallback = {}) = 0;
    // Waits until every save taken so far is on disk; false when the last one could not be written
    // (the data is still in memory). A store that writes at once has nothing to wait for.
    virtual bool Flush() { return true; }

protected:
    // The stored JSON text, or null when the key is absent; an empty key throws.
    virtual std::optional<std::string> GetValueText(const std::string& key) = 0;
    // Stores the text and saves; an empty or reserved key calls back false, then throws.
    virtual void SetValueText(const std::string& key, std::string jsonText, SaveMode saveMode,
                              SavedToFileCallback savedToFileCallback) = 0;
};

} // namespace Quillon::Lite
