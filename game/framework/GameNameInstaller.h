#pragma once
// The framework's global installer: creates the JSON save system the game uses ("SaveData",
// cooldown 1 s, no digest), binds it as ISaveSystem, binds the shared default message broker as
// IMessageBroker, and reads the haptics switch once, at start, for the haptics service.
#include "game/persistence/SaveSystemJson.h"

namespace Engine {
class Container;
}

namespace Quillon::GameName {

class GameInstaller {
public:
    void InstallBindings(Engine::Container& container);

    Quillon::Lite::SaveSystemJson* saveSystem() const { return _saveSystem; }
    // "HAPTICS_ON" as stored when the game started (default on).
    bool hapticEnabled() const { return _hapticEnabled; }

private:
    Quillon::Lite::SaveSystemJson* _saveSystem = nullptr;
    bool _hapticEnabled = true;
};

} // namespace Quillon::GameName
