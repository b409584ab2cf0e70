/*
 * Reads JSON values into engine types and records the first failure together with its place.
 * ReadContext keeps a JSON pointer that grows as a reader goes into a value and shrinks as it
 * leaves, and Fail copies the pointer of that moment. Readers return false after a failure and
 * their callers pass it straight up. References to other files go through the context's
 * AssetSource, and errors from there come back through FailNested. A table of asset loaders by
 * type sits alongside, filled during static initialisation.
 */
#include "engine/content/JsonRead.h"

#include <algorithm>
#include <cxxabi.h>
#include <fmt/format.h>
#include <unordered_map>

namespace Engine {

// `assets` and `ids` may both be null: the readers that need them test first and fail with a
// message saying such references are not possible here.
ReadContext::ReadContext(std::string file, AssetSource* assets, const IdTable* ids)
    : _file(std::move(file)), _assets(assets), _ids(ids) {}

namespace {
void AppendEscaped(std::string& out, std::string_view key) {
    // RFC 6901: '~' becomes "~0" and '/' becomes "~1".
    for (char c : key) {
        // Handled one character at a time, so the '~' of an escape just written is not escaped
        // again: "a/b~c" becomes "a~1b~0c".
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
}
} // namespace

void ReadContext::Push(std::string_view key) {
    // Remembers the length to return to, so Pop need not search for the last '/'. From
    // "/objects/0" the mark is 10, the pointer grows to "/objects/0/layer", and Pop cuts it back
    // to 10 characters.
    _marks.push_back(_pointer.size());
    _pointer += '/';
    AppendEscaped(_pointer, key);
}

void ReadContext::Push(size_t index) {
    _marks.push_back(_pointer.size());
    _pointer += '/';
    _pointer += std::to_string(index);
}

void ReadContext::Pop() {
    if (_marks.empty()) return;
    _pointer.resize(_marks.back());
    _marks.pop_back();
}

void ReadContext::Reset(std::string pointer) {
    _pointer = std::move(pointer);
    // The marks are lengths within the old pointer and mean nothing for the new one. Without them
    // Pop does nothing, so the new pointer becomes a base that cannot be shortened.
    _marks.clear();
}

bool ReadContext::Fail(std::string expected) {
    // The first failure wins, since later ones are often its consequences. `expected` must not be
    // empty: ContentError::empty() looks at that text, so the next failure would overwrite the
    // record.
    if (_error.empty()) _error = ContentError{_file, _pointer, std::move(expected)};
    return false;
}

bool ReadContext::FailNested(const ContentError& inner) {
    if (!_error.empty()) return false;
    // The path itself is at fault, so the error moves to the field that holds it. atReference
    // stays false in the new error: a file further out then treats it as a fault inside this file
    // and adds its own "referenced from" note.
    if (inner.atReference) {
        _error = ContentError{_file, _pointer, inner.expected};
        _error.missing = inner.missing;
        return false;
    }
    // The inner file's own location says what is wrong; the outer one says who asked for it.
    _error = inner;
    // Each level outward appends one note, so a fault three files deep lists the files that led to
    // it, the nearest first.
    _error.expected +=
        fmt::format(" (referenced from {}: {})", _file, _pointer.empty() ? "(document)" : _pointer);
    return false;
}

namespace {
std::unordered_map<std::type_index, AssetLoader>& Loaders() {
    // Registration runs from static initialisers in different source files, whose order is not
    // fixed. Building the table on first use has it ready for whichever comes first.
    static std::unordered_map<std::type_index, AssetLoader> loaders;
    return loaders;
}
} // namespace

// A second registration for the same type replaces the first. The constant true lets a static
// variable's initialiser make the call, as kCurveLoader does below.
bool AssetLoaders::Register(std::type_index type, AssetLoader loader) {
    Loaders()[type] = std::move(loader);
    return true;
}

const AssetLoader* AssetLoaders::Find(std::type_index type) {
    auto it = Loaders().find(type);
    // The pointer stays good when more loaders are registered, because unordered_map does not move
    // its elements on rehash.
    return it == Loaders().end() ? nullptr : &it->second;
}

JsonReader::JsonReader(const Json& object, ReadContext& ctx, std::string recordName)
    : _object(object), _ctx(ctx), _recordName(std::move(recordName)) {}

bool JsonReader::Fail(std::string_view key, std::string expected) {
    PointerScope scope(_ctx, key);
    return _ctx.Fail(std::move(expected));
}

// Call it last: any key not in _known by now counts as a mistake. An earlier failure in the
// context also makes it return false, so a chain of Field calls needs no checks in between.
bool JsonReader::Finish() {
    if (!_ctx.ok()) return false;
    for (auto it = _object.begin(); it != _object.end(); ++it) {
        if (std::find(_known.begin(), _known.end(), it.key()) != _known.end()) continue;
        std::string list;
        for (auto& k : _known)
            list += (list.empty() ? "" : ", ") + k;
        PointerScope scope(_ctx, it.key());
        // With "time" and "value" known, a key "tme" gives: a field of Keyframe (one of time,
        // value), got unknown field "tme".
        return _ctx.Fail(fmt::format("a field of {} ({}), got unknown field \"{}\"", _recordName,
                                     list.empty() ? "it has none" : "one of " + list, it.key()));
    }
    return true;
}

namespace ContentDetail {

std::string Describe(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return j.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
        const auto& s = j.get_ref<const std::string&>();
        std::string shown = s.size() > 40 ? s.substr(0, 40) + "..." : s;
        // The cut at 40 bytes can fall inside a UTF-8 character, and dump would throw on the
        // broken sequence; the `replace` handler substitutes it instead. Dumping also adds the
        // quotes and escapes control characters.
        return Json(shown).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::discarded:
        return "nothing";
    default:
        return j.dump();
    }
}

std::string Demangle(const char* mangled) {
    int status = 0;
    char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // The text is copied before the free, since __cxa_demangle returns a malloc'd buffer that the
    // caller owns. On failure the mangled name is used, and freeing a null pointer is harmless.
    std::string result = status == 0 && out ? out : mangled;
    std::free(out);
    return result;
}

// Brings every accepted spelling to one key, because the id table is searched by exact text: 7,
// "7" and "007" all give "7", and "10/04" gives "10/4". Negative numbers and fractions are
// refused, as is 7.0. After a false result `key` may hold a partial value.
bool ParseIdKey(const Json& j, std::string& key) {
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<int64_t>() >= 0)) {
        uint64_t v = j.get<uint64_t>();
        // 2^53 = 9007199254740992, the end of the range in which a double holds every whole number
        // exactly.
        if (v > (uint64_t(1) << 53)) return false;
        key = std::to_string(v);
        return true;
    }
    if (!j.is_string()) return false;
    const auto& s = j.get_ref<const std::string&>();
    if (s.empty() || s.size() > 256) return false;
    key.clear();
    size_t i = 0;
    // As `i` may equal the length, "10/" gets a second round with an empty part and is refused.
    while (i <= s.size()) {
        size_t end = s.find('/', i);
        if (end == std::string::npos) end = s.size();
        std::string_view part(s.data() + i, end - i);
        // Fifteen digits give at most 999999999999999, which is below 2^53, so the sum below
        // cannot overflow and needs no range check.
        if (part.empty() || part.size() > 15) return false;
        uint64_t v = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        if (!key.empty()) key += '/';
        key += std::to_string(v);
        i = end + 1;
    }
    return true;
}

