#pragma once
// The inverse of JsonRead.h for authoring tools: turns authored values back into the JSON the
// loader reads. References become scene-local ids through the writer's table. Values the writer
// cannot express (settings assets, records, references leaving the scene) come back empty, and
// the caller keeps whatever the file held.
#include <functional>
#include <optional>

#include "engine/content/JsonRead.h"

namespace Engine {

struct WriteContext {
    // The id key ("7") of an object or component of the scene being written, if it has one.
    std::function<std::optional<std::string>(const Object*)> idOf;
};

namespace ContentDetail {
inline Json IdJson(const std::string& key) {
    bool numeric = !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
    return numeric ? Json(std::stoll(key)) : Json(key);
}
} // namespace ContentDetail

template <typename T>
std::optional<Json> WriteValue(const T& v, WriteContext& ctx) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return Json(v);
    } else if constexpr (NamedEnum<T>) {
        for (auto& [name, value] : DrEnumNames(T{}))
            if (value == v) return Json(std::string(name));
        return std::nullopt;
    } else if constexpr (std::is_integral_v<T>) {
        return Json(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return Json(static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                         std::is_same_v<T, Vector4>) {
        Json a = Json::array();
        for (int i = 0; i < T::length(); ++i)
            a.push_back(static_cast<double>(v[i]));
        return a;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return Json::array({static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z),
                            static_cast<double>(v.w)});
    } else if constexpr (std::is_same_v<T, Color>) {
        return Json::array({static_cast<double>(v.r), static_cast<double>(v.g), static_cast<double>(v.b),
                            static_cast<double>(v.a)});
    } else if constexpr (ContentDetail::IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& e : v) {
            auto j = WriteValue(e, ctx);
            if (!j) return std::nullopt;
            a.push_back(std::move(*j));
        }
        return a;
    } else if constexpr (ContentDetail::IsRef<T>::value) {
        const Object* target = v.object();
        if (!target) return Json(nullptr);
        if (auto key = ctx.idOf ? ctx.idOf(target) : std::nullopt) return ContentDetail::IdJson(*key);
        return std::nullopt;
    } else {
        // Settings assets and records are kept as the file names them.
        return std::nullopt;
    }
}

} // namespace Engine
