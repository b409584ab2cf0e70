#include "game/framework/GameNameInstaller.h"

#include <memory>

#include "engine/core/MessageBroker.h"
#include "engine/di/Container.h"

namespace Quillon::GameName {

void GameInstaller::InstallBindings(Engine::Container& container) {
    _saveSystem = container.Own(
        std::make_unique<Quillon::Lite::SaveSystemJson>("SaveData", true, 1.0f, false, [](bool) {}));
    container.Bind<Quillon::Lite::ISaveSystem>().FromInstance(_saveSystem).AsSingle();
    container.Bind<Engine::IMessageBroker>().FromInstance(&Engine::MessageBroker::Default()).AsSingle();
    _hapticEnabled = _saveSystem->GetValue("HAPTICS_ON", true);
}

} // namespace Quillon::GameName
