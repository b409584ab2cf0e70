#pragma once
// Reading authored values out of JSON with errors that name the file, the JSON pointer and what
// was expected. One reader serves component fields, settings assets and nested records, so every
// field type works everywhere:
//
//   bool, integers (range-checked), float/double, std::string, Vector2/3/4 ([x, y, z]),
//   Quaternion ([x, y, z] Euler degrees or [x, y, z, w]), Color ([r, g, b(, a)] or "#RRGGBB(AA)"),
//   enums named with DR_ENUM_NAMES, std::vector of any of these, records with
//   `void FromJson(Engine::JsonReader&)`, Ref<T> to an object or component by scene-local id
//   (7, or "10/4" for id 4 inside the prefab instance with id 10, or {"prefab": "prefabs/x.json"}
//   for a prefab template), std::shared_ptr<T> of a settings asset by path ("settings/x.json") or
//   of any asset kind with a registered loader (materials, textures, sprites, clips, fonts, meshes,
//   curves...: see AssetLoaders), AnimationCurve ({"keys": [...]}), and SceneEvent<> (authored
//   calls: [{"target": 7, "component": "Progressor", "method": "SetValue", "argument": 0.5}]).
//
// A key left out keeps the value it was constructed with; a key nobody reads is refused.
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Math.h"

namespace Engine {

using Json = nlohmann::json;

// Objects and components of the file being built, by id key ("7", "10/4").
using IdTable = std::unordered_map<std::string, Object*>;

class ReadContext;

// Loads what asset references in fields point at; the content cache is the one implementation.
// Every asset is kept once per type and path (or per key, for assets built from parameters), so
// all users of one path share one asset.
class AssetSource {
public:
    using AssetBuilder = std::function<std::shared_ptr<void>(const Json&, ReadContext&)>;
    // Builds an asset from a file's bytes; null with `why` saying what the file should have been.
    using FileBuilder = std::function<std::shared_ptr<void>(const std::string& bytes, const std::string& path,
                                                            std::string& why)>;
    virtual ~AssetSource() = default;
    // A JSON asset ("materials/Enemy" or "materials/Enemy.json").
    virtual std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view path,
                                            const AssetBuilder& build, ContentError& error) = 0;
    // A file asset whose path ends in one of `extensions` (".png", ".wav").
    virtual std::shared_ptr<void> LoadFileAsset(std::type_index type, std::string_view path,
                                                std::span<const std::string_view> extensions,
                                                const FileBuilder& build, ContentError& error) = 0;
    // An asset built from parameters, shared by every user asking with the same key.
    virtual std::shared_ptr<void> SharedAsset(std::type_index type, const std::string& key,
                                              const std::function<std::shared_ptr<void>()>& make) = 0;
    virtual GameObject* LoadPrefab(std::string_view path, ContentError& error) = 0;
};

// How a field of type std::shared_ptr<T> names its asset: a registered reader per asset type turns
// the JSON value (a content path, or an object for built or inline assets) into the asset through
// the context's AssetSource. Register next to the type's code:
//   DR_ASSET_LOADER(Material, "material", [](const Json& j, ReadContext& ctx) -> std::shared_ptr<Material>
//   {...})
struct AssetLoader {
    std::string kind; // "material", for messages
    std::function<std::shared_ptr<void>(const Json&, ReadContext&)> read;
};
class AssetLoaders {
public:
    static bool Register(std::type_index type, AssetLoader loader);
    static const AssetLoader* Find(std::type_index type);
};

// What kind of value an authored call passes to its method.
enum class ArgumentKind : uint8_t { None, Bool, Int, Float, String, Object };

// Where a read is: the file, the pointer into it, and what references may resolve against.
class ReadContext {
public:
    explicit ReadContext(std::string file, AssetSource* assets = nullptr, const IdTable* ids = nullptr);

    const std::string& file() const { return _file; }
    AssetSource* assets() const { return _assets; }
    const IdTable* ids() const { return _ids; }
    void SetIds(const IdTable* ids) { _ids = ids; }

    const std::string& pointer() const { return _pointer; }
    void Push(std::string_view key);
    void Push(size_t index);
    void Pop();
    // Jumps to an absolute pointer (the builder revisits nodes it flattened earlier).
    void Reset(std::string pointer);

    // Records the first failure at the current pointer. Always returns false.
    bool Fail(std::string expected);
    // A failure inside another file (a prefab or asset this one refers to).
    bool FailNested(const ContentError& inner);
    bool ok() const { return _error.empty(); }
    const ContentError& error() const { return _error; }

    // Rules over a whole component (ComponentFields::Check). An authoring tool that reads files
    // it is about to regenerate turns them off, and checks its result instead.
    bool checks() const { return _checks; }
    void SetChecks(bool on) { _checks = on; }

private:
    std::string _file;
    AssetSource* _assets;
    const IdTable* _ids;
    std::string _pointer;
    std::vector<size_t> _marks;
    ContentError _error;
    bool _checks = true;
};

