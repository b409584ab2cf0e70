#pragma once
// Scene loads for interface events to call: by build index, at once, additively or replacing
// every loaded scene, and an asynchronous unload.
#include "engine/core/Component.h"

namespace Korvel {

class LoadScene : public Engine::Component {
    DR_COMPONENT(LoadScene)
public:
    void LoadSceneAdditive(int scene);
    void LoadSceneNormal(int scene);
    void UnloadScene(int scene);
};

} // namespace Korvel
