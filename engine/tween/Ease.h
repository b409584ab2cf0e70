#pragma once
// Easing curves by identifier. Every curve maps 0 to 0 and 1 to 1; in between Back and Elastic
// overshoot, which is why tweened values are never clamped. Authored data names curves by the same
// identifiers ("InOutSine", "linear", "out_back" all parse).
#include <cstdint>
#include <optional>
#include <string_view>

namespace Engine {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    // Blinks: the value runs back and forth `flashes` times (the first parameter, rounded; 3 when
    // unset). An odd count ends on the end value, an even count back on the start value.
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

inline constexpr int EaseCount = static_cast<int>(Ease::InOutFlash) + 1;

// Defaults of the optional parameters.
inline constexpr float DefaultBackOvershoot = 1.70158f;
inline constexpr float DefaultElasticAmplitude = 1.0f;
inline constexpr float DefaultElasticPeriod = 0.3f; // InOutElastic uses 1.5 times this when unset
inline constexpr int DefaultFlashCount = 3;

// `param` is the overshoot of Back, the amplitude of Elastic or the flash count of Flash (negative:
// the curve's default); `period` is the period of Elastic (0 or less: the default).
float EvaluateEase(Ease ease, float t, float param = -1, float period = 0);

// "InOutSine"; the identifiers are the enumerator names.
std::string_view EaseName(Ease ease);
// Case-insensitive, ignores '_', '-' and spaces; nothing when the text names no curve.
std::optional<Ease> ParseEase(std::string_view text);

} // namespace Engine
