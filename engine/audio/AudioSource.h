#pragma once
// Plays clips from a scene object: one main voice (Play, Stop, loop) plus any number of
// overlapping one-shots that run to their end. isPlaying is true while any of them sounds, on a
// silent device too. Stopping, disabling or destroying the source silences all of its voices.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioSource : public Component {
    DR_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    // Authored fields only: a clone starts silent (and plays on enable if playOnAwake says so).
    AudioSource(const AudioSource& other);

    std::shared_ptr<AudioClip> clip;
    float volume = 1; // 0..1
    float pitch = 1;  // playback rate: 2 plays an octave up in half the time
    bool loop = false;
    bool playOnAwake = true; // plays `clip` each time the source becomes enabled
    bool mute = false;
    // 0: heard flat wherever the listener is; 1: placed at this object's position.
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;

    // (Re)starts `clip` from its beginning on the main voice.
    void Play();
    // Plays `oneShot` once over whatever is playing, at volume × volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
    void Stop();
    void Pause();
    void UnPause();

    bool isPlaying() const;
    // Seconds into the main voice's clip (0 when it is not playing).
    float time() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    AudioDevice* Device() const;
    VoiceParams Params(float volumeScale) const;

    AudioDevice::VoiceId _main = 0;
    struct OneShot {
        AudioDevice::VoiceId id;
        float volumeScale;
    };
    std::vector<OneShot> _oneShots;
    bool _paused = false;
};

} // namespace Engine
