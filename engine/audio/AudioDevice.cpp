/*
 * Plays clips through OpenAL while keeping its own record of where each voice is, so sounds
 * advance and end on time even with no output. StartVoice creates the record and, when a context
 * exists, attaches a cached buffer and a source; a source of 0 means the voice is tracked only.
 * OnFrameStart moves the clock, Advance brings a voice up to it, and OnEndOfFrame removes finished
 * voices and unused buffers. The current OpenAL context is shared by the whole process, so
 * MakeCurrent has to succeed before a device touches its sources or buffers.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// More simultaneous sounds than this are inaudible in a phone game; past it voices are tracked only.
constexpr size_t kMaxSources = 64;
// How often (in frames) an open device is asked whether it is still connected.
constexpr uint64_t kConnectionCheckFrames = 30;

// Guards the default options, which are read and replaced as a whole and handed out as a copy.
std::mutex g_optionsMutex;
AudioDeviceOptions g_defaultOptions;

// NaN and infinity give the fallback rather than the nearest limit, so an infinite volume becomes
// 1 because that is its fallback.
float Sanitise(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// The world is left-handed (+Z forward); OpenAL is right-handed (-Z forward).
ALfloat ToAl(float z) { return -z; }

} // namespace

void AudioDevice::SetDefaultOptions(AudioDeviceOptions options) {
    std::lock_guard lock(g_optionsMutex);
    g_defaultOptions = std::move(options);
}

AudioDeviceOptions AudioDevice::DefaultOptions() {
    std::lock_guard lock(g_optionsMutex);
    return g_defaultOptions;
}

// The defaults are read once, here, so changing them later affects only devices created
// afterwards. If opening fails, the device still works, silently.
AudioDevice::AudioDevice(World& world) : _world(world) {
    auto options = DefaultOptions();
    if (!options.enabled) {
        Log::Info("Audio: output off; sounds are tracked silently");
        return;
    }
    Open(options);
}

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(const AudioDeviceOptions& options) {
    // A null name asks OpenAL for the default device.
    const char* name = options.deviceName.empty() ? nullptr : options.deviceName.c_str();
    _device = alcOpenDevice(name);
    if (!_device) {
        GoSilent(fmt::format("no output device{}", name ? fmt::format(" named '{}'", name) : std::string()));
        return false;
    }
    _context = alcCreateContext(_device, nullptr);
    if (!_context || !alcMakeContextCurrent(_context)) {
        GoSilent("the output device refused a context");
        return false;
    }
    const ALCchar* specifier = alcGetString(_device, ALC_DEVICE_SPECIFIER);
    _deviceName = specifier ? specifier : "OpenAL";
    // Extension queries answer for the current context, so this must follow alcMakeContextCurrent.
    _floatSamples = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    // Volume falls off as minimum distance over distance, with the distance held between the two
    // limits: with a minimum of 1, a sound 4 units away plays at a quarter of its gain.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // The volume may have been set before there was a context to receive it.
    alListenerf(AL_GAIN, _volume);
    Log::InfoF("Audio: output on '{}'", _deviceName);
    return true;
}

// Frees the output but keeps the voices, which go on being tracked. Release moves their sources to
// the free list, so one call deletes them all; buffers come after, because OpenAL will not delete
// one still attached to a source. The context must be destroyed before its device is closed.
void AudioDevice::Close() {
    if (_context && MakeCurrent()) {
        for (auto& [id, v] : _voices)
            Release(v);
        if (!_freeSources.empty()) alDeleteSources(ALsizei(_freeSources.size()), _freeSources.data());
        for (auto& [id, b] : _buffers)
            alDeleteBuffers(1, &b.buffer);
    }
    _freeSources.clear();
    _buffers.clear();
    for (auto& [id, v] : _voices)
        v.source = 0;
    if (_context) {
        if (alcGetCurrentContext() == _context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(_context);
        _context = nullptr;
    }
    if (_device) {
        alcCloseDevice(_device);
        _device = nullptr;
    }
}

// Also cleans up after a half-finished Open, since Close copes with a missing context or device.
void AudioDevice::GoSilent(const std::string& why) {
    Close();
    _deviceName = "silent";
    Log::WarningF("Audio: {}; sounds are tracked silently", why);
}

bool AudioDevice::MakeCurrent() {
    if (!_context) return false;
    // Several worlds may each hold a device; the AL context is process-wide state.
    if (alcGetCurrentContext() != _context) return alcMakeContextCurrent(_context) == ALC_TRUE;
    return true;
}

void AudioDevice::SetVolume(float volume) {
    _volume = Sanitise(volume, 0, 1, 1);
    if (MakeCurrent()) alListenerf(AL_GAIN, _volume);
}

void AudioDevice::SetPaused(bool paused) {
    if (paused == _paused) return;
    // Voices must catch up before the flag changes, because Advance discards elapsed time while
    // the device is paused.
    for (auto& [id, v] : _voices)
        Advance(v);
    _paused = paused;
    if (!MakeCurrent()) return;
    for (auto& [id, v] : _voices) {
        // Voices paused on their own stay paused when the device resumes.
        if (!v.source || v.paused || v.ended) continue;
        if (paused)
            alSourcePause(v.source);
        else
            alSourcePlay(v.source);
    }
}

AudioDevice::Voice* AudioDevice::Find(VoiceId id) {
    auto it = _voices.find(id);
    return it == _voices.end() ? nullptr : &it->second;
}

// Moves a voice from its last sync to the current clock. With a 2 s clip at 1.5 s, 0.5 s elapsed
// at pitch 2 gives 2.5 s: a looping voice wraps to 0.5 s, any other has ended.
void AudioDevice::Advance(Voice& v) {
    double elapsed = _clock - v.syncedAt;
    // The stamp moves even for paused voices, so paused time is dropped instead of being added on
    // resuming.
    v.syncedAt = _clock;
    if (v.ended || v.paused || _paused || elapsed <= 0) return;
    double length = v.clip->length();
    v.position += elapsed * v.params.pitch;
    if (v.position < length) return;
    if (v.params.loop && length > 0)
        v.position = std::fmod(v.position, length);
    else
        v.ended = true;
}

// Uploads a clip and returns its buffer, or 0 on failure. The first alGetError clears any older
// error so that the checks report only on the calls made here.
unsigned AudioDevice::BufferFor(const AudioClip& clip) {
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    bool stereo = clip.channels() == 2;
    if (clip.format() == SampleFormat::Float32 && _floatSamples) {
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32,
                     clip.floatData().data(), ALsizei(clip.floatData().size() * sizeof(float)),
                     clip.frequency());
    } else if (clip.format() == SampleFormat::Float32) {
        // Without float support the samples are converted to 16-bit. Scaling by 32767 rather than
        // 32768 keeps a sample of 1 within range.
        std::vector<int16_t> pcm(clip.floatData().size());
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(std::lrint(clip.floatData()[i] * 32767.0f));
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(int16_t)), clip.frequency());
    } else {
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.int16Data().data(),
                     ALsizei(clip.int16Data().size() * sizeof(int16_t)), clip.frequency());
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

unsigned AudioDevice::AcquireSource() {
    if (!_freeSources.empty()) {
        ALuint s = _freeSources.back();
        _freeSources.pop_back();
        return s;
    }
    // The free list is empty at this point, so the sources in use are all that exist and the cap
    // limits the total created.
    if (outputVoiceCount() >= kMaxSources) return 0;
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
        if (!_warnedSources) Log::Warning("Audio: the device has no more sources; extra sounds are silent");
        _warnedSources = true;
        return 0;
    }
    return s;
}

void AudioDevice::Apply(Voice& v) {
    if (!v.source || !MakeCurrent()) return;
    const VoiceParams& p = v.params;
    alSourcef(v.source, AL_GAIN, p.gain);
    // OpenAL requires a pitch above zero, so a pitch of 0 is sent as a tiny value, while Advance
    // uses the true 0 and holds the position.
    alSourcef(v.source, AL_PITCH, std::max(p.pitch, 0.0001f));
    alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // A non-spatial voice is placed at the listener's own position, so moving the listener changes
    // neither its volume nor its direction.
    alSourcei(v.source, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
    if (p.spatial)
        alSource3f(v.source, AL_POSITION, p.position.x, p.position.y, ToAl(p.position.z));
    else
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, p.minDistance);
    alSourcef(v.source, AL_MAX_DISTANCE, p.maxDistance);
}

// The source is stopped first because OpenAL refuses to change the buffer of a playing one.
// Detaching it leaves the buffer free to be deleted later.
void AudioDevice::Release(Voice& v) {
    if (!v.source) return;
    if (MakeCurrent()) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        _freeSources.push_back(v.source);
    }
    v.source = 0;
}

static VoiceParams Clean(VoiceParams p) {
    p.gain = Sanitise(p.gain, 0, 16, 1);
    // No reverse playback; a pitch of 0 holds the sound where it is.
    p.pitch = Sanitise(p.pitch, 0, 10, 1);
    p.minDistance = Sanitise(p.minDistance, 0.01f, 1e6f, 1);
    // Uses the minimum just cleaned as the lower limit, so this must come second: a minimum of 10
    // with a maximum of 5 gives 10 for both.
    p.maxDistance = Sanitise(p.maxDistance, p.minDistance, 1e7f, 500);
    if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z))
        p.position = Vector3(0);
    return p;
}

// A null clip returns 0. Any other clip gets a voice and an id, even if no buffer or source could
// be had.
AudioDevice::VoiceId AudioDevice::StartVoice(std::shared_ptr<const AudioClip> clip,
                                             const VoiceParams& params) {
    if (!clip) return 0;
    VoiceId id = _nextVoice++;
    Voice& v = _voices[id];
    v.clip = std::move(clip);
    v.params = Clean(params);
    v.syncedAt = _clock;
    if (MakeCurrent()) {
        ALuint buffer = 0;
        // Buffers are keyed by clip id, so several voices of one clip share a single upload. The
        // cache entry does not keep the clip alive.
        auto cached = _buffers.find(v.clip->id());
        if (cached != _buffers.end()) {
            buffer = cached->second.buffer;
        } else if ((buffer = BufferFor(*v.clip)) != 0) {
            _buffers[v.clip->id()] = {v.clip, buffer};
        }
        if (buffer && (v.source = AcquireSource()) != 0) {
            alSourcei(v.source, AL_BUFFER, ALint(buffer));
            Apply(v);
            // While the device is paused the source is only prepared; SetPaused starts it on
            // resuming.
            if (!_paused) alSourcePlay(v.source);
        }
    }
    return id;
}

void AudioDevice::UpdateVoice(VoiceId id, const VoiceParams& params) {
    Voice* v = Find(id);
    if (!v) return;
    // Time already elapsed must be counted at the old pitch before the new one takes effect.
    Advance(*v);
    v->params = Clean(params);
    Apply(*v);
}

void AudioDevice::PauseVoice(VoiceId id, bool paused) {
    Voice* v = Find(id);
    if (!v || v->paused == paused) return;
    Advance(*v);
    v->paused = paused;
    // While the whole device is paused, unpausing a voice changes only its flag, and SetPaused
    // starts its source later.
    if (v->source && !v->ended && MakeCurrent()) {
        if (paused)
            alSourcePause(v->source);
        else if (!_paused)
            alSourcePlay(v->source);
    }
}

void AudioDevice::StopVoice(VoiceId id) {
    auto it = _voices.find(id);
    if (it == _voices.end()) return;
    Release(it->second);
    _voices.erase(it);
}

// A paused voice is alive but not playing. A pause of the whole device is not considered here, so
// such voices still count as playing.
bool AudioDevice::IsVoicePlaying(VoiceId id) {
    Voice* v = Find(id);
    if (!v) return false;
    Advance(*v);
    return !v->ended && !v->paused;
}

bool AudioDevice::IsVoiceAlive(VoiceId id) {
    Voice* v = Find(id);
    if (!v) return false;
    Advance(*v);
    return !v->ended;
}

// Gives 0 for an unknown or ended voice as well as for one that has just started.
double AudioDevice::VoiceTime(VoiceId id) {
    Voice* v = Find(id);
    if (!v) return 0;
    Advance(*v);
    return v->ended ? 0 : v->position;
}

// Z is flipped for the position and both direction vectors, as it is for sources in Apply; the two
// must agree or sounds would come from the wrong side. With no rotation, forward becomes (0, 0,
// -1).
void AudioDevice::SetListener(const Vector3& position, const Quaternion& rotation) {
    if (!MakeCurrent()) return;
    Vector3 forward = rotation * Vector3(0, 0, 1);
    Vector3 up = rotation * Vector3(0, 1, 0);
    ALfloat orientation[6] = {forward.x, forward.y, ToAl(forward.z), up.x, up.y, ToAl(up.z)};
    alListener3f(AL_POSITION, position.x, position.y, ToAl(position.z));
    alListenerfv(AL_ORIENTATION, orientation);
}

size_t AudioDevice::outputVoiceCount() const {
    size_t n = 0;
    for (auto& [id, v] : _voices)
        if (v.source) ++n;
    return n;
}

void AudioDevice::OnFrameStart() {
    // Unscaled time keeps sounds at normal speed when game time is slowed or stopped.
    if (!_paused) _clock += _world.time().unscaledDeltaTime;
}

void AudioDevice::OnEndOfFrame() {
    ++_frames;
    // Ended voices go first, so a clip held only by one of them expires in time for its buffer to
    // be deleted in the same call.
    for (auto it = _voices.begin(); it != _voices.end();) {
        Advance(it->second);
        if (it->second.ended) {
            Release(it->second);
            it = _voices.erase(it);
        } else {
            ++it;
        }
    }
    if (!_context) return;
    // Buffers of clips nobody holds any more (voices hold theirs, so none of these is playing).
    if (MakeCurrent()) {
        for (auto it = _buffers.begin(); it != _buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = _buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Asked on every 30th frame, and only if the driver supports the query. After a disconnect the
    // voices carry on without output.
    if (_frames % kConnectionCheckFrames == 0 && alcIsExtensionPresent(_device, "ALC_EXT_disconnect")) {
        ALCint connected = 1;
        alcGetIntegerv(_device, ALC_CONNECTED, 1, &connected);
        if (!connected) GoSilent("the output device was disconnected");
    }
}

} // namespace Engine
