/*
 * Turns content paths into text, parsed documents, shared assets and prefab templates. The loads
 * that take a path first normalise it, so that spellings such as "a/b" and "a/b.json" share one
 * cache key, then look in the cache, and only then read through ReadFile and build. A result is
 * stored only after it has succeeded, so a failed load is tried afresh on the next call. Prefab
 * and JSON asset loads share the _loading stack, which turns a file that reaches itself into an
 * error instead of endless recursion.
 */
#include "engine/content/ContentCache.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include "engine/content/ObjectBuilder.h"

namespace Engine {
namespace {
// 64 * 1024 * 1024 = 67108864 bytes. ReadFile applies it twice: to the size on disk before
// reading, and to the text whichever source it came from.
constexpr size_t kMaxFileBytes = 64u << 20;

// A static inside a function is built on the first call, so code running during static
// initialisation can already read or set the root.
std::filesystem::path& DefaultRootStorage() {
#ifdef DISCRAIL_SOURCE_DIR
    static std::filesystem::path root = std::filesystem::path(DISCRAIL_SOURCE_DIR) / "content";
#else
    static std::filesystem::path root = "content";
#endif
    return root;
}

// Joins the cycle for the message: "a.json -> b.json -> a.json".
std::string Chain(const std::vector<std::string>& loading, const std::string& again) {
    std::string out;
    // Files loaded before the cycle began are left out: with a, b and c loading and b asked for
    // again, the result is "b -> c -> b".
    auto start = std::find(loading.begin(), loading.end(), again);
    for (auto it = start; it != loading.end(); ++it)
        out += *it + " -> ";
    return out + again;
}
} // namespace

// Takes a copy of the default root, so a later SetDefaultRoot reaches only caches made after it.
ContentCache::ContentCache(World& world) : _world(world), _root(DefaultRootStorage()) {}

ContentCache::~ContentCache() = default;

void ContentCache::SetDefaultRoot(std::filesystem::path root) { DefaultRootStorage() = std::move(root); }
const std::filesystem::path& ContentCache::DefaultRoot() { return DefaultRootStorage(); }

void ContentCache::SetRoot(std::filesystem::path root) {
    if (root == _root) return;
    // Cache keys are paths relative to the root, so under a new root the same key would name a
    // different file. Everything loaded has to go before _root changes.
    Clear();
    _root = std::move(root);
}

bool ContentCache::NormalizePath(std::string_view path, std::string& out, std::string& why) {
    static constexpr std::string_view kJson[] = {".json"};
    return NormalizeAssetPath(path, kJson, out, why);
}

bool ContentCache::NormalizeAssetPath(std::string_view path, std::span<const std::string_view> extensions,
                                      std::string& out, std::string& why) {
    // Filled before the checks so that each early return carries it. It stays filled on success
    // too, so callers may look at `why` only after a false result.
    why = "a relative path inside the content folder (no leading '/', no '..', no '\\\\'), got \"" +
          std::string(path.substr(0, 80)) + "\"";
    if (path.empty() || path.size() > 512 || path.front() == '/') return false;
    // The ban on ':' is also what keeps SharedAsset's "built:" keys apart from file paths. The
    // cast matters where char is signed: without it UTF-8 bytes above 0x7F would be negative and
    // count as control characters.
    for (char c : path)
        if (c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    size_t start = 0;
    // The `<=` gives a trailing slash one more round: for "a/" the second pass starts at 2, the
    // length of the path, finds an empty part and refuses it. "a//b" fails the same way on its
    // middle part.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    out.assign(path);
    // Only the last part decides whether ".json" is implied. "v1.2/Disc" gets it, since the dot is
    // in the folder name; "Disc.v2" does not, and then fails the extension check below.
    std::string_view last = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    // Only JSON files may leave their extension out: binary assets say what they are.
    if (last.find('.') == std::string_view::npos && !extensions.empty() && extensions.front() == ".json")
        out += ".json";
    auto endsWith = [&](std::string_view ext) {
        // The strict `>` asks for at least one character before the extension, so a path that is
        // just ".json" is refused. The comparison is case-sensitive: "Disc.JSON" does not match
        // ".json".
        return out.size() > ext.size() && out.compare(out.size() - ext.size(), ext.size(), ext) == 0;
    };
    if (std::none_of(extensions.begin(), extensions.end(), endsWith)) {
        std::string list;
        for (auto ext : extensions)
            list += (list.empty() ? "" : " or ") + std::string(ext);
        why = "the path of a " + list + " file inside the content folder, got \"" +
              std::string(path.substr(0, 80)) + "\"";
        return false;
    }
    return true;
}

// Expects `normal` to have come out of NormalizePath or NormalizeAssetPath; the rules on its parts
// are not checked again here. Nothing is cached at this level, so each call reads the file anew.
std::optional<std::string> ContentCache::ReadFile(const std::string& normal, ContentError& error) {
    std::string text;
    if (_source) {
        auto found = _source(normal);
        if (!found) {
            // The two trailing flags are `missing` and `atReference`. They make
            // ReadContext::FailNested report the problem at the field that named the file.
            error = {normal, "", "an existing content file, got \"" + normal + "\" (there is no such file)",
                     true, true};
            return std::nullopt;
        }
        text = std::move(*found);
    } else {
        std::filesystem::path full = _root / normal;
        std::error_code ec;
        // With an error_code the query returns false instead of throwing, so a path that cannot be
        // examined is reported as missing.
        if (!std::filesystem::is_regular_file(full, ec)) {
            error = {normal, "", fmt::format("an existing content file (there is no {})", full.string()),
                     true, true};
            return std::nullopt;
        }
        // The name stays inside the folder; a link in it must too, or a content file could read any
        // file the game may read.
        auto real = std::filesystem::canonical(full, ec);
        // The root is resolved as well, since it may be relative or lie behind a link itself. With
        // the root at /game/content, a file inside gives "a.json", while a link to /game/other/x
        // gives "../other/x", whose first part is "..". Once a step fails, `ec` makes the later
        // ones yield empty paths.
        auto realRoot = ec ? std::filesystem::path() : std::filesystem::canonical(_root, ec);
        auto inside = ec ? std::filesystem::path() : real.lexically_relative(realRoot);
        if (ec || inside.empty() || *inside.begin() == "..") {
            error = {normal, "",
                     fmt::format("a file inside the content folder, got \"{}\" (a link to {})", normal,
                                 ec ? std::string("somewhere unreadable") : real.string()),
                     false, true};
            return std::nullopt;
        }
        // Asked before reading, so an oversized file is turned down without being pulled into
        // memory.
        auto size = std::filesystem::file_size(full, ec);
        if (ec || size > kMaxFileBytes) {
            error = {normal, "", "a readable file of at most 64 MB"};
            return std::nullopt;
        }
        std::ifstream in(full, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        // A file that did not open has its fail bit set without end-of-file and is refused here.
        // An empty file passes as an empty string, which ReadDocument then reports as invalid
        // JSON.
        if (!in && !in.eof()) {
            error = {normal, "", "a readable file"};
            return std::nullopt;
        }
        text = std::move(buffer).str();
    }
    // The only size check for text from _source; for disk files it also covers one that grew after
    // its size was taken.
    if (text.size() > kMaxFileBytes) {
        error = {normal, "", "a file of at most 64 MB"};
        return std::nullopt;
    }
    return text;
}

std::shared_ptr<const Json> ContentCache::ReadDocument(std::string_view path, ContentError& error) {
    std::string normal, why;
    if (!NormalizePath(path, normal, why)) {
        // There is no normalised name to report, so the error carries the start of the path as it
        // was given.
        error = {std::string(path.substr(0, 80)), "", why, false, true};
        return nullptr;
    }
    auto text = ReadFile(normal, error);
    if (!text) return nullptr;
    try {
        // The parser throws on malformed text; the catch below turns that into a ContentError, so
        // callers only have to test for null.
        return std::make_shared<const Json>(Json::parse(*text));
    } catch (const Json::exception& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        if (auto p = what.find("] "); p != std::string::npos && what.front() == '[')
            what = what.substr(p + 2);
        error = {normal, "", "valid JSON (" + what + ")"};
        return nullptr;
    }
}

bool ContentCache::TemplatesSceneAlive() const {
    if (!_templatesScene) return false;
    // _templatesScene may point at a scene the world has already destroyed, so it is compared with
    // the live scenes and not dereferenced. The handle tells the original from a later scene
    // allocated at the same address.
    for (auto& s : _world.Scenes())
        if (s.get() == _templatesScene && s->handle() == _templatesHandle) return true;
    return false;
}

bool ContentCache::IsTemplatesScene(const Scene* scene) const {
    return scene && scene == _templatesScene && TemplatesSceneAlive();
}

Transform& ContentCache::TemplateHolder() {
    if (!TemplatesSceneAlive() || !_holder) {
        // Template roots live under the holder, so when the scene or the holder is gone the table
        // no longer describes anything usable. If only the holder was lost, the scene is kept and
        // just gets a new one.
        _templates.clear();
        if (!TemplatesSceneAlive()) {
            _templatesScene = &_world.CreateScene("(prefab templates)", -1);
            // Not a loaded scene: scene loads never replace it and it never becomes the active one.
            _templatesScene->SetLoaded(false);
            _templatesHandle = _templatesScene->handle();
        }
        GameObject* holder = _templatesScene->CreateGameObject("(templates)");
        // Has to happen before the holder is returned, because prefabs are built beneath it and an
        // active parent would let them wake.
        holder->SetActive(false);
        _holder = holder;
    }
    return _holder->transform();
}

GameObject* ContentCache::LoadPrefab(std::string_view path, ContentError& error) {
    std::string normal, why;
    if (!NormalizePath(path, normal, why)) {
        error = {std::string(path.substr(0, 80)), "", why, false, true};
        return nullptr;
    }
    // Runs before the lookup because it can empty _templates; an iterator taken earlier would be
    // left dangling.
    Transform& holder = TemplateHolder();
    if (auto it = _templates.find(normal); it != _templates.end()) {
        // An entry can outlive its object. When the root has been destroyed the entry is dropped
        // and the prefab is built again.
        if (it->second.root) return it->second.root.get();
        _templates.erase(it);
    }
    // A prefab enters _templates only once it is finished, so one that refers back to itself
    // misses the lookup above and is stopped here.
    if (std::find(_loading.begin(), _loading.end(), normal) != _loading.end()) {
        error = {normal, "", "a prefab that does not contain itself (" + Chain(_loading, normal) + ")"};
        return nullptr;
    }
    auto doc = ReadDocument(normal, error);
    if (!doc) return nullptr;
    // Pushed after the document is read, so the early return above leaves no stale entry. Prefab
    // references met during the build come back into LoadPrefab and see this path on the stack.
    _loading.push_back(normal);
    ObjectBuilder builder(*this, normal, holder);
    bool ok = builder.BeginPrefab(doc) && builder.Step(SIZE_MAX) && !builder.failed();
    _loading.pop_back();
    if (!ok) {
        // Copied out before Discard, so the report does not depend on what Discard leaves in the
        // builder.
        error = builder.error();
        builder.Discard();
        return nullptr;
    }
    auto tops = builder.TopObjects();
    if (tops.size() != 1) {
        error = {normal, "", "one root object"};
        builder.Discard();
        return nullptr;
    }
    Template& t = _templates[normal];
    t.root = tops.front();
    // The ids are kept beside the root because the builder ends with this call, while TemplateIds
    // has to answer for as long as the template is loaded.
    t.ids = builder.ids();
    return tops.front();
}

std::shared_ptr<void> ContentCache::LoadAsset(std::type_index type, std::string_view path,
                                              const AssetBuilder& build, ContentError& error) {
    std::string normal, why;
    if (!NormalizePath(path, normal, why)) {
        error = {std::string(path.substr(0, 80)), "", why, false, true};
        return nullptr;
    }
    // The type is part of the key, so one file read as two asset types gives two separate entries.
    auto key = std::make_pair(type, normal);
    if (auto it = _assets.find(key); it != _assets.end()) return it->second;
    // The stack is shared with LoadPrefab, so a cycle that passes through both prefabs and assets
    // is caught as well.
    if (std::find(_loading.begin(), _loading.end(), normal) != _loading.end()) {
        error = {normal, "", "an asset that does not refer to itself (" + Chain(_loading, normal) + ")"};
        return nullptr;
    }
    auto doc = ReadDocument(normal, error);
    if (!doc) return nullptr;
    _loading.push_back(normal);
    // The null id table means an asset cannot refer to scene objects by id: ReadObjectReference
    // refuses such a value.
    ReadContext ctx(normal, this, nullptr);
    auto value = build(*doc, ctx);
    _loading.pop_back();
    // A build fails either by returning null or by recording an error in the context. A value
    // returned along with an error is dropped, and null without an error gets the general message.
    if (!value || !ctx.ok()) {
        error = ctx.ok() ? ContentError{normal, "", "a valid asset"} : ctx.error();
        return nullptr;
    }
    _assets[key] = value;
    return value;
}

std::shared_ptr<void> ContentCache::LoadFileAsset(std::type_index type, std::string_view path,
                                                  std::span<const std::string_view> extensions,
                                                  const FileBuilder& build, ContentError& error) {
    std::string normal, why;
    if (!NormalizeAssetPath(path, extensions, normal, why)) {
        error = {std::string(path.substr(0, 80)), "", why, false, true};
        return nullptr;
    }
    auto key = std::make_pair(type, normal);
    if (auto it = _assets.find(key); it != _assets.end()) return it->second;
    auto bytes = ReadFile(normal, error);
    if (!bytes) return nullptr;
    // A fresh string, because `why` still holds the text NormalizeAssetPath put there and the
    // emptiness test below would not work on it.
    std::string why2;
    auto value = build(*bytes, normal, why2);
    if (!value) {
        error = {normal, "", why2.empty() ? "a valid asset" : why2};
        return nullptr;
    }
    _assets[key] = value;
    return value;
}

std::shared_ptr<void> ContentCache::SharedAsset(std::type_index type, const std::string& key,
                                                const std::function<std::shared_ptr<void>()>& make) {
    // Keys of built assets hold a ':' so they never meet a content path.
    auto k = std::make_pair(type, "built:" + key);
    if (auto it = _assets.find(k); it != _assets.end()) return it->second;
    auto value = make();
    // A null result is not stored, so the next call runs `make` again.
    if (value) _assets[k] = value;
    return value;
}

// Searches by root object, since callers hold the template and not its path. The returned pointer
// lasts only as long as the entry in _templates: Clear, a lost holder or a rebuild of that prefab
// ends it.
const IdTable* ContentCache::TemplateIds(const GameObject* templateRoot) const {
    for (auto& [path, t] : _templates)
        if (t.root.get() == templateRoot) return &t.ids;
    return nullptr;
}

// Assets still held through a shared_ptr elsewhere live on; the cache only gives up its own share.
// The hidden scene is kept, and the next TemplateHolder call puts a new holder into it.
void ContentCache::Clear() {
    _assets.clear();
    _templates.clear();
    if (_holder) _world.DestroyImmediate(_holder.get());
    _holder = nullptr;
}

} // namespace Engine
