/*
 * Creates the framework services and hands them to the container, which owns them. The save system
 * comes first because the haptics switch is read from it before the haptics service is built.
 */
#include "game/framework/GameNameInstaller.h"

#include <memory>

#include "engine/core/MessageBroker.h"
#include "engine/di/Container.h"
#include "engine/feedback/HapticSink.h"
#include "game/services/HapticManager.h"

namespace Quillon::GameName {

void GameInstaller::InstallBindings(Engine::Container& container) {
    // The member only borrows the pointer that Own returns, so it is valid no longer than the
    // container.
    _saveSystem = container.Own(
        std::make_unique<Quillon::Lite::SaveSystemJson>("SaveData", true, 1.0f, false, [](bool) {}));
    container.Bind<Quillon::Lite::ISaveSystem>().FromInstance(_saveSystem).AsSingle();
    container.Bind<Engine::IMessageBroker>().FromInstance(&Engine::MessageBroker::Default()).AsSingle();
    _hapticEnabled = _saveSystem->GetValue("HAPTICS_ON", true);
    auto* haptics = container.Own(std::make_unique<Quillon::Native::HapticManager>(_hapticEnabled));
    container.Bind<Quillon::Native::HapticManager>().FromInstance(haptics).AsSingle();
    // Authored feedback sequences vibrate through the same switch and cooldown.
    Engine::Haptics::SetSink(haptics);
    // Owned but not bound here.
    container.Own(std::make_unique<Quillon::Native::ScreenManager>());
}

} // namespace Quillon::GameName
