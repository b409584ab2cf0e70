/*
 * Relays the publisher SDK's loaded and ready events to its own two events, and logs a failed load
 * instead of passing it on. The SDK handlers capture `this`, so the destructor has to remove them,
 * and a bound SDK must outlive this object.
 */
#include "game/flow/OrrinInitializer.h"

#include "engine/core/Log.h"
#include "engine/sdk/PublisherSdk.h"

namespace Quillon::Lite {

OrrinInitializer::OrrinInitializer(Engine::Sdk::IPublisherSdk* sdk) : _sdk(sdk) {
    if (!_sdk) return;
    _loadedToken = _sdk->onLoaded.Add([this](bool ok, std::string error) { OnCalderLoadedEvent(ok, error); });
    _readyToken = _sdk->onReady.Add([this] { OnCalderReadyEvent(); });
}

OrrinInitializer::~OrrinInitializer() {
    if (!_sdk) return;
    _sdk->onLoaded.Remove(_loadedToken);
    _sdk->onReady.Remove(_readyToken);
}

void OrrinInitializer::Init() {
    if (!_sdk) {
        OnCalderLoadedEvent(false, "no publisher SDK is bound");
        return;
    }
    // The SDK raises ready once per run; a second visit to the main scene must not wait for it.
    if (_sdk->IsReady()) {
        // Raises onGameReady inside Init, without onSdksLoaded, so listeners must be added before
        // Init is called.
        OnCalderReadyEvent();
        return;
    }
    _sdk->Init();
}

void OrrinInitializer::OnCalderLoadedEvent(bool success, const std::string& error) {
    if (success) {
        onSdksLoaded.Invoke();
        return;
    }
    Engine::Log::Error(error);
    Engine::Log::Error("Orrin SDK was not found");
}

void OrrinInitializer::OnCalderReadyEvent() {
    Engine::Log::Info("Orrin SDK ready, initializing game");
    onGameReady.Invoke();
}

} // namespace Quillon::Lite
