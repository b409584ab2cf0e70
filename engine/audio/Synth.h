#pragma once
// A small offline synthesiser: oscillators with exponential pitch sweeps, filtered noise and
// attack/decay envelopes mixed into a float buffer, which becomes an AudioClip. The game's short
// sounds are presets built from these parts; they are deterministic (noise has its own seed), so
// the same call always gives the same samples.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Engine {

enum class Wave { Sine, Square, Triangle, Saw };

// Linear rise over `attack`, flat for `hold`, then an exponential fall with time constant `decay`
// (the level drops to 37% every `decay` seconds). Every sound also ends on a short fade to zero,
// so nothing clicks when it stops.
struct Envelope {
    float attack = 0.002f;
    float hold = 0;
    float decay = 0.1f;
};

class Synth {
public:
    static constexpr int kSampleRate = 44100;

    explicit Synth(float seconds, int sampleRate = kSampleRate, uint32_t seed = 1);

    // A tone from `startTime` lasting `duration`, its pitch gliding exponentially from `startHz`
    // to `endHz`.
    void AddTone(Wave wave, float startTime, float duration, float startHz, float endHz, float gain,
                 Envelope envelope);
    // White noise through a band-pass filter whose centre glides from `startHz` to `endHz`;
    // `q` is the filter's sharpness (0.5 broad, 5 narrow).
    void AddNoise(float startTime, float duration, float startHz, float endHz, float q, float gain,
                  Envelope envelope);
    // Scales the mix so its loudest sample is `peak`.
    void Normalize(float peak);

    float length() const { return float(_samples.size()) / float(_rate); }
    const std::vector<float>& samples() const { return _samples; }
    std::shared_ptr<AudioClip> ToClip(std::string name) const;

    // The game's presets.
    static std::shared_ptr<AudioClip> BounceTick();  // a bright click, about 0.06 s
    static std::shared_ptr<AudioClip> ThrowWhoosh(); // rising then falling air, about 0.4 s
    static std::shared_ptr<AudioClip> Pop();         // a quick falling blip, about 0.14 s
    static std::shared_ptr<AudioClip> Coin();        // two rising chimes, about 0.5 s
    static std::shared_ptr<AudioClip> DrumRoll();    // a snare roll swelling to an accent, about 1.8 s
    static std::shared_ptr<AudioClip> Blast();       // a barrel going off: thump and rumble, about 0.9 s

    // A preset by its name ("tick", "whoosh", "pop", "coin", "drumroll"); null and an error naming
    // the known presets for any other name.
    static std::shared_ptr<AudioClip> Make(std::string_view preset);
    static std::span<const std::string_view> PresetNames();

private:
    float NextNoise();
    float Shape(const Envelope& e, float t, float duration) const;

    int _rate;
    uint32_t _noise;
    std::vector<float> _samples;
};

} // namespace Engine
