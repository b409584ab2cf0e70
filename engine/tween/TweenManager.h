#pragma once
// The world's tween subsystem: steps every tween once a frame in the tween phase (after routines and
// delayed calls, before LateUpdate), on scaled time or, for tweens set so, on real time. Created on
// first use by any Tween or Sequence constructor; lookups by target and id live here.
#include <memory>
#include <string_view>

#include "engine/core/World.h"
#include "engine/tween/Ease.h"

namespace Engine {

namespace TweenDetail {
class Store;
}

class TweenManager final : public Subsystem {
public:
    explicit TweenManager(World& world);
    ~TweenManager() override;

    // The current world's manager.
    static TweenManager& Current();

    void OnTweens(float deltaTime, float unscaledDeltaTime) override;

    // Lookups and kills act on the current world's tweens, like Time and Random do. Each kill returns
    // how many tweens it killed; tweens inside sequences go with their sequence.
    static int KillAll(bool complete = false);
    // Tweens whose target is `target`, or a component of it when it is a GameObject.
    static int KillAll(const Object* target, bool complete = false);
    static int Kill(std::string_view id, bool complete = false);
    // A live, unfinished tween on `target` (paused ones count unless `onlyPlaying`).
    static bool IsTweening(const Object* target, bool onlyPlaying = false);
    static bool IsTweening(std::string_view id);
    // Live top-level tweens and sequences.
    static size_t ActiveCount();

    // Ease of tweens created from now on; starts as OutQuad.
    void SetDefaultEase(Ease ease);
    Ease DefaultEase() const;

    const std::shared_ptr<TweenDetail::Store>& store() const { return _store; }

private:
    std::shared_ptr<TweenDetail::Store> _store;
};

} // namespace Engine
