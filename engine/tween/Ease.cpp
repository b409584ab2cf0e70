/*
 * Computes easing curves and converts between curves and their names. EvaluateEase switches on the
 * curve and leans on helpers for the bounce, elastic and flash shapes; a negative `param` or a
 * `period` that is not positive selects that curve's default. EaseName and ParseEase share one
 * name table indexed by the enum's value.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace Engine {
namespace {
constexpr float Pi = 3.14159265358979323846f;

// Four parabolas of equal curvature, each shifted to its own centre and lifted so that neighbours
// meet at 1. The first reaches 1 at t = 1 / 2.75, since n equals d squared; the second starts
// there, 0.5 / d from its centre, at 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Phase shift that makes the sine pass through zero at the ends for a given amplitude.
float ElasticShift(float& amplitude, float period) {
    // asin(1 / amplitude) needs an amplitude of at least 1, so a smaller one is raised, in the
    // caller's variable too. A quarter period is what the formula below gives for 1, as asin(1) is
    // half of Pi.
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        return period / 4.0f;
    }
    return period / (2.0f * Pi) * std::asin(1.0f / amplitude);
}

float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2; }

float FlashShape(Ease ease, float f) {
    switch (ease) {
    case Ease::InFlash:
        return f * f;
    case Ease::OutFlash:
        return 1 - (1 - f) * (1 - f);
    case Ease::InOutFlash:
        return InOutQuad(f);
    default:
        return f;
    }
}

// Splits t into n equal segments that alternately rise and fall. With n = 4 and t = 0.3, x is 1.2,
// so segment 1 is falling and its shape is taken at 1 - 0.2 = 0.8. An even n therefore ends at 0
// and an odd n at 1.
float EvaluateFlash(Ease ease, float t, float param) {
    int n = param < 0 ? DefaultFlashCount : static_cast<int>(std::lround(param));
    if (n < 1) n = 1;
    float x = t * static_cast<float>(n);
    int k = static_cast<int>(std::floor(x));
    // At t = 1, x equals n, one past the last segment; the clamp keeps the last segment and makes
    // f exactly 1.
    if (k > n - 1) k = n - 1;
    if (k < 0) k = 0;
    float f = x - static_cast<float>(k);
    return (k % 2 == 0) ? FlashShape(ease, f) : FlashShape(ease, 1 - f);
}

// The order must match the enum, because both conversions use the position as the enum value. Too
// few entries would still compile and leave empty names at the end.
constexpr std::array<std::string_view, EaseCount> Names = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce", "Flash",     "InFlash",   "OutFlash",   "InOutFlash",
};

// Makes names comparable regardless of case and separators: "In-Out_Quad" becomes "inoutquad". The
// cast to unsigned char is needed because tolower is undefined for negative values other than EOF.
std::string Folded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '_' || c == '-' || c == ' ') continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}
} // namespace

float EvaluateEase(Ease ease, float t, float param, float period) {
    // Handled before the end checks because a flash with an even count ends at 0, not 1. The
    // comparison relies on the flash curves being last in the enum.
    if (ease >= Ease::Flash) return EvaluateFlash(ease, t < 0 ? 0 : (t > 1 ? 1 : t), param);
    // The ends are exact for every curve, whatever rounding the formulas carry.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * Pi / 2);
    case Ease::OutSine:
        return std::sin(t * Pi / 2);
    case Ease::InOutSine:
        return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        return InOutQuad(t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.0f);
    // The factor 4 makes the halves meet at the middle: 4 * 0.125 = 0.5. The quartic and quintic
    // versions use 8 and 16 for the same reason.
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
        return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint:
        return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint:
        return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    // The formula tends to 2^-10, about 0.001, as t nears 0, so the exact 0 comes from the early
    // return.
    case Ease::InExpo:
        return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    // Dips below zero before rising: with s = 1.7 and t = 0.5 it gives 0.3375 - 0.425 = -0.0875.
    // With s = 0 it is a plain cubic.
    case Ease::InBack: {
        float s = param < 0 ? DefaultBackOvershoot : param;
        return (s + 1) * t * t * t - s * t * t;
    }
    case Ease::OutBack: {
        float s = param < 0 ? DefaultBackOvershoot : param;
        float u = t - 1;
        return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
        float s = (param < 0 ? DefaultBackOvershoot : param) * 1.525f;
        float u = 2 * t;
        // At u = 1 both halves give 0.5 whatever s is, so changing the overshoot cannot open a
        // gap.
        if (u < 1) return u * u * ((s + 1) * u - s) / 2;
        u -= 2;
        return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::InElastic: {
        float a = param < 0 ? DefaultElasticAmplitude : param;
        float p = period > 0 ? period : DefaultElasticPeriod;
        // Must run before `a` is used, as it may raise it. The shift makes the sine term equal 1 /
        // a in size at u = 0, so the curve arrives at 1.
        float s = ElasticShift(a, p);
        float u = t - 1;
        return -(a * std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * Pi / p));
    }
    case Ease::OutElastic: {
        float a = param < 0 ? DefaultElasticAmplitude : param;
        float p = period > 0 ? period : DefaultElasticPeriod;
        float s = ElasticShift(a, p);
        return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * Pi / p) + 1;
    }
    case Ease::InOutElastic: {
        float a = param < 0 ? DefaultElasticAmplitude : param;
        // Only the default period is stretched by half; one given by the caller is used as it is.
        float p = period > 0 ? period : DefaultElasticPeriod * 1.5f;
        float s = ElasticShift(a, p);
        float u = 2 * t - 1;
        if (u < 0) return -0.5f * a * std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * Pi / p);
        return a * std::pow(2.0f, -10 * u) * std::sin((u - s) * 2 * Pi / p) * 0.5f + 1;
    }
    case Ease::InBounce:
        return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    // Each half runs the bounce over its own 0 to 1 range and scales it to half height: t = 0.25
    // gives (1 - OutBounce(0.5)) / 2, about 0.117.
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash:
        return EvaluateFlash(ease, t, param);
    }
    return t;
}

std::string_view EaseName(Ease ease) {
    auto i = static_cast<size_t>(ease);
    // A value outside the table is reported as "Linear" instead of reading past the end.
    return i < Names.size() ? Names[i] : std::string_view("Linear");
}

std::optional<Ease> ParseEase(std::string_view text) {
    std::string key = Folded(text);
    // Text that is empty or only separators names no curve.
    if (key.empty()) return std::nullopt;
    for (size_t i = 0; i < Names.size(); ++i)
        if (Folded(Names[i]) == key) return static_cast<Ease>(i);
    return std::nullopt;
}

} // namespace Engine