class PointerScope {
public:
    PointerScope(ReadContext& ctx, std::string_view key) : _ctx(ctx) { ctx.Push(key); }
    PointerScope(ReadContext& ctx, size_t index) : _ctx(ctx) { ctx.Push(index); }
    ~PointerScope() { _ctx.Pop(); }
    PointerScope(const PointerScope&) = delete;
    PointerScope& operator=(const PointerScope&) = delete;

private:
    ReadContext& _ctx;
};

namespace ContentDetail {
// A short description of a value for messages: scalars as written, containers by kind.
std::string Describe(const Json& j);
std::string Demangle(const char* mangled);
template <typename T>
std::string TypeNameOf() {
    std::string n = Demangle(typeid(T).name());
    if (n.find('<') == std::string::npos) {
        if (auto p = n.rfind("::"); p != std::string::npos) n = n.substr(p + 2);
    }
    return n;
}
// 7 or "10/4" -> canonical id key; false when the value is not an id.
bool ParseIdKey(const Json& j, std::string& key);
bool ReadObjectReference(const Json& j, ReadContext& ctx, Object*& out);
bool ReadQuaternion(const Json& j, Quaternion& out, ReadContext& ctx);
bool ReadColor(const Json& j, Color& out, ReadContext& ctx);
bool ReadFloats(const Json& j, float* out, int count, ReadContext& ctx);
std::string DescribeObject(const Object* o);

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <typename>
inline constexpr bool kAlwaysFalse = false;

template <typename T>
struct EventValueKind {
    static constexpr ArgumentKind value = ArgumentKind::None;
};
template <>
struct EventValueKind<SceneEvent<bool>> {
    static constexpr ArgumentKind value = ArgumentKind::Bool;
};
template <>
struct EventValueKind<SceneEvent<int>> {
    static constexpr ArgumentKind value = ArgumentKind::Int;
};
template <>
struct EventValueKind<SceneEvent<float>> {
    static constexpr ArgumentKind value = ArgumentKind::Float;
};
template <>
struct EventValueKind<SceneEvent<std::string>> {
    static constexpr ArgumentKind value = ArgumentKind::String;
};
// [{"target": id, "component": "Type", "method": "Name", "argument": value}, ...] resolved against
// the component registry's method tables (ComponentRegistry.cpp).
bool ReadAuthoredCalls(const Json& j, std::vector<AuthoredCall>& out, ArgumentKind eventValue,
                       ReadContext& ctx);
bool ReadCurve(const Json& j, AnimationCurve& out, ReadContext& ctx);
} // namespace ContentDetail

class JsonReader;

template <typename T>
concept JsonRecord = requires(T& t, JsonReader& r) {
    t.FromJson(r);
};
template <typename T>
concept NamedEnum = std::is_enum_v<T> && requires(T t) {
    DrEnumNames(t);
};

// Names an enum's values for JSON. Use in the enum's own namespace:
//   DR_ENUM_NAMES(LoadSceneMode, {"Single", LoadSceneMode::Single}, {"Additive", LoadSceneMode::Additive})
#define DR_ENUM_NAMES(Type, ...)                                                                             \
    inline const std::vector<std::pair<std::string_view, Type>>& DrEnumNames(Type) {                         \
        static const std::vector<std::pair<std::string_view, Type>> names{__VA_ARGS__};                      \
        return names;                                                                                        \
    }

DR_ENUM_NAMES(WrapMode, {"Clamp", WrapMode::Clamp}, {"Loop", WrapMode::Loop},
              {"PingPong", WrapMode::PingPong})

template <typename T>
bool ReadValue(const Json& j, T& out, ReadContext& ctx);

// The view a record's FromJson gets of its JSON object.
class JsonReader {
public:
    JsonReader(const Json& object, ReadContext& ctx, std::string recordName);

    // Reads `key` into `value` when present; absent keys keep their construction default.
    template <typename T>
    JsonReader& Field(std::string_view key, T& value) {
        _known.emplace_back(key);
        if (!_ctx.ok()) return *this;
        auto it = _object.find(std::string(key));
        if (it == _object.end()) return *this;
        PointerScope scope(_ctx, key);
        ReadValue(*it, value, _ctx);
        return *this;
    }
    bool Has(std::string_view key) const { return _object.contains(std::string(key)); }
    // For checks of the record's own (a range, a non-empty list): fails at `key`.
    bool Fail(std::string_view key, std::string expected);
    bool ok() const { return _ctx.ok(); }
    ReadContext& context() { return _ctx; }
    // Refuses keys no Field call asked for.
    bool Finish();

private:
    const Json& _object;
    ReadContext& _ctx;
    std::string _recordName;
    std::vector<std::string> _known;
};

