#pragma once
// A sound held in memory as interleaved PCM frames, mono or stereo, 16-bit or float. Clips are
// shared, immutable assets: sources hold them by shared_ptr, and each audio device uploads a clip
// once and drops its copy when the last holder lets go.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

enum class SampleFormat { Int16, Float32 };

class AudioClip {
public:
    // `samples` are interleaved frames (left, right for stereo). Null, with the reason logged,
    // when the layout makes no sense (channels other than 1 or 2, a bad rate, a partial frame).
    static std::shared_ptr<AudioClip> FromInt16(std::string name, int channels, int frequency,
                                                std::vector<int16_t> samples);
    static std::shared_ptr<AudioClip> FromFloat(std::string name, int channels, int frequency,
                                                std::vector<float> samples);

    // RIFF/WAVE: PCM 8/16/24/32-bit or IEEE float 32/64-bit, mono or stereo. Null on failure, with an
    // error naming the file and what was expected.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path);
    // The same from bytes already in memory; the reason goes to `error`, nothing is logged.
    static std::shared_ptr<AudioClip> ParseWav(std::span<const uint8_t> bytes, std::string name,
                                               std::string& error);
    // Writes 16-bit PCM or 32-bit float, whichever the clip holds. False (and logged) on failure.
    bool SaveWav(const std::string& path) const;

    const std::string& name() const { return _name; }
    int channels() const { return _channels; }
    int frequency() const { return _frequency; }
    SampleFormat format() const { return _format; }
    // Frames, i.e. samples per channel.
    size_t samples() const { return _frames; }
    // Seconds at normal pitch.
    float length() const { return float(double(_frames) / _frequency); }

    // The stored data; only the vector matching format() is filled.
    const std::vector<int16_t>& int16Data() const { return _int16; }
    const std::vector<float>& floatData() const { return _float; }
    // Interleaved samples as floats in [-1, 1], whatever the storage.
    std::vector<float> GetData() const;
    float Peak() const;
    float Rms() const;

    // Unique per clip for the life of the process (device buffer caches key on it).
    uint64_t id() const { return _id; }

private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> Make(std::string name, int channels, int frequency, size_t sampleCount);

    std::string _name;
    int _channels = 1;
    int _frequency = 44100;
    SampleFormat _format = SampleFormat::Int16;
    size_t _frames = 0;
    std::vector<int16_t> _int16;
    std::vector<float> _float;
    uint64_t _id = 0;
};

} // namespace Engine
