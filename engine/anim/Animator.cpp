/*
 * Turns named states and parameters into a bone pose. Playback state lives in a Runtime that Ready
 * builds on first use and rebuilds when the controller pointer differs, so calls that need it go
 * through Ready first. Play and CrossFade only record in Begin which state runs; Evaluate then
 * advances the clocks of each layer, takes at most one transition per layer, samples the clips,
 * combines the layers into one pose and hands it to the rig. Clip events are queued while the
 * clocks advance and delivered last, after the pose is applied.
 */
#include "engine/anim/Animator.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Engine {
namespace {

const char* ParameterTypeName(AnimatorParameterType t) {
    switch (t) {
    case AnimatorParameterType::Bool:
        return "Bool";
    case AnimatorParameterType::Trigger:
        return "Trigger";
    case AnimatorParameterType::Int:
        return "Int";
    case AnimatorParameterType::Float:
        return "Float";
    }
    return "?";
}

} // namespace

// The runtime and the event handlers are left out, so a copy starts from the controller's defaults
// on its first use.
Animator::Animator(const Animator& o) : AnimationDriver(o), controller(o.controller), speed(o.speed) {}

std::string Animator::Who() const { return fmt::format("Animator on \"{}\"", gameObject().name()); }

// Builds the runtime on demand, even from const getters, which is why the members it writes are
// mutable. Comparing controller pointers means that assigning the public field directly also
// restarts playback at the next call. The returned pointer is good until a later Ready sees
// another controller and replaces the Runtime.
Animator::Runtime* Animator::Ready() const {
    auto& rt = _runtime.value;
    if (!controller) {
        if (!_reportedNoController) {
            _reportedNoController = true;
            Log::Error(Who() + ": no controller");
        }
        return nullptr;
    }
    if (rt && rt->controller == controller) return rt.get();
    auto fresh = std::make_unique<Runtime>();
    if (rt) fresh->rig = std::move(rt->rig); // same root: rest poses stay what they were
    // The clips bound so far belong to the old controller. The new runtime's bound flag is still
    // false, so the next Evaluate binds the new ones.
    fresh->rig.ForgetClips();
    fresh->controller = controller;
    const AnimatorController& c = *controller;
    fresh->params.resize(c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i)
        fresh->params[i] = c.parameters[i].defaultValue;
    fresh->layers.resize(c.layers.size());
    for (size_t i = 0; i < c.layers.size(); ++i) {
        LayerRun& l = fresh->layers[i];
        l.weight = c.layers[i].weight;
        l.current.state = c.layers[i].defaultState;
        l.current.fresh = true;
    }
    fresh->pendingEvents.reserve(16);
    rt = std::move(fresh);
    return rt.get();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controller = std::move(c);
    _reportedNoController = false;
    // Clearing the pointer forces a restart even when the same controller is set again. The
    // Runtime itself stays until Ready replaces it, so its rig can be moved into the new one.
    if (_runtime.value) _runtime.value->controller = nullptr; // Ready() starts over
}

// Drops the bindings and leaves the lookup to the next Evaluate. States, clocks, parameters and
// layer weights are untouched, and since the root is the same, Bind does not reset the rig.
void Animator::Rebind() {
    if (auto& rt = _runtime.value) {
        rt->rig.ForgetClips();
        rt->bound = false;
    }
}

void Animator::Bind(Runtime& rt) {
    if (rt.rig.root() != &transform()) rt.rig.Reset(&transform());
    const AnimatorController& c = *rt.controller;
    for (size_t li = 0; li < c.layers.size(); ++li) {
        const AnimatorLayer& layer = c.layers[li];
        LayerRun& l = rt.layers[li];
        // One entry per state, in state order, null for a state without a clip; SampleLayer tests
        // for that null. The entries point into the rig, so they have to be refilled whenever the
        // rig forgets its clips.
        l.bindings.assign(layer.states.size(), nullptr);
        for (size_t si = 0; si < layer.states.size(); ++si)
            if (layer.states[si].clip) l.bindings[si] = &rt.rig.Bind(layer.states[si].clip);
    }
    // The poses and mask weights are made from the rig, so this second pass waits until the clips
    // of all layers are bound to it.
    for (size_t li = 0; li < c.layers.size(); ++li) {
        LayerRun& l = rt.layers[li];
        bool additive = c.layers[li].blending == LayerBlending::Additive;
        PoseOps::Clear(rt.rig, l.pose, additive);
        PoseOps::Clear(rt.rig, l.snapshot, additive);
        PoseOps::Clear(rt.rig, l.scratch, additive);
        if (c.layers[li].mask.empty())
            l.mask.clear();
        else
            rt.rig.MaskWeights(c.layers[li].mask, l.mask);
    }
    PoseOps::Clear(rt.rig, rt.final, false);
    if (!rt.rig.missing().empty())
        Log::Warning(fmt::format("{}: {} bone path(s) of {} have no bone here, first \"{}\"", Who(),
                                 rt.rig.missing().size(), c.path, rt.rig.missing().front()));
    rt.bound = true;
}