std::string DescribeObject(const Object* o) {
    if (auto* go = dynamic_cast<const GameObject*>(o)) return fmt::format("the object \"{}\"", go->name());
    if (auto* c = dynamic_cast<const Component*>(o))
        return fmt::format("a {} on \"{}\"", c->TypeName(), c->gameObject().name());
    return "something else";
}

bool ReadObjectReference(const Json& j, ReadContext& ctx, Object*& out) {
    // Set first, so that a failure leaves null behind and an explicit JSON null is already
    // answered.
    out = nullptr;
    if (j.is_null()) return true;
    if (j.is_object()) {
        auto it = j.find("prefab");
        if (it == j.end() || j.size() != 1 || !it->is_string())
            return ctx.Fail("a prefab reference {\"prefab\": \"path\"}, got an object with other keys");
        if (!ctx.assets())
            return ctx.Fail("no prefab reference here (prefabs load only through the content cache)");
        PointerScope scope(ctx, "prefab");
        ContentError inner;
        // This yields the prefab's shared template root, not a new instance, so each reference to
        // the same path gets the same object while it stays loaded.
        GameObject* root = ctx.assets()->LoadPrefab(it->get_ref<const std::string&>(), inner);
        if (!root) return ctx.FailNested(inner);
        out = root;
        return true;
    }
    std::string key;
    if (!ParseIdKey(j, key))
        return ctx.Fail(
            "a reference: an id (7), an id inside a prefab instance (\"10/4\"), {\"prefab\": \"path\"} or "
            "null, got " +
            Describe(j));
    if (!ctx.ids()) return ctx.Fail("no reference by id here (ids exist only inside a scene or prefab)");
    // The table must already hold the target when the reference is read. An id that is listed with
    // a null object is treated like an unknown one.
    auto found = ctx.ids()->find(key);
    if (found == ctx.ids()->end() || !found->second)
        return ctx.Fail(fmt::format(
            "the id of an object or component in this file, got {} (nothing has that id)", Describe(j)));
    out = found->second;
    return true;
}

