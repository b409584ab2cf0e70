#pragma once
// Runs an AnimatorController on the bones below its object: named states played or cross-faded by
// code, parameters that drive the controller's transitions, layers blended by weight and mask. A
// name the controller does not know is logged once (per controller) and the call does nothing.
//
// Disabled, it keeps its states and leaves the bones where they are (a ragdoll takes over);
// enabled again it carries on. Evaluated in the animation phase (see AnimationSystem.h).
#include <limits>
#include <memory>
#include <string_view>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Pose.h"
#include "engine/core/Event.h"

namespace Engine {

struct AnimatorStateInfo {
    std::string_view name; // empty when the layer has no such state (no next state)
    uint32_t nameHash = 0;
    float normalizedTime = 0; // whole loops plus the fraction: 2.25 is a quarter into the third pass
    float length = 0;         // seconds of one pass at speed 1
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const { return !name.empty() && n == name; }
};

struct AnimatorTransitionInfo {
    float normalizedTime = 0; // 0 at the start of the cross-fade, 1 at its end: the destination's weight
    float duration = 0;       // seconds
};

class Animator : public AnimationDriver {
    DR_COMPONENT(Animator)
public:
    Animator() = default;
    Animator(const Animator& o);

    // Authored: the controller file ("anim/controllers/runner") and a playback speed factor.
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1;

    // A new controller: parameters to their defaults, every layer in its default state.
    void SetController(std::shared_ptr<const AnimatorController> c);

    // Plays `state` at once. Layer -1 is the first layer holding the state. A negative
    // normalizedTime starts it from its beginning, unless it is the layer's current state already,
    // which then keeps playing.
    void Play(std::string_view state, int layer = -1, float normalizedTime = -1);
    // Cross-fades to `state` over `duration` seconds (0 is Play). A cross-fade that interrupts
    // another fades from the pose the layer had at that moment.
    void CrossFade(std::string_view state, float duration, int layer = -1, float normalizedTime = -1);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;

    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer = 0) const;
    bool HasState(int layer, std::string_view state) const;

    int layerCount() const;
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Looks bone paths up again (bones added since), keeping every bone's rest pose.
    void Rebind();

    // Every clip event of the states that play, after the frame's pose is written.
    Event<const AnimationEvent&> onEvent;

    static uint32_t StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    void Evaluate(float deltaTime) override;

private:
    struct StateRun {
        int state = -1;
        double time = 0; // seconds of clip time, unwrapped
        double prev = 0;
        bool fresh = false; // events at the start time still to fire
    };
    struct LayerRun {
        StateRun current, next;
        bool inTransition = false;
        bool fromSnapshot = false; // the fade starts from a frozen pose (an interrupted fade)
        float elapsed = 0, duration = 0;
        float weight = 1;
        Pose pose, snapshot, scratch;
        std::vector<float> mask;
        std::vector<const Rig::ClipBinding*> bindings; // per state
    };
    struct Runtime {
        std::shared_ptr<const AnimatorController> controller;
        std::vector<float> params;
        std::vector<LayerRun> layers;
        Rig rig;
        Pose final;
        bool bound = false;
        std::vector<const AnimationEvent*> pendingEvents;
    };

    Runtime* Ready() const; // null (and one report) without a controller
    void Bind(Runtime& rt);
    int ResolveLayer(Runtime& rt, std::string_view state, int layer, const char* call) const;
    int Parameter(std::string_view name, AnimatorParameterType type, const char* call) const;
    void Begin(Runtime& rt, int layer, int state, float duration, float normalizedTime);
    void Advance(Runtime& rt, int layer, float dt);
    bool ExitTimeReached(const Runtime& rt, int layer, float exitTime) const;
    bool ConditionsHold(const Runtime& rt, const AnimatorTransition& t) const;
    void SampleLayer(Runtime& rt, int layer);
    float StateSpeed(const Runtime& rt, int layer, int state) const;
    void CollectEvents(Runtime& rt, int layer, StateRun& run);
    std::string Who() const;

    mutable NotCopied<std::unique_ptr<Runtime>> _runtime;
    mutable bool _reportedNoController = false;
};

} // namespace Engine
