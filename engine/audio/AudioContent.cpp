// The audio components scenes and prefabs may name, with their authored fields. A clip field
// names a WAV file in the content folder ("audio/Hit.wav") or a synthesised preset
// ({"synth": "coin"}); either is loaded once and shared.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/content/AssetRef.h"
#include "engine/content/ComponentRegistry.h"

namespace Engine {

namespace {
constexpr std::string_view kWav[] = {".wav"};

// Chooses by the shape of the JSON: a string is a file path, an object holding just "synth" is a
// preset, and anything else fails with a message listing the valid presets.
std::shared_ptr<AudioClip> ReadClip(const Json& j, ReadContext& ctx) {
    if (j.is_string())
        return AssetRef::FromFile<AudioClip>(
            j.get<std::string>(), ctx, kWav,
            [](const std::string& bytes, const std::string& path, std::string& why) {
                std::string error;
                auto clip = AudioClip::ParseWav(
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                    path, error);
                // `why` is phrased as the thing that was expected, with the parser's reason in
                // brackets.
                if (!clip) why = "a WAV sound (" + error + ")";
                return clip;
            });
    std::string names;
    for (auto n : Synth::PresetNames())
        names += (names.empty() ? "" : ", ") + std::string(n);
    // The order matters: the key is looked up only once `j` is known to be an object. Requiring
    // exactly one entry rejects a preset with stray extra keys.
    if (!j.is_object() || j.size() != 1 || !j.contains("synth") || !j["synth"].is_string()) {
        ctx.Fail("a sound: the path of a .wav file or a synthesised preset {\"synth\": \"coin\"} (" + names +
                 "), got " + ContentDetail::Describe(j));
        return nullptr;
    }
    std::string preset = j["synth"].get<std::string>();
    auto known = Synth::PresetNames();
    if (std::find(known.begin(), known.end(), preset) == known.end()) {
        PointerScope k(ctx, "synth");
        ctx.Fail("a synthesised preset (one of " + names + "), got \"" + preset + "\"");
        return nullptr;
    }
    // The prefix makes the key for "coin" read "synth coin". The lambda captures `preset` by
    // reference, so it must not be run after this function returns.
    return AssetRef::Shared<AudioClip>(ctx, "synth " + preset, [&] { return Synth::Make(preset); });
}
} // namespace

DR_ASSET_LOADER(AudioClip, "sound", ReadClip);

// The quoted names are what authored content refers to; a member can be renamed in C++ as long as
// its string stays the same.
REGISTER_COMPONENT(AudioSource) {
    fields.Add("clip", &AudioSource::clip)
        .Add("volume", &AudioSource::volume)
        .Add("pitch", &AudioSource::pitch)
        .Add("loop", &AudioSource::loop)
        .Add("playOnAwake", &AudioSource::playOnAwake)
        .Add("mute", &AudioSource::mute)
        .Add("spatialBlend", &AudioSource::spatialBlend)
        .Add("minDistance", &AudioSource::minDistance)
        .Add("maxDistance", &AudioSource::maxDistance);
    fields.Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

// The empty body makes the component available by name with no authored fields.
REGISTER_COMPONENT(AudioListener) {}

} // namespace Engine