// `out` must have room for `count` floats. A bad element stops the loop with the earlier ones
// already written, which is why the callers here read into a local array first.
bool ReadFloats(const Json& j, float* out, int count, ReadContext& ctx) {
    if (!j.is_array() || j.size() != static_cast<size_t>(count))
        return ctx.Fail(fmt::format("an array of {} numbers, got {}", count, Describe(j)));
    for (int i = 0; i < count; ++i) {
        PointerScope scope(ctx, static_cast<size_t>(i));
        if (!ReadValue(j[static_cast<size_t>(i)], out[i], ctx)) return false;
    }
    return true;
}

bool ReadQuaternion(const Json& j, Quaternion& out, ReadContext& ctx) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return ctx.Fail("a rotation: [x, y, z] Euler degrees or an [x, y, z, w] quaternion, got " +
                        Describe(j));
    float v[4] = {0, 0, 0, 0};
    if (!ReadFloats(j, v, static_cast<int>(j.size()), ctx)) return false;
    // The length of the array picks the meaning: three numbers are Euler angles in degrees, four
    // are the quaternion's own components.
    if (j.size() == 3) {
        out = Math::Euler(v[0], v[1], v[2]);
        return true;
    }
    Quaternion q;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
    q.w = v[3];
    float len = glm::length(q);
    // Written as a negated `>` so that NaN fails too. Lengths other than one are scaled: [0, 0, 0,
    // 2] has length 2 and becomes [0, 0, 0, 1].
    if (!(len > 1e-6f) || !std::isfinite(len))
        return ctx.Fail("a quaternion [x, y, z, w] of non-zero length, got zero length");
    // A unit quaternion is kept bit for bit, so a saved scene loads back to exactly what was saved.
    out = std::fabs(len - 1.0f) < 1e-6f ? q : q / len;
    return true;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

bool ReadColor(const Json& j, Color& out, ReadContext& ctx) {
    const char* expected = "a colour: [r, g, b], [r, g, b, a] (0 to 1) or \"#RRGGBB\" / \"#RRGGBBAA\", got ";
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // `i` steps over pairs of digits after the '#', and i / 2 is the channel. "#FF8000"
            // gives 255/255 = 1, 128/255 = about 0.502 and 0, and alpha keeps its initial 1
            // because the loop ends at i = 6.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = Color(ch[0], ch[1], ch[2], ch[3]);
                return true;
            }
        }
        // Strings of the wrong length, without '#' or with a character that is no hex digit all
        // end up here.
        return ctx.Fail(expected + Describe(j));
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return ctx.Fail(expected + Describe(j));
    float v[4] = {1, 1, 1, 1};
    if (!ReadFloats(j, v, static_cast<int>(j.size()), ctx)) return false;
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

namespace {
bool ReadKey(const Json& j, Keyframe& k, ReadContext& ctx) {
    // [time, value] or [time, value, inTangent, outTangent], or the object with those names.
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 4)
            return ctx.Fail("a key [time, value] or [time, value, inTangent, outTangent], got an array of " +
                            std::to_string(j.size()));
        float v[4] = {0, 0, 0, 0};
        if (!ReadFloats(j, v, static_cast<int>(j.size()), ctx)) return false;
        // The short form [time, value] leaves both tangents at 0.
        k = {v[0], v[1], v[2], v[3]};
        return true;
    }
    if (!j.is_object())
        return ctx.Fail(
            "a key {\"time\", \"value\", \"inTangent\", \"outTangent\"} or [time, value, in, out], "
            "got " +
            Describe(j));
    JsonReader r(j, ctx, "Keyframe");
    r.Field("time", k.time)
        .Field("value", k.value)
        .Field("inTangent", k.inTangent)
        .Field("outTangent", k.outTangent);
    return r.Finish();
}
} // namespace