// Returns the layer index, or one of two failures: -1 for a layer number out of range, already
// reported here, and -2 for a state that was not found, which the caller reports. Layer -1 as
// input searches the layers in order and takes the first that has the state.
int Animator::ResolveLayer(Runtime& rt, std::string_view state, int layer, const char* call) const {
    const AnimatorController& c = *rt.controller;
    if (layer >= static_cast<int>(c.layers.size()) || layer < -1) {
        c.ReportOnce(fmt::format("layer:{}", layer),
                     fmt::format("{}: {}(\"{}\") on layer {}, but {} has {} layer(s)", Who(), call, state,
                                 layer, c.path, c.layers.size()));
        return -1;
    }
    if (layer >= 0) return c.layers[static_cast<size_t>(layer)].FindState(state) >= 0 ? layer : -2;
    for (size_t i = 0; i < c.layers.size(); ++i)
        if (c.layers[i].FindState(state) >= 0) return static_cast<int>(i);
    return -2;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    CrossFade(state, 0, layer, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float duration, int layer, float normalizedTime) {
    Runtime* rt = Ready();
    if (!rt) return;
    // Used for the log text alone, so a CrossFade with duration 0 is reported as Play.
    const char* call = duration > 0 ? "CrossFade" : "Play";
    int li = ResolveLayer(*rt, state, layer, call);
    if (li == -1) return;
    if (li == -2) {
        rt->controller->ReportOnce(fmt::format("state:{}", state),
                                   fmt::format("{}: {}(\"{}\"): no state \"{}\" in {}", Who(), call, state,
                                               state, rt->controller->path));
        return;
    }
    const AnimatorLayer& layerDef = rt->controller->layers[static_cast<size_t>(li)];
    int s = layerDef.FindState(state);
    LayerRun& l = rt->layers[static_cast<size_t>(li)];
    if (normalizedTime < 0) {
        // During a fade the destination counts as playing. While A fades to B, a Play of B without
        // a start time leaves the fade running, whereas a Play of A cuts to A from its beginning.
        int playing = l.inTransition ? l.next.state : l.current.state;
        if (playing == s) return; // already there, or on its way
        normalizedTime = 0;
    }
    Begin(*rt, li, s, std::max(0.0f, duration), normalizedTime);
}

// Starts a state, at once or as the target of a fade. Both indices must be valid: CrossFade
// resolves them from names, and Advance takes them from transitions resolved at load.
void Animator::Begin(Runtime& rt, int layer, int state, float duration, float normalizedTime) {
    LayerRun& l = rt.layers[static_cast<size_t>(layer)];
    const AnimatorState& st =
        rt.controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    StateRun run;
    run.state = state;
    // Converts to seconds of clip time: 0.5 in a state of length 2 starts at 1.0. Making prev
    // equal to time gives the first step a correct interval to search for events.
    run.time = run.prev = static_cast<double>(normalizedTime) * st.length();
    run.fresh = true;
    // A cut also drops any fade in progress. Returning here keeps the rule that a layer in
    // transition has a duration above 0, which the divisions by l.duration rely on.
    if (duration <= 0) {
        l.current = run;
        l.next = {};
        l.inTransition = false;
        l.fromSnapshot = false;
        return;
    }
    if (l.inTransition) {
        // Fade from what the layer showed last frame; the interrupted states stop contributing.
        l.snapshot = l.pose;
        l.fromSnapshot = true;
    } else {
        l.fromSnapshot = false;
    }
    l.next = run;
    l.inTransition = true;
    l.elapsed = 0;
    l.duration = duration;
}

int Animator::Parameter(std::string_view name, AnimatorParameterType type, const char* call) const {
    Runtime* rt = Ready();
    if (!rt) return -1;
    const AnimatorController& c = *rt->controller;
    int i = c.FindParameter(name);
    if (i < 0) {
        c.ReportOnce(fmt::format("param:{}", name), fmt::format("{}: {}(\"{}\"): no parameter \"{}\" in {}",
                                                                Who(), call, name, name, c.path));
        return -1;
    }
    auto actual = c.parameters[static_cast<size_t>(i)].type;
    if (actual != type) {
        // The call is part of the key, so a wrong SetBool and a wrong GetBool on the same name are
        // each logged once.
        c.ReportOnce(fmt::format("type:{}:{}", name, call),
                     fmt::format("{}: {}(\"{}\"): \"{}\" is a {} parameter, not a {}", Who(), call, name,
                                 name, ParameterTypeName(actual), ParameterTypeName(type)));
        return -1;
    }
    return i;
}

void Animator::SetTrigger(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger");
    // The trigger stays at 1 until Advance takes a transition that tests it or ResetTrigger clears
    // it, so it can be set well before it is used.
    if (i >= 0) _runtime.value->params[static_cast<size_t>(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) _runtime.value->params[static_cast<size_t>(i)] = 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    int i = Parameter(name, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) _runtime.value->params[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
void Animator::SetFloat(std::string_view name, float value) {
    int i = Parameter(name, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0) _runtime.value->params[static_cast<size_t>(i)] = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    int i = Parameter(name, AnimatorParameterType::Int, "SetInteger");
    // Parameters of all types share one float array. A float holds whole numbers exactly up to
    // 16777216 in magnitude; larger ones may be rounded.
    if (i >= 0) _runtime.value->params[static_cast<size_t>(i)] = static_cast<float>(value);
}
bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && _runtime.value->params[static_cast<size_t>(i)] != 0;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? _runtime.value->params[static_cast<size_t>(i)] : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? static_cast<int>(_runtime.value->params[static_cast<size_t>(i)]) : 0;
}

namespace {
// The clock is not wrapped, so 4.5 seconds in a state of length 2 gives 2.25. The name is a view
// of the controller's own string and must not outlive the controller.
AnimatorStateInfo Info(const AnimatorState& st, double time) {
    AnimatorStateInfo info;
    info.name = st.name;
    info.nameHash = st.nameHash;
    info.length = st.length();
    info.normalizedTime = static_cast<float>(time / st.length());
    info.speed = st.speed;
    info.loop = st.loop;
    return info;
}
} // namespace

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    Runtime* rt = Ready();
    if (!rt || layer < 0 || layer >= layerCount()) return {};
    const LayerRun& l = rt->layers[static_cast<size_t>(layer)];
    if (l.current.state < 0) return {};
    return Info(
        rt->controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(l.current.state)],
        l.current.time);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    Runtime* rt = Ready();
    if (!rt || layer < 0 || layer >= layerCount()) return {};
    const LayerRun& l = rt->layers[static_cast<size_t>(layer)];
    if (!l.inTransition) return {};
    return Info(rt->controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(l.next.state)],
                l.next.time);
}

