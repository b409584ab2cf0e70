/*
 * Forwards volume and pause to the current world's audio device, and on enabling and in each
 * LateUpdate hands that device this object's position and rotation. The volume calls and SetPause
 * go through GetSubsystem, which opens the device if need be; the rest only look for one.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {

float AudioListener::volume() { return World::Current().GetSubsystem<AudioDevice>().volume(); }
void AudioListener::SetVolume(float volume) {
    World::Current().GetSubsystem<AudioDevice>().SetVolume(volume);
}
// Without a device nothing can be paused, so the answer is false.
bool AudioListener::pause() {
    auto* device = World::Current().FindSubsystem<AudioDevice>();
    return device && device->paused();
}
void AudioListener::SetPause(bool paused) { World::Current().GetSubsystem<AudioDevice>().SetPaused(paused); }

void AudioListener::OnEnable() { LateUpdate(); }

void AudioListener::LateUpdate() {
    // Only a device someone already plays sound on needs ears; a listener alone opens nothing.
    if (auto* device = world().FindSubsystem<AudioDevice>())
        device->SetListener(transform().position(), transform().rotation());
}

} // namespace Engine
