#pragma once
// Assets by path under the content folder ("settings/GameSettings" or "prefabs/Disc.json").
//   Resources::Load<GameSettings>(path)  -> std::shared_ptr<GameSettings>, one instance per path,
//                                          built with GameSettings::FromJson(Engine::JsonReader&)
//   Resources::Load<GameObject>(path)    -> the prefab's template, to pass to Instantiate
// A missing file gives null and a warning; a bad one gives null and an error naming the file, the
// JSON pointer and what was expected.
#include <memory>
#include <string_view>

#include "engine/content/ContentCache.h"
#include "engine/core/Log.h"

namespace Engine {

class Resources {
public:
    template <typename T>
    static auto Load(std::string_view path) {
        return Load<T>(World::Current(), path, nullptr);
    }

    // With the world spelled out, and the refusal handed back instead of only logged.
    template <typename T>
    static auto Load(World& world, std::string_view path, ContentError* errorOut) {
        ContentCache& cache = world.GetSubsystem<ContentCache>();
        ContentError error;
        if constexpr (std::is_same_v<T, GameObject>) {
            GameObject* root = cache.LoadPrefab(path, error);
            if (!root) Report(error, errorOut);
            return root;
        } else {
            static_assert(JsonRecord<T>,
                          "Resources::Load<T> needs T::FromJson(Engine::JsonReader&) or T = GameObject");
            auto built = cache.LoadAsset(
                typeid(T), path,
                [](const Json& doc, ReadContext& ctx) -> std::shared_ptr<void> {
                    auto value = std::make_shared<T>();
                    if (!ReadValue(doc, *value, ctx)) return nullptr;
                    return value;
                },
                error);
            if (!built) Report(error, errorOut);
            return std::static_pointer_cast<T>(built);
        }
    }

private:
    static void Report(const ContentError& error, ContentError* out) {
        if (out) *out = error;
        if (error.missing)
            Log::Warning(error.Message());
        else
            Log::Error(error.Message());
    }
};

} // namespace Engine
