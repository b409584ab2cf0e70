#pragma once
// The level's choice of character styles: which of the three enemy looks and which throwing hand.
// Nothing at play time reads it; the pickers hold the alternative models beside it. Each level
// scene may name its own asset (settings/SkinConfig.json is the default).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Korvel {
struct SkinConfig {
    enum class EnemySkin : int32_t { Classic = 0, Street = 1, Armored = 2 };
    enum class PlayerHand : int32_t { Male = 0, Female = 1 };
    EnemySkin enemySkin = EnemySkin::Classic;
    PlayerHand playerHand = PlayerHand::Male;

    // Throws SettingsError naming the file and field of a bad value.
    static SkinConfig FromJson(const nlohmann::json& j, const std::string& file);
    // A tester's shortcut: unlocks every skin in the player's item store (the live ItemsStorage).
    // Returns false, with a warning, when no item store is alive.
    bool UnlockAllSkins() const;
};
} // namespace Korvel

namespace Vantor {

class CharacterPicker : public Engine::Component {
    DR_COMPONENT(CharacterPicker)
public:
    void Inject(Engine::Injector& injector) override;
    std::vector<Engine::Ref<Engine::GameObject>> characters;
    const Korvel::SkinConfig* Config() const { return _skinConfig; }

private:
    Korvel::SkinConfig* _skinConfig = nullptr;
};

class HandPicker : public Engine::Component {
    DR_COMPONENT(HandPicker)
public:
    void Inject(Engine::Injector& injector) override;
    std::vector<Engine::Ref<Engine::GameObject>> hands;
    const Korvel::SkinConfig* Config() const { return _skinConfig; }

private:
    Korvel::SkinConfig* _skinConfig = nullptr;
};

} // namespace Vantor
