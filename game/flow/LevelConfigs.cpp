#include "game/flow/LevelConfigs.h"

#include "engine/content/AssetRef.h"
#include "engine/content/ComponentRegistry.h"
#include "game/flow/SettingsJson.h"

namespace Korvel {

REGISTER_COMPONENT(LevelConfigs) {
    fields.Add("gameConfig", &LevelConfigs::gameConfig).Add("skinConfig", &LevelConfigs::skinConfig);
}

namespace {

// A settings record read by its own FromJson, whose refusal (file, pointer, expectation) is turned
// into the content loader's, so the scene that names the asset reports both files.
template <typename T>
std::shared_ptr<T> ReadSettingsAsset(const Engine::Json& j, Engine::ReadContext& ctx, const char* example) {
    if (!j.is_string()) {
        ctx.Fail(std::string("the path of a settings file (\"") + example + "\"), got " +
                 Engine::ContentDetail::Describe(j));
        return nullptr;
    }
    return Engine::AssetRef::FromJsonFile<T>(
        j.get<std::string>(), ctx, [](const Engine::Json& doc, Engine::ReadContext& c) -> std::shared_ptr<T> {
            try {
                return std::make_shared<T>(T::FromJson(doc, c.file()));
            } catch (const SettingsError& e) {
                c.Reset(e.pointer());
                // The message's tail after the pointer: "expected ..., found ...".
                std::string what = e.what();
                auto at = what.find(": expected ");
                c.Fail(at == std::string::npos ? e.expected() : what.substr(at + 11));
                return nullptr;
            }
        });
}

} // namespace

DR_ASSET_LOADER(GameConfig, "game config", [](const Engine::Json& j, Engine::ReadContext& ctx) {
    return ReadSettingsAsset<GameConfig>(j, ctx, "settings/GameConfig");
});
DR_ASSET_LOADER(SkinConfig, "skin config", [](const Engine::Json& j, Engine::ReadContext& ctx) {
    return ReadSettingsAsset<SkinConfig>(j, ctx, "settings/SkinConfig");
});

} // namespace Korvel