bool ReadCurve(const Json& j, AnimationCurve& out, ReadContext& ctx) {
    if (!j.is_object())
        return ctx.Fail("a curve {\"keys\": [[time, value, inTangent, outTangent], ...], \"preWrapMode\": "
                        "\"Clamp\", \"postWrapMode\": \"Loop\"}, got " +
                        Describe(j));
    // Everything is read into a local curve and moved to `out` only at the end, so a failed read
    // leaves the caller's curve as it was.
    AnimationCurve curve;
    std::vector<Keyframe> keys;
    // Unknown keys are looked for before any value is read, so a misspelt name is reported ahead
    // of errors in the other fields.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "keys" || it.key() == "preWrapMode" || it.key() == "postWrapMode") continue;
        PointerScope scope(ctx, it.key());
        return ctx.Fail(
            "a field of AnimationCurve (one of keys, preWrapMode, postWrapMode), got unknown field \"" +
            it.key() + "\"");
    }
    // A wrap mode that is left out keeps the value AnimationCurve was constructed with.
    for (auto [key, mode] :
         {std::pair{"preWrapMode", &curve.preWrapMode}, {"postWrapMode", &curve.postWrapMode}})
        if (auto it = j.find(key); it != j.end()) {
            PointerScope scope(ctx, key);
            if (!ReadValue(*it, *mode, ctx)) return false;
        }
    if (auto it = j.find("keys"); it != j.end()) {
        PointerScope scope(ctx, "keys");
        if (!it->is_array()) return ctx.Fail("an array of keys, got " + Describe(*it));
        // Checked before the resize, so an overlong list costs no allocation for its keys.
        if (it->size() > 4096) return ctx.Fail("at most 4096 keys");
        keys.resize(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
            PointerScope item(ctx, i);
            if (!ReadKey((*it)[i], keys[i], ctx)) return false;
            // Equal times are refused as well: with times 0, 0.5, 0.5 the third key fails, and
            // since `item` is still open the error points at "/keys/2".
            if (i > 0 && keys[i].time <= keys[i - 1].time)
                return ctx.Fail(fmt::format("keys in rising time order, got time {} after {}", keys[i].time,
                                            keys[i - 1].time));
        }
    }
    // Runs even when "keys" is absent, which gives a curve without keys.
    curve.SetKeys(std::move(keys));
    out = std::move(curve);
    return true;
}

} // namespace ContentDetail

namespace {
// A curve field of std::shared_ptr<AnimationCurve> names a curve file or writes one inline.
std::shared_ptr<AnimationCurve> ReadSharedCurve(const Json& j, ReadContext& ctx) {
    // Shared by both forms, so a curve file and an inline curve follow the same rules.
    auto read = [](const Json& doc, ReadContext& c) -> std::shared_ptr<AnimationCurve> {
        auto curve = std::make_shared<AnimationCurve>();
        if (!ContentDetail::ReadCurve(doc, *curve, c)) return nullptr;
        return curve;
    };
    if (j.is_string()) {
        if (!ctx.assets()) {
            ctx.Fail("no asset reference here (assets load only through the content cache)");
            return nullptr;
        }
        ContentError inner;
        // Goes through the cache, so fields naming the same file share one curve object, while
        // each inline curve is an object of its own.
        auto v = ctx.assets()->LoadAsset(
            typeid(AnimationCurve), j.get_ref<const std::string&>(),
            [&read](const Json& doc, ReadContext& c) -> std::shared_ptr<void> { return read(doc, c); },
            inner);
        if (!v) ctx.FailNested(inner);
        // A failed load arrives here as null, and the cast passes null on. Otherwise the pointer
        // was made from a shared_ptr<AnimationCurve> in the lambda above, which is what makes the
        // cast back valid.
        return std::static_pointer_cast<AnimationCurve>(v);
    }
    return read(j, ctx);
}
// The variable exists only for its initialiser, which enters the curve loader in the table during
// static initialisation.
[[maybe_unused]] const bool kCurveLoader =
    AssetLoaders::Register(typeid(AnimationCurve), AssetLoader{"curve", ReadSharedCurve});
} // namespace
} // namespace Engine
