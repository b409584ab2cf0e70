#pragma once
// Reading stored JSON back as a C++ type without nlohmann's silent conversions: a number reads as
// an integer only when it is one and fits, as a float only when it is in range, and containers
// (sequences, fixed arrays, maps, pairs, tuples, optionals) are checked element by element before
// anything is converted, so [1.6e22, 2, 3] is refused as a list of ints instead of being cast
// (undefined behaviour). Other types go through their own from_json, and the result must write
// back to the same values, which refuses a record whose int field was given 2.5.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Engine::StrictJson {

namespace Detail {
template <typename T, typename = void>
struct IsSequence : std::false_type {};
template <typename T>
struct IsSequence<T, std::void_t<typename T::value_type, decltype(std::declval<T&>().begin()),
                                 decltype(std::declval<T&>().insert(std::declval<T&>().end(),
                                                                    std::declval<typename T::value_type>()))>>
    : std::bool_constant<!std::is_same_v<T, std::string>> {};
template <typename T, typename = void>
struct IsMap : std::false_type {};
template <typename T>
struct IsMap<T, std::void_t<typename T::key_type, typename T::mapped_type>> : std::true_type {};
template <typename T>
struct IsStdArray : std::false_type {};
template <typename U, size_t N>
struct IsStdArray<std::array<U, N>> : std::true_type {};
template <typename T>
struct IsTuple : std::false_type {};
template <typename... U>
struct IsTuple<std::tuple<U...>> : std::true_type {};
template <typename A, typename B>
struct IsTuple<std::pair<A, B>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};

// Numbers compare by value (2 and 2.0 agree, a float field may round 0.1 to its nearest float, a
// value that came back infinite was out of range); objects over the keys both sides hold.
inline bool SameValues(const nlohmann::json& given, const nlohmann::json& back) {
    if (given.is_number() && back.is_number_float()) {
        const double g = given.get<double>(), b = back.get<double>();
        if (!std::isfinite(g) || !std::isfinite(b)) return false;
        return g == b || (std::fabs(g) <= std::numeric_limits<float>::max() &&
                          static_cast<float>(g) == static_cast<float>(b));
    }
    if (given.is_object() && back.is_object()) {
        for (auto it = back.begin(); it != back.end(); ++it) {
            auto found = given.find(it.key());
            if (found != given.end() && !SameValues(*found, *it)) return false;
        }
        return true;
    }
    if (given.is_array() && back.is_array()) {
        if (given.size() != back.size()) return false;
        for (size_t i = 0; i < given.size(); ++i)
            if (!SameValues(given[i], back[i])) return false;
        return true;
    }
    return given == back;
}
} // namespace Detail

// Whether `j` holds exactly a T, checked before any conversion runs.
template <typename T>
bool Fits(const nlohmann::json& j) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
        return j.is_boolean();
    } else if constexpr (std::is_integral_v<D>) {
        if (j.is_number_unsigned())
            return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<D>::max());
        if (!j.is_number_integer()) return false;
        const int64_t v = j.get<int64_t>();
        if (v < 0) return std::is_signed_v<D> && v >= static_cast<int64_t>(std::numeric_limits<D>::min());
        return static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<D>::max());
    } else if constexpr (std::is_floating_point_v<D>) {
        if (!j.is_number()) return false;
        const double d = j.get<double>();
        return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<D>::max());
    } else if constexpr (std::is_same_v<D, std::string>) {
        return j.is_string();
    } else if constexpr (std::is_same_v<D, nlohmann::json>) {
        return true;
    } else if constexpr (Detail::IsOptional<D>::value) {
        return j.is_null() || Fits<typename D::value_type>(j);
    } else if constexpr (Detail::IsStdArray<D>::value) {
        if (!j.is_array() || j.size() != std::tuple_size_v<D>) return false;
        for (const auto& e : j)
            if (!Fits<typename D::value_type>(e)) return false;
        return true;
    } else if constexpr (Detail::IsTuple<D>::value) {
        if (!j.is_array() || j.size() != std::tuple_size_v<D>) return false;
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return (Fits<std::tuple_element_t<I, D>>(j[I]) && ...);
        }
        (std::make_index_sequence<std::tuple_size_v<D>>{});
    } else if constexpr (Detail::IsMap<D>::value) {
        using K = typename D::key_type;
        using V = typename D::mapped_type;
        if constexpr (std::is_constructible_v<std::string, K> && std::is_constructible_v<K, std::string>) {
            if (!j.is_object()) return false;
            for (const auto& e : j)
                if (!Fits<V>(e)) return false;
            return true;
        } else { // nlohmann writes other keys as [[key, value], ...]
            if (!j.is_array()) return false;
            for (const auto& e : j)
                if (!e.is_array() || e.size() != 2 || !Fits<K>(e[0]) || !Fits<V>(e[1])) return false;
            return true;
        }
    } else if constexpr (Detail::IsSequence<D>::value) {
        if (!j.is_array()) return false;
        for (const auto& e : j)
            if (!Fits<typename D::value_type>(e)) return false;
        return true;
    } else {
        return true; // a record: checked after its own from_json ran (see Get)
    }
}

// The value when `j` holds exactly a T; null otherwise (never throws for a shape mismatch).
template <typename T>
std::optional<T> Get(const nlohmann::json& j) {
    if (!Fits<T>(j)) return std::nullopt;
    try {
        T value = j.get<T>();
        if constexpr (!std::is_arithmetic_v<T> && !std::is_same_v<T, std::string>) {
            if (!Detail::SameValues(j, nlohmann::json(value))) return std::nullopt;
        }
        return value;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace Engine::StrictJson
