// The audio components scenes and prefabs may name, with their authored fields. Clips are made in
// code (Synth, LoadWav) and set on the source there.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ComponentRegistry.h"

namespace Engine {

REGISTER_COMPONENT(AudioSource) {
    fields.Add("volume", &AudioSource::volume)
        .Add("pitch", &AudioSource::pitch)
        .Add("loop", &AudioSource::loop)
        .Add("playOnAwake", &AudioSource::playOnAwake)
        .Add("mute", &AudioSource::mute)
        .Add("spatialBlend", &AudioSource::spatialBlend)
        .Add("minDistance", &AudioSource::minDistance)
        .Add("maxDistance", &AudioSource::maxDistance);
}

REGISTER_COMPONENT(AudioListener) {}

} // namespace Engine
