#pragma once
// The ears of the scene, usually on the main camera: spatial sounds are heard from its position
// and facing. The statics are the master controls of the current world's audio device.
#include "engine/core/Component.h"

namespace Engine {

class AudioListener : public Component {
    DR_COMPONENT(AudioListener)
public:
    // Master gain 0..1 and global pause of the current world's sound.
    static float volume();
    static void SetVolume(float volume);
    static bool pause();
    static void SetPause(bool paused);

    void OnEnable() override;
    void LateUpdate() override;
};

} // namespace Engine
