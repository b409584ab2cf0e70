#pragma once
// The second animation driver: plays clips directly on layers, each play fading the layer's other
// clips out over its fade duration. Layers stack like an Animator's (weight, override or additive,
// a bone mask); a clip state reports its end through a callback, so "play the throw, then idle
// again" is one call and one lambda. Evaluated in the animation phase (see AnimationSystem.h).
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Pose.h"
#include "engine/core/Event.h"

namespace Engine {

// A clip with how to play it, as authored on the components that use a clip player.
struct ClipTransition {
    std::shared_ptr<const AnimationClip> clip;
    float fadeDuration = 0.25f; // seconds
    float speed = 1;
    float normalizedStartTime = -1; // 0..1 restarts there; negative continues a clip already playing

    void FromJson(JsonReader& r);
};

struct ClipLayerSettings {
    float weight = 1;
    bool additive = false;
    BoneMask mask;

    void FromJson(JsonReader& r);
};

enum class FadeMode {
    Continue,  // a clip already playing on the layer keeps its time
    FromStart, // the clip restarts; a copy still fading in or out finishes its fade on its own
};

class ClipState {
public:
    const std::shared_ptr<const AnimationClip>& clip() const { return _clip; }
    int layer() const { return _layer; }

    float speed = 1;
    bool loop = false; // the clip's flag when played
    // Called each time the clip reaches its end (at every wrap when it loops). Play clears it.
    std::function<void()> onEnd;

    double time() const { return _time; } // seconds, unwrapped
    float normalizedTime() const { return static_cast<float>(_time / _clip->length); }
    void SetNormalizedTime(float t);
    float weight() const { return _weight; }
    float targetWeight() const { return _target; }
    // Playing or still fading out.
    bool isActive() const { return _weight > 0 || _target > 0; }

private:
    friend class ClipPlayer;
    std::shared_ptr<const AnimationClip> _clip;
    const Rig::ClipBinding* _binding = nullptr;
    int _layer = 0;
    double _time = 0, _prev = 0;
    bool _fresh = false;
    float _weight = 0, _target = 0, _fadeSpeed = 0;
};

class ClipPlayer : public AnimationDriver {
    DR_COMPONENT(ClipPlayer)
public:
    ClipPlayer() = default;
    ClipPlayer(const ClipPlayer& o);

    // Authored: layer settings (layer 0 first) and a clip played on layer 0 when it starts.
    std::vector<ClipLayerSettings> layers;
    ClipTransition startClip;

    void Start() override;

    // Plays `clip` on `layer` (layers are added as needed), fading the layer's other clips out over
    // `fadeDuration` seconds (0: at once). Null for a null clip or a negative layer (logged).
    ClipState* Play(const std::shared_ptr<const AnimationClip>& clip, float fadeDuration = 0, int layer = 0,
                    FadeMode mode = FadeMode::Continue);
    ClipState* Play(const ClipTransition& transition, int layer = 0);

    // Stops every clip (of one layer): weights drop to 0 at once, the bones stay where they are.
    void Stop();
    void Stop(int layer);

    // The state last played on the layer, or null.
    ClipState* CurrentState(int layer = 0) const;

    void SetLayerMask(int layer, BoneMask mask);
    void SetLayerWeight(int layer, float weight);
    void SetLayerAdditive(int layer, bool additive);
    float GetLayerWeight(int layer) const;

    Event<const AnimationEvent&> onEvent;

    void Evaluate(float deltaTime) override;

private:
    struct LayerRun {
        std::vector<std::unique_ptr<ClipState>> states;
        ClipState* current = nullptr;
        Pose pose, scratch;
        std::vector<float> mask;
    };
    struct Runtime {
        Rig rig;
        std::vector<LayerRun> layers;
        Pose final;
        std::vector<const AnimationEvent*> pendingEvents;
        std::vector<ClipState*> pendingEnds;
    };
    Runtime& rt() const;
    ClipLayerSettings& Settings(int layer);
    void Fit(); // buffers and masks sized to the rig
    void Advance(ClipState& s, float dt);

    mutable NotCopied<std::unique_ptr<Runtime>> _runtime;
};

} // namespace Engine
