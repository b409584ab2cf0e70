/*
 * Serves two separate features. For the stars, StarManager gathers its child Star components once
 * and a routine fills them one after another, each star running its own tweens. For the coins,
 * GemGenerator works in two steps, InitWithDefault computing positions along a curve and Generate
 * placing a prefab copy at each, while GemsController switches tagged objects on or off when it
 * wakes.
 */
#include "game/scoring/StarsAndGems.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"

namespace Korvel {

REGISTER_COMPONENT(Star) { fields.Add("starGap", &Star::starGap).Add("starFill", &Star::starFill); }
REGISTER_COMPONENT(StarManager) {}
REGISTER_COMPONENT(CurrencyTag) {}
REGISTER_COMPONENT(GemsController) { fields.Add("useGems", &GemsController::useGems); }
REGISTER_COMPONENT(GemGenerator) {
    // _points is registered along with the settings, so Generate can work from loaded positions
    // without InitWithDefault running first.
    fields.Add("numCurrency", &GemGenerator::numCurrency)
        .Add("zSpread", &GemGenerator::zSpread)
        .Add("xSpreadFactor", &GemGenerator::xSpreadFactor)
        .Add("endClip", &GemGenerator::endClip)
        .Add("frontClip", &GemGenerator::frontClip)
        .Add("mirror", &GemGenerator::mirror)
        .Add("separation", &GemGenerator::separation)
        .Add("curve", &GemGenerator::curve)
        .Add("currencyPrefab", &GemGenerator::currencyPrefab)
        .Add("_points", &GemGenerator::_points);
}

void Star::Start() {
    if (starFill) starFill->fillAmount = 0;
}

void Star::FillStar(float timeToFill, std::function<void()> completeEvent) {
    if (!starFill) {
        if (completeEvent) completeEvent();
        return;
    }
    // The tween callbacks capture this handle rather than the star itself, so they touch nothing
    // if the image is gone before the fill ends.
    Engine::Ref<Engine::UI::Image> fill = starFill;
    _fill.Kill();
    _fill = Engine::Tween::Fill(
                fill.get(), [fill] { return fill ? fill->fillAmount : 0.0f; },
                [fill](float v) {
                    if (fill) fill->fillAmount = v;
                },
                1.0f, timeToFill)
                .OnComplete([completeEvent] {
                    if (completeEvent) completeEvent();
                });
    // The earlier punch is ended before a new one starts, so two never pull on the same scale at
    // once.
    _punch.Kill(true);
    _punch = Engine::Tween::PunchScale(starFill->transform(), {0.2f, 0.2f, 0.2f}, 0.5f, 10, 1);
}

void StarManager::Awake() {
    // A second Awake must not append the same stars again, or ShowStars would spend its count on
    // duplicates.
    if (!_stars.empty()) return;
    for (Star* s : GetComponentsInChildren<Star>(true))
        _stars.push_back(s);
}

void StarManager::ShowStars(int stars, float starDuration) {
    if (!isActiveAndEnabled()) return;
    StartRoutine(FillRoutine(stars, starDuration));
}

Engine::Routine StarManager::FillRoutine(int stars, float starDuration) {
    // Bounded by both numbers: asking for 5 with 3 stars present fills 3, and zero or less fills
    // none.
    for (int i = 0; i < stars && i < static_cast<int>(_stars.size()); ++i) {
        _stars[static_cast<size_t>(i)]->FillStar(starDuration, {});
        // The wait equals the fill time, so each star starts as the one before it ends: three
        // stars at 0.35 seconds take about 1.05 seconds.
        co_await Engine::WaitForSeconds{starDuration};
    }
}

void GemsController::Awake() {
    _currencyTags.clear();
    // Only objects active at this moment are found, so one that is already inactive stays off even
    // with useGems on.
    for (CurrencyTag* tag : GetComponentsInChildren<CurrencyTag>(false)) {
        _currencyTags.emplace_back(tag);
        tag->gameObject().SetActive(useGems);
    }
}

void GemGenerator::InitWithDefault() {
    // At least one segment, because n is a divisor below.
    const int n = std::max<int32_t>(numCurrency, 1);
    const Engine::Vector3 origin = transform().position();
    // n segments need n + 1 points, so numCurrency 4 gives 5 positions, or 10 when mirrored: the
    // first half for the shifted side, the second for its reflection.
    _points.assign(static_cast<size_t>(mirror ? 2 * (n + 1) : n + 1), origin);
    const Engine::Vector3 shift = mirror ? Engine::Vector3{separation, 0, 0} : Engine::Vector3{0, 0, 0};
    for (int i = 0; i <= n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        // Offsets run along the world axes from the generator's position, whatever its rotation.
        // With a curve value of 0.5, xSpreadFactor 2 and separation 3, a mirrored run puts this
        // point at x +4 and its partner at -4; z climbs evenly from 0 to zSpread.
        _points[static_cast<size_t>(i)] =
            origin + Engine::Vector3{curve.Evaluate(t) * xSpreadFactor, 0, i * zSpread / n} + shift;
    }
    if (!mirror) return;
    for (int j = 0; j <= n; ++j) {
        float t = static_cast<float>(j) / static_cast<float>(n);
        _points[static_cast<size_t>(n + 1 + j)] =
            origin + Engine::Vector3{-curve.Evaluate(t) * xSpreadFactor, 0, j * zSpread / n} -
            Engine::Vector3{separation, 0, 0};
    }
}

void GemGenerator::Generate() {
    // The coins of an earlier run go first; the scene writer hands their ids to the new ones in
    // the same order, so a rerun over its own output writes the same file.
    std::vector<Engine::GameObject*> old;
    // Coins are collected first and destroyed afterwards, since removing children during this walk
    // would change the list being read. Children without a CurrencyTag are kept.
    for (Engine::Transform* child : transform().children())
        if (child->gameObject().GetComponent<CurrencyTag>()) old.push_back(&child->gameObject());
    for (Engine::GameObject* coin : old)
        world().DestroyImmediate(coin);
    // Checked after the cleanup, so running without a prefab still removes the old coins.
    if (!currencyPrefab) return;
    const Engine::Quaternion upright = currencyPrefab->transform().rotation();
    for (size_t i = 0; i < _points.size(); ++i) {
        Engine::GameObject* coin = world().Instantiate(*currencyPrefab, _points[i], upright, &transform());
        coin->SetName("Coin " + std::to_string(i + 1));
    }
}

} // namespace Korvel
