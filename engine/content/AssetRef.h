#pragma once
// Helpers for asset loaders (see AssetLoaders in JsonRead.h): each reads a JSON value naming an
// asset and fills the asset, or fails at the context's pointer with what was expected. Every
// asset is kept by the context's AssetSource (the content cache), once per type and path or key,
// so all users of one path share it.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/content/JsonRead.h"

namespace Engine::AssetRef {

inline AssetSource* Source(ReadContext& ctx) {
    if (!ctx.assets()) ctx.Fail("no asset reference here (assets load only through the content cache)");
    return ctx.assets();
}

// A JSON asset file ("materials/Enemy"), built from its document on first use.
template <typename T>
std::shared_ptr<T> FromJsonFile(const std::string& path, ReadContext& ctx,
                                std::function<std::shared_ptr<T>(const Json&, ReadContext&)> build) {
    AssetSource* source = Source(ctx);
    if (!source) return nullptr;
    ContentError inner;
    auto v = source->LoadAsset(
        typeid(T), path,
        [&build](const Json& doc, ReadContext& c) -> std::shared_ptr<void> { return build(doc, c); }, inner);
    if (!v) {
        ctx.FailNested(inner);
        return nullptr;
    }
    return std::static_pointer_cast<T>(v);
}

// A file asset ("ui/Panel.png") whose path ends in one of `extensions`, built from its bytes.
template <typename T>
std::shared_ptr<T>
FromFile(const std::string& path, ReadContext& ctx, std::span<const std::string_view> extensions,
         std::function<std::shared_ptr<T>(const std::string&, const std::string&, std::string&)> build) {
    AssetSource* source = Source(ctx);
    if (!source) return nullptr;
    ContentError inner;
    auto v = source->LoadFileAsset(
        typeid(T), path, extensions,
        [&build](const std::string& bytes, const std::string& p, std::string& why) -> std::shared_ptr<void> {
            return build(bytes, p, why);
        },
        inner);
    if (!v) {
        ctx.FailNested(inner);
        return nullptr;
    }
    return std::static_pointer_cast<T>(v);
}

// An asset made from parameters; `key` must say every parameter, so equal keys mean equal assets.
template <typename T>
std::shared_ptr<T> Shared(ReadContext& ctx, const std::string& key,
                          std::function<std::shared_ptr<T>()> make) {
    AssetSource* source = Source(ctx);
    if (!source) return nullptr;
    return std::static_pointer_cast<T>(
        source->SharedAsset(typeid(T), key, [&make]() -> std::shared_ptr<void> { return make(); }));
}

} // namespace Engine::AssetRef

// Registers the loader of std::shared_ptr<Type> fields; `kind` names the asset in messages.
#define DR_ASSET_LOADER(Type, kind, ...)                                                                     \
    [[maybe_unused]] static const bool DR_ASSET_CONCAT(drAssetLoader_, __LINE__) =                           \
        ::Engine::AssetLoaders::Register(typeid(Type), ::Engine::AssetLoader{kind, __VA_ARGS__})
#define DR_ASSET_CONCAT_(a, b) a##b
#define DR_ASSET_CONCAT(a, b) DR_ASSET_CONCAT_(a, b)