template <typename T>
bool ReadValue(const Json& j, T& out, ReadContext& ctx) {
    using namespace ContentDetail;
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return ctx.Fail("true or false, got " + Describe(j));
        out = j.get<bool>();
        return true;
    } else if constexpr (NamedEnum<T>) {
        const auto& names = DrEnumNames(T{});
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            for (auto& [name, value] : names)
                if (name == s) {
                    out = value;
                    return true;
                }
        }
        std::string list;
        for (auto& [name, value] : names)
            list += (list.empty() ? "" : ", ") + std::string(name);
        return ctx.Fail("one of " + list + " (" + ContentDetail::TypeNameOf<T>() + "), got " + Describe(j));
    } else if constexpr (std::is_integral_v<T>) {
        auto fail = [&] {
            return ctx.Fail(fmt::format("an integer from {} to {}, got {}", std::numeric_limits<T>::min(),
                                        std::numeric_limits<T>::max(), Describe(j)));
        };
        if (j.is_number_unsigned()) {
            auto v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return fail();
            out = static_cast<T>(v);
            return true;
        }
        if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (v < 0) return fail();
                if (static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                    return fail();
            } else {
                if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                    v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                    return fail();
            }
            out = static_cast<T>(v);
            return true;
        }
        return fail();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return ctx.Fail("a number, got " + Describe(j));
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return ctx.Fail("a number in range, got " + Describe(j));
        out = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return ctx.Fail("a string, got " + Describe(j));
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                         std::is_same_v<T, Vector4>) {
        float v[4] = {0, 0, 0, 0};
        constexpr int n = T::length();
        if (!ReadFloats(j, v, n, ctx)) return false;
        for (int i = 0; i < n; ++i)
            out[i] = v[i];
        return true;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return ReadQuaternion(j, out, ctx);
    } else if constexpr (std::is_same_v<T, Color>) {
        return ReadColor(j, out, ctx);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return ctx.Fail("an array, got " + Describe(j));
        T result(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            PointerScope scope(ctx, i);
            if (!ReadValue(j[i], result[i], ctx)) return false;
        }
        out = std::move(result);
        return true;
    } else if constexpr (IsRef<T>::value) {
        using U = std::remove_cvref_t<decltype(*out.get())>;
        Object* o = nullptr;
        if (!ReadObjectReference(j, ctx, o)) return false;
        if (!o) {
            out = nullptr;
            return true;
        }
        U* target = nullptr;
        if constexpr (std::is_same_v<U, GameObject>) {
            if (auto* go = dynamic_cast<GameObject*>(o))
                target = go;
            else if (auto* c = dynamic_cast<Component*>(o))
                target = &c->gameObject();
        } else {
            target = dynamic_cast<U*>(o);
            // A component type or an interface: an object id means its first such component.
            if constexpr (!std::is_base_of_v<Object, U> || std::is_base_of_v<Component, U>) {
                if (!target)
                    if (auto* go = dynamic_cast<GameObject*>(o)) target = go->GetComponent<U>();
            }
        }
        if (!target)
            return ctx.Fail("a reference to a " + ContentDetail::TypeNameOf<U>() + ", got " + Describe(j) +
                            " (" + DescribeObject(o) + ")");
        out = Ref<U>(target);
        return true;
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        return ReadCurve(j, out, ctx);
    } else if constexpr (requires { typename T::IsSceneEvent; }) {
        return ReadAuthoredCalls(j, out.calls, EventValueKind<T>::value, ctx);
    } else if constexpr (IsSharedPtr<T>::value) {
        using U = std::remove_cv_t<typename T::element_type>;
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (const AssetLoader* loader = AssetLoaders::Find(typeid(U))) {
            auto built = loader->read(j, ctx);
            if (!built) return ctx.ok() ? ctx.Fail("a " + loader->kind) : false;
            out = std::static_pointer_cast<U>(built);
            return true;
        }
        if constexpr (!JsonRecord<U>) {
            return ctx.Fail("an asset of a kind with a registered loader (none is registered for " +
                            ContentDetail::TypeNameOf<U>() + ")");
        } else {
            if (!j.is_string())
                return ctx.Fail("the path of a " + ContentDetail::TypeNameOf<U>() + " asset, got " +
                                Describe(j));
            if (!ctx.assets())
                return ctx.Fail("no asset reference here (assets load only through the content cache)");
            ContentError inner;
            auto built = ctx.assets()->LoadAsset(
                typeid(U), j.get_ref<const std::string&>(),
                [](const Json& doc, ReadContext& c) -> std::shared_ptr<void> {
                    auto v = std::make_shared<U>();
                    if (!ReadValue(doc, *v, c)) return nullptr;
                    return v;
                },
                inner);
            if (!built) return ctx.FailNested(inner);
            out = std::static_pointer_cast<U>(built);
            return true;
        }
    } else if constexpr (JsonRecord<T>) {
        if (!j.is_object())
            return ctx.Fail("an object (" + ContentDetail::TypeNameOf<T>() + "), got " + Describe(j));
        JsonReader reader(j, ctx, ContentDetail::TypeNameOf<T>());
        out.FromJson(reader);
        return reader.Finish();
    } else {
        static_assert(kAlwaysFalse<T>, "no JSON reader for this field type: see engine/content/JsonRead.h");
        return false;
    }
}

} // namespace Engine
