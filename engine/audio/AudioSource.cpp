/*
 * Turns the fields of a scene object into voices on the world's audio device and keeps hold of
 * them by id. Play and PlayOneShot start voices, LateUpdate sends them the current fields and
 * forgets the ended ones, and Stop drops them all. An id of 0 means there is no main voice.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {

// The voice ids and the pause flag keep their defaults. With copied ids, stopping the clone would
// stop the original's voices.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip(other.clip), volume(other.volume), pitch(other.pitch), loop(other.loop),
      playOnAwake(other.playOnAwake), mute(other.mute), spatialBlend(other.spatialBlend),
      minDistance(other.minDistance), maxDistance(other.maxDistance) {}

AudioDevice* AudioSource::Device() const { return world().FindSubsystem<AudioDevice>(); }

// Leaves loop at false, so one-shots end by themselves; Play and LateUpdate set it for the main
// voice.
VoiceParams AudioSource::Params(float volumeScale) const {
    VoiceParams p;
    // Only volume is capped at 1: volume 1.5 with a scale of 2 gives a gain of 2. A negative scale
    // counts as 0.
    p.gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * std::max(volumeScale, 0.0f);
    p.pitch = pitch;
    p.spatial = spatialBlend >= 0.5f;
    p.position = transform().position();
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    return p;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::WarningF("AudioSource on '{}': cannot play while disabled", name());
        return;
    }
    auto& device = world().GetSubsystem<AudioDevice>();
    // The old voice stops before the clip is checked, so Play with a null clip still ends the
    // previous sound.
    if (_main) device.StopVoice(_main);
    _main = 0;
    _paused = false;
    if (!clip) return;
    VoiceParams p = Params(1);
    p.loop = loop;
    _main = device.StartVoice(clip, p);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        Log::WarningF("AudioSource on '{}': cannot play while disabled", name());
        return;
    }
    auto& device = world().GetSubsystem<AudioDevice>();
    _oneShots.push_back({device.StartVoice(std::move(oneShot), Params(volumeScale)), volumeScale});
    // A one-shot started during a pause is held at once and waits for UnPause with the others.
    if (_paused) device.PauseVoice(_oneShots.back().id, true);
}

void AudioSource::Stop() {
    if (auto* device = Device()) {
        if (_main) device->StopVoice(_main);
        for (auto& s : _oneShots)
            device->StopVoice(s.id);
    }
    _main = 0;
    _oneShots.clear();
    _paused = false;
}

void AudioSource::Pause() {
    auto* device = Device();
    if (!device || _paused) return;
    _paused = true;
    if (_main) device->PauseVoice(_main, true);
    for (auto& s : _oneShots)
        device->PauseVoice(s.id, true);
}

void AudioSource::UnPause() {
    auto* device = Device();
    if (!device || !_paused) return;
    _paused = false;
    if (_main) device->PauseVoice(_main, false);
    for (auto& s : _oneShots)
        device->PauseVoice(s.id, false);
}

bool AudioSource::isPlaying() const {
    auto* device = Device();
    if (!device) return false;
    if (_main && device->IsVoicePlaying(_main)) return true;
    for (auto& s : _oneShots)
        if (device->IsVoicePlaying(s.id)) return true;
    return false;
}

float AudioSource::time() const {
    auto* device = Device();
    return device && _main ? float(device->VoiceTime(_main)) : 0.0f;
}

void AudioSource::OnEnable() {
    // The output opens with the first source a scene brings, while the scene loads, and not at the
    // first sound of play: opening it takes milliseconds (far more on some systems), a dropped frame.
    world().GetSubsystem<AudioDevice>();
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Harmless after OnDisable: the first Stop has already cleared the ids.
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::LateUpdate() {
    auto* device = Device();
    if (!device) return;
    // Fields may have changed since the last frame (pitch set before a replay, a moving source).
    if (_main) {
        if (device->IsVoiceAlive(_main)) {
            VoiceParams p = Params(1);
            p.loop = loop;
            device->UpdateVoice(_main, p);
        } else {
            // Forgetting an ended voice makes time() return 0 again.
            _main = 0;
        }
    }
    // Ended one-shots go first, so the updates below reach living voices. Each keeps its own
    // scale, so a new volume of 0.5 with a scale of 0.8 gives 0.4.
    std::erase_if(_oneShots, [&](const OneShot& s) { return !device->IsVoiceAlive(s.id); });
    for (auto& s : _oneShots)
        device->UpdateVoice(s.id, Params(s.volumeScale));
}

} // namespace Engine
