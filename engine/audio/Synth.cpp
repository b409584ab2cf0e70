/*
 * Mixes tones and filtered noise by addition into one mono buffer whose length is fixed at
 * construction; whatever runs past its end is dropped. A sound is made by adding layers, then
 * scaling the mix with Normalize, then handing it over with ToClip. Noise layers draw from one
 * running generator, so changing their order or length changes the samples of the layers after
 * them.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Long enough to hide the step at a sound's end, short enough not to soften a click.
constexpr float kEndFade = 0.003f;

// Feeds PresetNames and the error text in Make, but not the lookup itself: a new preset needs an
// entry here and a comparison in Make.
constexpr std::array<std::string_view, 6> kPresetNames = {"tick", "whoosh",   "pop",
                                                          "coin", "drumroll", "blast"};

} // namespace

// Adding 0.5 rounds to the nearest sample: 0.06 s at 44100 gives 2646. The buffer size reads
// _rate, so _rate must stay declared before _samples. A seed of 0 becomes 1 because xorshift never
// leaves zero.
Synth::Synth(float seconds, int sampleRate, uint32_t seed)
    : _rate(std::max(sampleRate, 1000)), _noise(seed ? seed : 1),
      _samples(size_t(std::max(0.0f, seconds) * float(_rate) + 0.5f), 0.0f) {}

float Synth::NextNoise() {
    // xorshift32: the game's Random must not be disturbed by making a sound.
    _noise ^= _noise << 13;
    _noise ^= _noise >> 17;
    _noise ^= _noise << 5;
    // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction centres it: a state of
    // 2^30 gives -0.5.
    return float(_noise) / 2147483648.0f - 1.0f;
}

// Gives the envelope level at `t` seconds into the layer. With attack 0.001, hold 0.01 and decay
// 0.035, the level is 1 until 0.011 and about 0.37 at 0.046. A decay of 0 cuts straight to silence
// after the hold.
float Synth::Shape(const Envelope& e, float t, float duration) const {
    float level;
    if (e.attack > 0 && t < e.attack)
        level = t / e.attack;
    else if (t < e.attack + e.hold)
        level = 1;
    else
        level = e.decay > 0 ? std::exp(-(t - e.attack - e.hold) / e.decay) : 0.0f;
    // Short layers fade over a quarter of their length instead, so 0.008 s gets a 0.002 s fade and
    // keeps most of its body.
    float fade = std::min(kEndFade, duration * 0.25f);
    float left = duration - t;
    if (fade > 0 && left < fade) level *= std::max(0.0f, left / fade);
    return level;
}

void Synth::AddTone(Wave wave, float startTime, float duration, float startHz, float endHz, float gain,
                    Envelope envelope) {
    // The sweep divides by startHz and raises the ratio to a power, so both frequencies must be
    // above zero.
    if (duration <= 0 || startHz <= 0 || endHz <= 0) return;
    size_t first = size_t(std::max(0.0f, startTime) * float(_rate));
    size_t count = size_t(duration * float(_rate));
    float ratio = endHz / startHz;
    double phase = 0;
    for (size_t i = 0; i < count && first + i < _samples.size(); ++i) {
        float t = float(i) / float(_rate);
        // Equal times give equal pitch ratios: a sweep from 900 to 220 Hz passes about 445 Hz
        // halfway, not 560.
        float hz = startHz * std::pow(ratio, t / duration);
        float p = float(phase);
        float v = 0;
        switch (wave) {
        case Wave::Sine:
            v = std::sin(kTwoPi * p);
            break;
        case Wave::Square:
            v = p < 0.5f ? 1.0f : -1.0f;
            break;
        case Wave::Triangle:
            // Starts at 1, crosses 0 at a quarter cycle and reaches -1 at the half.
            v = 4.0f * std::abs(p - 0.5f) - 1.0f;
            break;
        case Wave::Saw:
            v = 2.0f * p - 1.0f;
            break;
        }
        _samples[first + i] += gain * v * Shape(envelope, t, duration);
        // Phase counts cycles and is summed sample by sample, so the wave stays continuous while
        // the pitch glides; 441 Hz at a rate of 44100 adds 0.01 each time. Wrapping it to 0..1
        // keeps its precision and suits the wave formulas above.
        phase += double(hz) / _rate;
        phase -= std::floor(phase);
    }
}

void Synth::AddNoise(float startTime, float duration, float startHz, float endHz, float q, float gain,
                     Envelope envelope) {
    if (duration <= 0 || startHz <= 0 || endHz <= 0) return;
    size_t first = size_t(std::max(0.0f, startTime) * float(_rate));
    size_t count = size_t(duration * float(_rate));
    float ratio = endHz / startHz;
    // The inverse of sharpness: q 0.5 gives 2, q 5 gives 0.2. The floor on q prevents a division
    // by zero.
    float damping = 1.0f / std::max(q, 0.1f);
    // The state-variable filter stays stable below about a sixth of the sample rate.
    float maxHz = float(_rate) / 7.0f;
    // The filter's memory, carried from one sample to the next; each layer starts from rest.
    float low = 0, band = 0;
    for (size_t i = 0; i < count && first + i < _samples.size(); ++i) {
        float t = float(i) / float(_rate);
        float hz = std::min(startHz * std::pow(ratio, t / duration), maxHz);
        // The filter's step per sample for this centre frequency. At the maxHz cap it is
        // 2·sin(π/7), about 0.87.
        float f = 2.0f * std::sin(std::numbers::pi_v<float> * hz / float(_rate));
        float in = NextNoise();
        // The order matters: low uses the previous band, high uses the new low, and band then uses
        // the new high.
        low += f * band;
        float high = in - low - damping * band;
        band += f * high;
        // The band output peaks at about q at its centre, so multiplying by damping keeps the
        // loudness there about equal for sharp and broad filters.
        _samples[first + i] += gain * band * damping * Shape(envelope, t, duration);
    }
}

void Synth::Normalize(float peak) {
    float loudest = 0;
    for (float s : _samples)
        loudest = std::max(loudest, std::abs(s));
    // A silent mix stays as it is, which also avoids dividing by zero.
    if (loudest <= 0) return;
    float k = peak / loudest;
    for (float& s : _samples)
        s *= k;
}

std::shared_ptr<AudioClip> Synth::ToClip(std::string name) const {
    return AudioClip::FromFloat(std::move(name), 1, _rate, _samples);
}

// ---- presets ----

std::shared_ptr<AudioClip> Synth::BounceTick() {
    Synth s(0.06f, kSampleRate, 11);
    s.AddTone(Wave::Sine, 0, 0.06f, 2400, 1500, 1.0f, {0.0008f, 0, 0.012f});
    s.AddTone(Wave::Triangle, 0, 0.03f, 3600, 3000, 0.4f, {0.0005f, 0, 0.005f});
    s.AddNoise(0, 0.012f, 4000, 3000, 1.0f, 1.5f, {0.0003f, 0, 0.002f});
    s.Normalize(0.8f);
    return s.ToClip("tick");
}

// The falling layer enters at 0.12 s while the rising one is still sounding, and ends with the
// buffer at 0.4 s.
std::shared_ptr<AudioClip> Synth::ThrowWhoosh() {
    Synth s(0.4f, kSampleRate, 23);
    s.AddNoise(0, 0.26f, 300, 1900, 0.9f, 1.0f, {0.16f, 0, 0.05f});
    s.AddNoise(0.12f, 0.28f, 2200, 500, 0.9f, 0.8f, {0.06f, 0.02f, 0.07f});
    s.Normalize(0.7f);
    return s.ToClip("whoosh");
}

std::shared_ptr<AudioClip> Synth::Pop() {
    Synth s(0.14f, kSampleRate, 37);
    s.AddTone(Wave::Sine, 0, 0.14f, 900, 220, 1.0f, {0.001f, 0.01f, 0.035f});
    s.AddNoise(0, 0.015f, 2500, 1500, 1.2f, 1.0f, {0.0005f, 0, 0.004f});
    s.Normalize(0.8f);
    return s.ToClip("pop");
}

std::shared_ptr<AudioClip> Synth::Coin() {
    Synth s(0.5f, kSampleRate, 41);
    s.AddTone(Wave::Square, 0, 0.09f, 988, 988, 0.5f, {0.002f, 0.06f, 0.03f});
    // The second note starts 0.01 s before the first ends, which hides the join. The sine below
    // doubles it an octave up.
    s.AddTone(Wave::Square, 0.08f, 0.42f, 1319, 1319, 0.5f, {0.002f, 0.05f, 0.12f});
    s.AddTone(Wave::Sine, 0.08f, 0.42f, 2638, 2638, 0.15f, {0.002f, 0.03f, 0.08f});
    s.Normalize(0.7f);
    return s.ToClip("coin");
}

std::shared_ptr<AudioClip> Synth::DrumRoll() {
    constexpr float kRollEnd = 1.45f;
    constexpr float kStroke = 1.0f / 20.0f;
    Synth s(1.8f, kSampleRate, 53);
    // Never rendered: an empty Synth serves as a second random source, so the wander does not use
    // up numbers from the noise in `s`.
    Synth jitter(0, kSampleRate, 97);
    for (float t = 0; t < kRollEnd; t += kStroke) {
        // Two hands never hit alike: a little timing and weight wander, swelling towards the accent.
        float at = std::max(0.0f, t + 0.003f * jitter.NextNoise());
        // The base weight climbs from 0.3 towards 1, slowly at first: about 0.55 halfway. The
        // second factor varies it by up to a tenth.
        float g = (0.3f + 0.7f * std::pow(t / kRollEnd, 1.5f)) * (1.0f + 0.1f * jitter.NextNoise());
        s.AddNoise(at, 0.09f, 3500, 2500, 0.7f, g, {0.001f, 0, 0.025f});
        s.AddTone(Wave::Triangle, at, 0.07f, 210, 170, 0.15f * g, {0.001f, 0, 0.02f});
    }
    // The accent is three layers starting together at 1.5 s, after the last stroke of the loop has
    // begun.
    s.AddNoise(1.5f, 0.3f, 3000, 2200, 0.6f, 1.6f, {0.001f, 0.01f, 0.07f});
    s.AddTone(Wave::Sine, 1.5f, 0.25f, 150, 90, 0.5f, {0.001f, 0, 0.06f});
    s.AddNoise(1.5f, 0.3f, 5000, 5000, 1.5f, 0.6f, {0.001f, 0, 0.09f});
    s.Normalize(0.85f);
    return s.ToClip("drumroll");
}

// A barrel going off: a low thump under a dark rumble that dies away over most of a second.
std::shared_ptr<AudioClip> Synth::Blast() {
    Synth s(0.9f, kSampleRate, 61);
    s.AddTone(Wave::Sine, 0, 0.5f, 110, 38, 1.0f, {0.002f, 0.02f, 0.16f});
    s.AddNoise(0, 0.85f, 900, 180, 0.8f, 1.4f, {0.003f, 0.03f, 0.22f});
    s.AddNoise(0, 0.06f, 3500, 1500, 1.0f, 0.8f, {0.0008f, 0, 0.015f});
    s.Normalize(0.85f);
    return s.ToClip("blast");
}

std::shared_ptr<AudioClip> Synth::Make(std::string_view preset) {
    if (preset == "tick") return BounceTick();
    if (preset == "whoosh") return ThrowWhoosh();
    if (preset == "pop") return Pop();
    if (preset == "coin") return Coin();
    if (preset == "drumroll") return DrumRoll();
    if (preset == "blast") return Blast();
    std::string known;
    for (auto n : kPresetNames)
        known += (known.empty() ? "" : ", ") + std::string(n);
    Log::ErrorF("Synth: no preset named '{}'; expected one of {}", preset, known);
    return nullptr;
}

std::span<const std::string_view> Synth::PresetNames() { return kPresetNames; }

} // namespace Engine
