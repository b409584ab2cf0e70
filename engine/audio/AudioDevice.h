#pragma once
// The world's sound output on OpenAL Soft, opened on first use. Without an output device (no
// sound card, a headless run, a device unplugged mid-game) it goes silent and keeps working: every
// voice is tracked on the audio clock either way, so "is it still playing" has the same answer
// with or without speakers. The clock runs on unscaled frame time (slow motion does not stretch
// sounds) and stands still while the device is paused (the app in the background).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace Engine {

struct AudioDeviceOptions {
    // False never touches OpenAL: the silent device.
    bool enabled = true;
    // An OpenAL device specifier; empty for the system default.
    std::string deviceName;
};

struct VoiceParams {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    // Off: heard as is, wherever the listener stands. On: placed at `position` in the world.
    bool spatial = false;
    Vector3 position{0, 0, 0};
    float minDistance = 1;
    float maxDistance = 500;
};

class AudioDevice : public Subsystem {
public:
    using VoiceId = uint64_t;

    explicit AudioDevice(World& world);
    ~AudioDevice() override;

    // Used by devices opened after the call (each world opens its own on first use).
    static void SetDefaultOptions(AudioDeviceOptions options);
    static AudioDeviceOptions DefaultOptions();

    bool IsSilent() const { return _context == nullptr; }
    // The OpenAL device in use, or "silent".
    const std::string& deviceName() const { return _deviceName; }

    // Master gain over every voice, 0..1.
    float volume() const { return _volume; }
    void SetVolume(float volume);
    bool paused() const { return _paused; }
    void SetPaused(bool paused);
    // Seconds of unpaused, unscaled frame time since the device opened.
    double clock() const { return _clock; }

    // Starts `clip` from its beginning; 0 when there is no clip.
    VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, const VoiceParams& params);
    // New gain, pitch, loop and position; a pitch change applies from now on.
    void UpdateVoice(VoiceId id, const VoiceParams& params);
    void PauseVoice(VoiceId id, bool paused);
    void StopVoice(VoiceId id);
    // Playing and not paused; false for ended, stopped or unknown voices.
    bool IsVoicePlaying(VoiceId id);
    bool IsVoiceAlive(VoiceId id);
    // Position inside the clip, in seconds of the clip.
    double VoiceTime(VoiceId id);

    void SetListener(const Vector3& position, const Quaternion& rotation);

    size_t voiceCount() const { return _voices.size(); }
    // Voices that own an OpenAL source right now (never more than the device offers).
    size_t outputVoiceCount() const;

    void OnFrameStart() override;
    void OnEndOfFrame() override;
    int Order() const override { return 100; }

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        double position = 0; // seconds into the clip
        double syncedAt = 0; // clock of the last advance
        bool paused = false;
        bool ended = false;
        unsigned source = 0; // 0: tracked only
    };

    bool Open(const AudioDeviceOptions& options);
    void Close();
    void GoSilent(const std::string& why);
    bool MakeCurrent();
    Voice* Find(VoiceId id);
    void Advance(Voice& v);
    void Apply(Voice& v);
    void Release(Voice& v);
    unsigned BufferFor(const AudioClip& clip);
    unsigned AcquireSource();

    World& _world;
    ALCdevice_struct* _device = nullptr;
    ALCcontext_struct* _context = nullptr;
    std::string _deviceName = "silent";
    bool _floatSamples = false;
    float _volume = 1;
    bool _paused = false;
    double _clock = 0;
    uint64_t _frames = 0;
    bool _warnedSources = false;

    VoiceId _nextVoice = 1;
    std::unordered_map<VoiceId, Voice> _voices;
    std::vector<unsigned> _freeSources;
    struct CachedBuffer {
        std::weak_ptr<const AudioClip> clip;
        unsigned buffer = 0;
    };
    std::unordered_map<uint64_t, CachedBuffer> _buffers;
};

} // namespace Engine
