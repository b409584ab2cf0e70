// The feedback player as scene files name it: {"type": "FeedbackPlayer", "fields": {"steps": [
//   {"kind": "ScalePunch", "duration": 0.25, "amount": [0.4, 0.4, 0.4]},
//   {"kind": "Pause", "duration": 0.1}, {"kind": "Haptic", "haptic": "HeavyImpact"}]}}
#include "engine/content/ComponentRegistry.h"
#include "engine/feedback/FeedbackPlayer.h"

namespace Engine {

// These strings are the spellings accepted in scene files for a step's kind and haptic fields.
// Renaming one breaks the files that use it, and a new enumerator needs an entry here before a
// file can name it.
DR_ENUM_NAMES(FeedbackStepKind, {"CameraShake", FeedbackStepKind::CameraShake},
              {"PositionPunch", FeedbackStepKind::PositionPunch},
              {"RotationPunch", FeedbackStepKind::RotationPunch},
              {"ScalePunch", FeedbackStepKind::ScalePunch}, {"Flash", FeedbackStepKind::Flash},
              {"Sound", FeedbackStepKind::Sound}, {"Particles", FeedbackStepKind::Particles},
              {"Haptic", FeedbackStepKind::Haptic}, {"TimeFreeze", FeedbackStepKind::TimeFreeze},
              {"Pause", FeedbackStepKind::Pause})
DR_ENUM_NAMES(HapticRequest, {"LightImpact", HapticRequest::LightImpact},
              {"MediumImpact", HapticRequest::MediumImpact}, {"HeavyImpact", HapticRequest::HeavyImpact},
              {"Success", HapticRequest::Success}, {"Warning", HapticRequest::Warning},
              {"Error", HapticRequest::Error})

void FeedbackStep::FromJson(JsonReader& r) {
    r.Field("kind", kind)
        .Field("delay", delay)
        .Field("duration", duration)
        .Field("target", target)
        .Field("amount", amount)
        .Field("vibrato", vibrato)
        .Field("elasticity", elasticity)
        .Field("image", image)
        .Field("color", color)
        .Field("sound", sound)
        .Field("volume", volume)
        .Field("source", source)
        .Field("prefab", prefab)
        .Field("particles", particles)
        .Field("count", count)
        .Field("haptic", haptic)
        .Field("timeScale", timeScale);
    // The checks below look at the values just read, so they are skipped when reading has already
    // failed. At most one of them is reported per step, the first that applies.
    if (!r.ok()) return;
    // Zero is accepted for all three numbers; a time scale of 0 stops the game clock completely.
    // Of the assets, only a Sound step's sound is demanded here: a Flash without an image, or
    // Particles without a prefab or system, still loads and logs a warning when played.
    if (delay < 0)
        r.Fail("delay", "a delay of 0 seconds or more");
    else if (duration < 0)
        r.Fail("duration", "a duration of 0 seconds or more");
    else if (timeScale < 0)
        r.Fail("timeScale", "a time scale of 0 or more");
    else if (kind == FeedbackStepKind::Sound && !sound)
        r.Fail("sound", "a sound for a Sound step: the path of a .wav file or {\"synth\": \"coin\"}");
}

REGISTER_COMPONENT(FeedbackPlayer) {
    // The quoted names are the keys in scene files and must stay as they are for existing files to
    // load.
    fields.Add("steps", &FeedbackPlayer::steps).Add("ignoreTimeScale", &FeedbackPlayer::ignoreTimeScale);
}

} // namespace Engine
