#pragma once
// The world's view of the content folder: reads and parses files, keeps settings assets and prefab
// templates loaded once per path. A template is the prefab built once into a hidden scene under an
// inactive holder, so it never wakes; Instantiate clones it with World::Instantiate.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <typeindex>

#include "engine/content/JsonRead.h"
#include "engine/core/World.h"

namespace Engine {

class ContentCache final : public Subsystem, public AssetSource {
public:
    explicit ContentCache(World& world);
    ~ContentCache() override;

    // The folder every content path is relative to. New caches start at the default, which is the
    // source tree's content/ unless the app sets another.
    static void SetDefaultRoot(std::filesystem::path root);
    static const std::filesystem::path& DefaultRoot();
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return _root; }

    // Replaces the disk (fuzzing, tools): returns a file's text, or nothing when it does not exist.
    using FileSource = std::function<std::optional<std::string>(const std::string& path)>;
    void SetFileSource(FileSource source) { _source = std::move(source); }

    // "prefabs/Disc" -> "prefabs/Disc.json"; refuses paths that could leave the content folder.
    static bool NormalizePath(std::string_view path, std::string& out, std::string& why);
    // The same for a file that must end in one of `extensions` (".png"); only ".json" may be implied.
    static bool NormalizeAssetPath(std::string_view path, std::span<const std::string_view> extensions,
                                   std::string& out, std::string& why);
    // The bytes of a content file (normalised path), or nothing with `error` filled. A file reached
    // through a link that leads out of the content folder is refused.
    std::optional<std::string> ReadFile(const std::string& normal, ContentError& error);

    // The parsed file, or null with `error` filled (missing, unreadable or malformed).
    std::shared_ptr<const Json> ReadDocument(std::string_view path, ContentError& error);

    // The template root of a prefab (inactive holder above it), or null with `error` filled.
    GameObject* LoadPrefab(std::string_view path, ContentError& error) override;
    std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view path, const AssetBuilder& build,
                                    ContentError& error) override;
    std::shared_ptr<void> LoadFileAsset(std::type_index type, std::string_view path,
                                        std::span<const std::string_view> extensions,
                                        const FileBuilder& build, ContentError& error) override;
    std::shared_ptr<void> SharedAsset(std::type_index type, const std::string& key,
                                      const std::function<std::shared_ptr<void>()>& make) override;
    // Ids of a loaded template ("4", "3/1"), for overrides and references into its instances.
    const IdTable* TemplateIds(const GameObject* templateRoot) const;
    bool IsTemplatesScene(const Scene* scene) const;

    // Forgets every loaded asset and destroys the templates (tests, content reload).
    void Clear();

    World& world() const { return _world; }

private:
    struct Template {
        Ref<GameObject> root;
        IdTable ids;
    };
    Transform& TemplateHolder();
    bool TemplatesSceneAlive() const;

    World& _world;
    std::filesystem::path _root;
    FileSource _source;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> _assets;
    std::map<std::string, Template, std::less<>> _templates;
    std::vector<std::string> _loading; // files being built now, to refuse cycles
    Scene* _templatesScene = nullptr;
    uint64_t _templatesHandle = 0;
    Ref<GameObject> _holder;
};

} // namespace Engine