bool Animator::IsInTransition(int layer) const {
    Runtime* rt = Ready();
    return rt && layer >= 0 && layer < layerCount() && rt->layers[static_cast<size_t>(layer)].inTransition;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    if (!IsInTransition(layer)) return {};
    const LayerRun& l = _runtime.value->layers[static_cast<size_t>(layer)];
    // IsInTransition has already run Ready, so the runtime exists, and the duration is above 0
    // during a fade. After 0.1 of 0.25 seconds the result is 0.4.
    return {std::min(1.0f, l.elapsed / l.duration), l.duration};
}

bool Animator::HasState(int layer, std::string_view state) const {
    Runtime* rt = Ready();
    return rt && layer >= 0 && layer < layerCount() &&
           rt->controller->layers[static_cast<size_t>(layer)].FindState(state) >= 0;
}

// Counts from the controller, not from the runtime. Callers that go on to index the runtime's
// layers run Ready first, which makes the two agree.
int Animator::layerCount() const { return controller ? static_cast<int>(controller->layers.size()) : 0; }

int Animator::GetLayerIndex(std::string_view name) const {
    return controller ? controller->FindLayer(name) : -1;
}

float Animator::GetLayerWeight(int layer) const {
    Runtime* rt = Ready();
    if (!rt || layer < 0 || layer >= layerCount()) return 0;
    return rt->layers[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    Runtime* rt = Ready();
    if (!rt) return;
    if (layer < 0 || layer >= layerCount()) {
        rt->controller->ReportOnce(fmt::format("layer:{}", layer),
                                   fmt::format("{}: SetLayerWeight({}), but {} has {} layer(s)", Who(), layer,
                                               rt->controller->path, rt->controller->layers.size()));
        return;
    }
    // The new weight lasts as long as this Runtime; a restart brings back the one from the
    // controller file.
    rt->layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---- evaluation ----

float Animator::StateSpeed(const Runtime& rt, int layer, int state) const {
    return rt.controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].speed;
}

// Tests the interval that the last step covered, from prev to time, so it has to run after Advance
// has stepped the current state.
bool Animator::ExitTimeReached(const Runtime& rt, int layer, float exitTime) const {
    const LayerRun& l = rt.layers[static_cast<size_t>(layer)];
    const AnimatorState& st =
        rt.controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(l.current.state)];
    double len = st.length();
    double n0 = l.current.prev / len, n1 = l.current.time / len;
    // With exit time 0.75, a step from 1.7 to 1.8 passes: floor(1.05) is 1 and floor(0.95) is 0.
    // The next step, 1.8 to 1.9, gives 1 and 1 and fails. Other conditions must therefore hold in
    // the very frame of the crossing, or the transition waits for the next pass.
    if (st.loop && exitTime < 1) {
        // Once per pass: this frame's advance crossed exitTime + k for some whole k.
        return std::floor(n1 - exitTime) > std::floor(n0 - exitTime);
    }
    // Without a loop, or with an exit time of 1 or more, the test stays true once the time is
    // reached, so a condition that becomes true later still takes the transition.
    return n1 >= exitTime;
}

