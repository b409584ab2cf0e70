#pragma once
// The level's choice of character styles: which of the three enemy looks and which throwing hand.
// Nothing at play time reads it; the pickers hold the alternative models beside it.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace Korvel {
struct SkinConfig {
    enum class EnemySkin : int32_t { Classic = 0, Street = 1, Armored = 2 };
    enum class PlayerHand : int32_t { Male = 0, Female = 1 };
    EnemySkin enemySkin = EnemySkin::Classic;
    PlayerHand playerHand = PlayerHand::Male;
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
