#pragma once
// The star row (stars that fill one after another) and the switch for a level's gem collectibles.
// GemGenerator lays out a trail of gem positions along a curve and puts a coin at each; it is an
// authoring tool only (discrail-author's gems-init-default writes the points, gems-generate also
// places the coins), nothing of it runs in play.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/AnimationCurve.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Korvel {

class IStar {
public:
    virtual ~IStar() = default;
    virtual void FillStar(float timeToFill, std::function<void()> completeEvent) = 0;
};

class Star final : public Engine::Component, public IStar {
    DR_COMPONENT(Star)
public:
    Star() = default;
    Star(const Star& o) : Component(o), starGap(o.starGap), starFill(o.starFill) {}

    void Start() override;
    void FillStar(float timeToFill, std::function<void()> completeEvent) override;

    Engine::Ref<Engine::UI::Image> starGap;
    Engine::Ref<Engine::UI::Image> starFill;

private:
    Engine::Tween _fill, _punch;
};

class StarManager final : public Engine::Component {
    DR_COMPONENT(StarManager)
public:
    StarManager() = default;
    StarManager(const StarManager& o) : Component(o), _stars(o._stars) {}

    // The stars below it, in tree order, unless set in code.
    void Awake() override;
    void SetStars(std::vector<IStar*> stars) { _stars = std::move(stars); }
    // Fills the first `stars` stars one after another, starDuration seconds of game time apart.
    void ShowStars(int stars, float starDuration);

private:
    Engine::Routine FillRoutine(int stars, float starDuration);
    std::vector<IStar*> _stars;
};

// Carried by every gem collectible; the player's sensor knows a gem by it.
class CurrencyTag final : public Engine::Component {
    DR_COMPONENT(CurrencyTag)
};

class GemsController final : public Engine::Component {
    DR_COMPONENT(GemsController)
public:
    GemsController() = default;
    GemsController(const GemsController& o) : Component(o), useGems(o.useGems) {}

    // Shows or hides every gem present when the level wakes; gems made later are not affected.
    void Awake() override;

    bool useGems = true;

private:
    std::vector<Engine::Ref<CurrencyTag>> _currencyTags;
};

class GemGenerator final : public Engine::Component {
    DR_COMPONENT(GemGenerator)
public:
    GemGenerator() = default;
    GemGenerator(const GemGenerator& o)
        : Component(o), numCurrency(o.numCurrency), zSpread(o.zSpread), xSpreadFactor(o.xSpreadFactor),
          endClip(o.endClip), frontClip(o.frontClip), mirror(o.mirror), separation(o.separation),
          curve(o.curve), currencyPrefab(o.currencyPrefab), _points(o._points) {}

    // Authoring: numCurrency + 1 points along the curve from the generator's position (twice as
    // many, mirrored about it, with `mirror`).
    void InitWithDefault();
    // Authoring: a currencyPrefab copy at every point, as children of the generator, in place of
    // the coins an earlier run made (children carrying a CurrencyTag).
    void Generate();
    const std::vector<Engine::Vector3>& points() const { return _points; }

    int32_t numCurrency = 10;
    float zSpread = 5;
    float xSpreadFactor = 5;
    float endClip = 1;
    float frontClip = 0;
    bool mirror = false;
    float separation = 2;
    Engine::AnimationCurve curve;
    Engine::Ref<Engine::GameObject> currencyPrefab;

private:
    std::vector<Engine::Vector3> _points;
};

} // namespace Korvel