// All conditions must hold. An empty list holds too, which is how a transition with just an exit
// time gets through.
bool Animator::ConditionsHold(const Runtime& rt, const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        float v = rt.params[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If:
            ok = v != 0;
            break;
        case ConditionMode::IfNot:
            ok = v == 0;
            break;
        case ConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case ConditionMode::Less:
            ok = v < c.threshold;
            break;
        case ConditionMode::Equals:
            ok = v == c.threshold;
            break;
        case ConditionMode::NotEqual:
            ok = v != c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Queues pointers into the clip's event list and calls no handler. The clips must stay alive until
// Evaluate has delivered the queue.
void Animator::CollectEvents(Runtime& rt, int layer, StateRun& run) {
    const AnimatorState& st =
        rt.controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(run.state)];
    if (st.clip && !st.clip->events.empty())
        st.clip->ForEachEventPassed(run.prev, run.time, st.loop, run.fresh,
                                    [&](const AnimationEvent& e) { rt.pendingEvents.push_back(&e); });
    run.fresh = false;
}

// Moves one layer's clocks by a step and then either continues its fade or looks for a transition
// to take.
void Animator::Advance(Runtime& rt, int li, float dt) {
    LayerRun& l = rt.layers[static_cast<size_t>(li)];
    if (l.current.state < 0) return;
    auto step = [&](StateRun& run) {
        run.prev = run.time;
        // The state's own speed scales its clip clock but not the fade, whose elapsed time grows
        // by plain dt.
        run.time += static_cast<double>(dt) * StateSpeed(rt, li, run.state);
    };
    step(l.current);
    // A fade from a snapshot no longer shows the current state, so that state's events are not
    // fired either.
    if (!(l.inTransition && l.fromSnapshot)) CollectEvents(rt, li, l.current);
    if (l.inTransition) {
        step(l.next);
        CollectEvents(rt, li, l.next);
        l.elapsed += dt;
        if (l.elapsed >= l.duration) {
            // The destination keeps its clock as it becomes current, so the motion carries on
            // without a jump.
            l.current = l.next;
            l.next = {};
            l.inTransition = false;
            l.fromSnapshot = false;
        }
        // No transition is tested during a fade or in the frame that ends it. A trigger set in
        // that time stays set until the layer tests again.
        return;
    }
    const AnimatorLayer& def = rt.controller->layers[static_cast<size_t>(li)];
    // Pass 0 tries the current state's own transitions and pass 1 the Any State ones, so a state's
    // own transition wins even if it is listed later. Within a pass the first match in file order
    // is taken.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : def.transitions) {
            bool any = t.from < 0;
            if (pass == 0 ? !any : any) continue;
            if (!any && t.from != l.current.state) continue;
            if (any && t.to == l.current.state && !t.canTransitionToSelf) continue;
            if (t.hasExitTime && !ExitTimeReached(rt, li, t.exitTime)) continue;
            if (!ConditionsHold(rt, t)) continue;
            // Triggers are used up by the transition that is taken, not by ones that merely tested
            // them. Parameters are shared by the layers, which advance in index order, so a later
            // layer no longer sees the trigger this frame.
            for (const auto& c : t.conditions)
                if (rt.controller->parameters[static_cast<size_t>(c.parameter)].type ==
                    AnimatorParameterType::Trigger)
                    rt.params[static_cast<size_t>(c.parameter)] = 0;
            // The new state was not stepped this frame. A cut shows it at its offset right away,
            // while a fade begins with weight 0.
            Begin(rt, li, t.to, t.duration, t.offset);
            return;
        }
    }
}

