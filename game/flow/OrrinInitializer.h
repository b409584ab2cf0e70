#pragma once
// Wraps the publisher SDK's start-up for the main scene: registers for its loaded and ready
// events on construction (and leaves them on destruction), starts it on Init, and passes the two
// moments on through onSdksLoaded and onGameReady.
#include <functional>
#include <string>

#include "engine/core/Event.h"

namespace Engine::Sdk {
class IPublisherSdk;
}

namespace Quillon::Lite {

class OrrinInitializer {
public:
    explicit OrrinInitializer(Engine::Sdk::IPublisherSdk* sdk);
    ~OrrinInitializer();
    OrrinInitializer(const OrrinInitializer&) = delete;
    OrrinInitializer& operator=(const OrrinInitializer&) = delete;

    Engine::Event<> onSdksLoaded;
    Engine::Event<> onGameReady;

    void Init();
    void OnCalderLoadedEvent(bool success, const std::string& error);
    void OnCalderReadyEvent();

private:
    Engine::Sdk::IPublisherSdk* _sdk;
    uint64_t _loadedToken = 0;
    uint64_t _readyToken = 0;
};

} // namespace Quillon::Lite