void Animator::SampleLayer(Runtime& rt, int li) {
    LayerRun& l = rt.layers[static_cast<size_t>(li)];
    const AnimatorLayer& def = rt.controller->layers[static_cast<size_t>(li)];
    bool additive = def.blending == LayerBlending::Additive;
    // The pose is cleared first, so a run without a state or clip gives the cleared pose and
    // nothing is left from the previous frame.
    auto sample = [&](const StateRun& run, Pose& out) {
        PoseOps::Clear(rt.rig, out, additive);
        if (run.state < 0) return;
        const Rig::ClipBinding* b = l.bindings[static_cast<size_t>(run.state)];
        if (!b) return;
        const AnimatorState& st = def.states[static_cast<size_t>(run.state)];
        PoseOps::Sample(rt.rig, *b, b->clip->LocalTime(run.time, st.loop), out, additive);
    };
    if (l.inTransition) {
        if (l.fromSnapshot)
            l.pose = l.snapshot;
        else
            sample(l.current, l.pose);
        sample(l.next, l.scratch);
        // The weight is the share of the fade that has passed: 0.05 of 0.2 seconds moves the pose
        // a quarter of the way to the next state.
        PoseOps::Blend(l.pose, l.scratch, std::min(1.0f, l.elapsed / l.duration));
    } else {
        sample(l.current, l.pose);
    }
}

void Animator::Evaluate(float deltaTime) {
    Runtime* rt = Ready();
    if (!rt) return;
    if (!rt->bound) Bind(*rt);
    // This factor scales fades as well as clips: at speed 2 a fade of 0.25 seconds takes 0.125,
    // and at speed 0 both stand still.
    float dt = deltaTime * speed;
    rt->pendingEvents.clear();
    const int n = static_cast<int>(rt->layers.size());
    for (int li = 0; li < n; ++li)
        Advance(*rt, li, dt);
    // The layers are combined onto this cleared pose in index order, so their order in the
    // controller matters.
    PoseOps::Clear(rt->rig, rt->final, false);
    for (int li = 0; li < n; ++li) {
        SampleLayer(*rt, li);
        const LayerRun& l = rt->layers[static_cast<size_t>(li)];
        bool additive = rt->controller->layers[static_cast<size_t>(li)].blending == LayerBlending::Additive;
        PoseOps::Layer(rt->final, l.pose, l.weight, l.mask, additive);
    }
    rt->rig.Apply(rt->final);
    // With no handler the queued events are dropped; the next Evaluate clears the queue.
    if (rt->pendingEvents.empty() || onEvent.Empty()) return;
    // Handlers may play states or swap the controller; the clips stay alive while we walk.
    auto keep = rt->controller;
    for (size_t i = 0; i < rt->pendingEvents.size(); ++i) {
        const AnimationEvent* e = rt->pendingEvents[i];
        onEvent.Invoke(*e);
        // SetController alone leaves this Runtime in place, and the remaining events are still
        // delivered. Once a handler's later call makes Ready replace it, rt dangles, so it is
        // compared here before the loop reads it again.
        if (_runtime.value.get() != rt) break; // the controller changed under us
    }
}

} // namespace Engine
