/*
 * Loads a controller from JSON and answers name lookups on it. Reading has two stages: the record
 * types mirror the JSON and check what one object can tell by itself, then
 * AnimatorController::FromJson checks the records against each other and turns names into indices.
 * Parameters are resolved before layers, and a layer's states before its transitions, because the
 * later ones refer to the earlier ones. The animator can then follow transitions and test
 * conditions by index, without searching for names.
 */
#include "engine/anim/AnimatorController.h"

#include <fmt/format.h>
#include <variant>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// Reserved source name, stored as index -1 in a loaded transition.
constexpr std::string_view AnyState = "Any State";

// A parameter's default: true/false for bools and triggers, a number for ints and floats; which
// one fits is checked once the type is known.
struct DefaultValue {
    // Stays null when the file gives no default, which FromJson tests for.
    Json value;
};

} // namespace

// The unnamed namespace is closed around this specialization because the language wants it in a
// namespace that encloses the primary template.
template <>
bool ReadValue<DefaultValue>(const Json& j, DefaultValue& out, ReadContext& ctx) {
    if (!j.is_boolean() && !j.is_number())
        return ctx.Fail("true, false or a number, got " + ContentDetail::Describe(j));
    out.value = j;
    return true;
}

namespace {

struct ParameterRecord {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    DefaultValue defaultValue;
    void FromJson(JsonReader& r) {
        r.Field("name", name).Field("type", type).Field("default", defaultValue);
        // Each check asks r.ok() first, so an earlier error is not followed by a second one about
        // a field that was never read.
        if (r.ok() && name.empty()) r.Fail("name", "the parameter's name");
        // The type starts as Float, so a missing one would pass unnoticed without the Has test.
        if (r.ok() && !r.Has("type")) r.Fail("type", "the parameter's type (Bool, Trigger, Int or Float)");
    }
};

struct ConditionRecord {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
    bool hasThreshold = false;
    void FromJson(JsonReader& r) {
        // Remembers whether the threshold was written, since 0 is a valid value. Whether one is
        // needed depends on the mode and is checked in AnimatorController::FromJson.
        hasThreshold = r.Has("threshold");
        r.Field("parameter", parameter).Field("mode", mode).Field("threshold", threshold);
        if (r.ok() && parameter.empty()) r.Fail("parameter", "the name of a parameter");
    }
};

struct StateRecord {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    bool loop = false;
    bool hasLoop = false;
    void FromJson(JsonReader& r) {
        // Tells a written false from a missing field: the first overrides the clip's own loop
        // setting, the second takes it over.
        hasLoop = r.Has("loop");
        r.Field("name", name).Field("clip", clip).Field("speed", speed).Field("loop", loop);
        if (r.ok() && name.empty()) r.Fail("name", "the state's name");
        // A state with this name could never be the source of a transition, because the name is
        // read as any state there.
        if (r.ok() && name == AnyState)
            r.Fail("name", "a state name other than \"Any State\" (it is reserved)");
    }
};

// A transition as written, with its states still as names; they are looked up once the layer's
// states are known. Left out, the duration is 0.25 seconds and the exit time 1, the end of the
// first pass.
struct TransitionRecord {
    std::string from, to;
    std::vector<ConditionRecord> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0.25f;
    float offset = 0;
    bool canTransitionToSelf = false;
    void FromJson(JsonReader& r) {
        r.Field("from", from)
            .Field("to", to)
            .Field("conditions", conditions)
            .Field("hasExitTime", hasExitTime)
            .Field("exitTime", exitTime)
            .Field("duration", duration)
            .Field("offset", offset)
            .Field("canTransitionToSelf", canTransitionToSelf);
        if (!r.ok()) return;
        // The chain reports the first problem alone. Its last test matters at run time: an empty
        // condition list counts as fulfilled, so a transition with neither conditions nor an exit
        // time would be taken as soon as it was looked at.
        if (from.empty())
            r.Fail("from", "the source state's name or \"Any State\"");
        else if (to.empty())
            r.Fail("to", "the destination state's name");
        else if (duration < 0)
            r.Fail("duration", fmt::format("a cross-fade of 0 seconds or more, got {}", duration));
        else if (exitTime < 0)
            r.Fail("exitTime", fmt::format("an exit time of 0 or more, got {}", exitTime));
        else if (offset < 0 || offset > 1)
            r.Fail("offset", fmt::format("a normalized offset from 0 to 1, got {}", offset));
        else if (!hasExitTime && conditions.empty())
            r.Fail("conditions", "at least one condition on a transition without an exit time");
    }
};

struct LayerRecord {
    std::string name;
    float weight = 1;
    LayerBlending blending = LayerBlending::Override;
    BoneMask mask;
    std::string defaultState;
    std::vector<StateRecord> states;
    std::vector<TransitionRecord> transitions;
    void FromJson(JsonReader& r) {
        r.Field("name", name)
            .Field("weight", weight)
            .Field("blending", blending)
            .Field("mask", mask)
            .Field("defaultState", defaultState)
            .Field("states", states)
            .Field("transitions", transitions);
        if (!r.ok()) return;
        // The same range that Animator::SetLayerWeight clamps to.
        if (weight < 0 || weight > 1)
            r.Fail("weight", fmt::format("a weight from 0 to 1, got {}", weight));
        else if (states.empty())
            r.Fail("states", "at least one state");
    }
};

} // namespace

// Linear search, -1 if absent. FromJson also calls it while the list is still being filled.
int AnimatorLayer::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindLayer(std::string_view n) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == n) return static_cast<int>(i);
    return -1;
}

// The list of keys belongs to the controller, so animators that share it also share the reports:
// the first one to make a mistake is named in the log and the others stay silent. The key leaves
// out the object's name for that reason.
void AnimatorController::ReportOnce(std::string_view key, std::string_view text) const {
    for (const auto& k : _reported)
        if (k == key) return;
    _reported.emplace_back(key);
    Log::Error(text);
}

// 32-bit FNV-1a: XOR in a byte, then multiply, with unsigned wraparound.
uint32_t AnimatorStringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        // The cast keeps a byte such as 0xE9 from being sign-extended to 0xFFFFFFE9 where char is
        // signed, so the hash is the same on all platforms.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// Stops at the first error and leaves the controller partly filled, so it must not be used after a
// failed read.
void AnimatorController::FromJson(JsonReader& r) {
    std::vector<ParameterRecord> params;
    std::vector<LayerRecord> layerRecords;
    r.Field("parameters", params).Field("layers", layerRecords);
    if (!r.ok()) return;
    ReadContext& ctx = r.context();
    // The animator's log messages name the controller by this path.
    path = ctx.file();
    if (layerRecords.empty()) {
        r.Fail("layers", "at least one layer");
        return;
    }

    parameters.resize(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        // Each PointerScope adds a step to the place an error is reported at and takes it off when
        // it goes out of scope, so a scope has to be opened before the Fail that needs it.
        PointerScope a(ctx, "parameters"), b(ctx, i);
        const auto& p = params[i];
        // Compares with the earlier parameters, so the error lands on the repeated one. A
        // duplicate could never be reached, since FindParameter returns the first match.
        for (size_t j = 0; j < i; ++j)
            if (params[j].name == p.name) {
                PointerScope c(ctx, "name");
                ctx.Fail(fmt::format("a parameter name used once, got \"{}\" again", p.name));
                return;
            }
        AnimatorParameter& out = parameters[i];
        out.name = p.name;
        out.type = p.type;
        const Json& d = p.defaultValue.value;
        // Without a default in the file, the value AnimatorParameter starts with is kept.
        if (!d.is_null()) {
            bool boolish = p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger;
            PointerScope c(ctx, "default");
            if (boolish && !d.is_boolean()) {
                ctx.Fail("true or false for a " +
                         std::string(p.type == AnimatorParameterType::Bool ? "Bool" : "Trigger") +
                         " parameter, got " + ContentDetail::Describe(d));
                return;
            }
            if (!boolish && !d.is_number()) {
                ctx.Fail("a number for a numeric parameter, got " + ContentDetail::Describe(d));
                return;
            }
            // A number such as 1.5 is refused here, so an Int parameter starts from a whole
            // number.
            if (p.type == AnimatorParameterType::Int && !d.is_number_integer()) {
                ctx.Fail("a whole number for an Int parameter, got " + ContentDetail::Describe(d));
                return;
            }
            // Booleans become 1 or 0, the values SetBool and SetTrigger write. A Trigger with
            // default true therefore starts out set.
            out.defaultValue = boolish ? (d.get<bool>() ? 1.0f : 0.0f) : d.get<float>();
        }
    }

    layers.resize(layerRecords.size());
    PointerScope layersScope(ctx, "layers");
    for (size_t li = 0; li < layerRecords.size(); ++li) {
        PointerScope layerScope(ctx, li);
        const LayerRecord& lr = layerRecords[li];
        AnimatorLayer& layer = layers[li];
        // An unnamed layer is called after its index, so the third one becomes "Layer 2".
        layer.name = lr.name.empty() ? fmt::format("Layer {}", li) : lr.name;
        layer.weight = lr.weight;
        layer.blending = lr.blending;
        layer.mask = lr.mask;
        layer.states.resize(lr.states.size());
        for (size_t si = 0; si < lr.states.size(); ++si) {
            const StateRecord& sr = lr.states[si];
            // The states were resized with blank names and are filled in order, so this finds just
            // the earlier ones. The blank entries cannot match, because StateRecord refuses an
            // empty name.
            if (layer.FindState(sr.name) >= 0) {
                PointerScope a(ctx, "states"), b(ctx, si), c(ctx, "name");
                ctx.Fail(fmt::format("a state name used once in its layer, got \"{}\" again", sr.name));
                return;
            }
            AnimatorState& s = layer.states[si];
            s.name = sr.name;
            s.nameHash = AnimatorStringToHash(sr.name);
            s.clip = sr.clip;
            s.speed = sr.speed;
            // A loop value in the file wins; otherwise the clip decides, and a state without a
            // clip does not loop.
            s.loop = sr.hasLoop ? sr.loop : (sr.clip && sr.clip->loop);
        }
        if (!lr.defaultState.empty()) {
            // A default state that is left out keeps the layer's initial value; a name that is
            // given must exist.
            layer.defaultState = layer.FindState(lr.defaultState);
            if (layer.defaultState < 0) {
                PointerScope a(ctx, "defaultState");
                ctx.Fail(fmt::format("the name of a state of this layer, got \"{}\"", lr.defaultState));
                return;
            }
        }
        layer.transitions.resize(lr.transitions.size());
        for (size_t ti = 0; ti < lr.transitions.size(); ++ti) {
            PointerScope a(ctx, "transitions"), b(ctx, ti);
            const TransitionRecord& tr = lr.transitions[ti];
            AnimatorTransition& t = layer.transitions[ti];
            // FindState also returns -1 for an unknown name, the value that means any state. The
            // next test compares the name again to tell the two apart, or a misspelt source would
            // match every state.
            t.from = tr.from == AnyState ? -1 : layer.FindState(tr.from);
            if (tr.from != AnyState && t.from < 0) {
                PointerScope c(ctx, "from");
                ctx.Fail(
                    fmt::format("\"Any State\" or the name of a state of this layer, got \"{}\"", tr.from));
                return;
            }
            t.to = layer.FindState(tr.to);
            if (t.to < 0) {
                PointerScope c(ctx, "to");
                ctx.Fail(fmt::format("the name of a state of this layer, got \"{}\"", tr.to));
                return;
            }
            // Animator::Advance reads this flag for Any State transitions alone. A named state may
            // name itself as destination without it.
            if (t.from >= 0 && tr.canTransitionToSelf) {
                PointerScope c(ctx, "canTransitionToSelf");
                ctx.Fail("canTransitionToSelf only on an \"Any State\" transition");
                return;
            }
            t.hasExitTime = tr.hasExitTime;
            t.exitTime = tr.exitTime;
            t.duration = tr.duration;
            t.offset = tr.offset;
            t.canTransitionToSelf = tr.canTransitionToSelf;
            t.conditions.resize(tr.conditions.size());
            for (size_t ci = 0; ci < tr.conditions.size(); ++ci) {
                PointerScope c(ctx, "conditions"), d(ctx, ci);
                const ConditionRecord& cr = tr.conditions[ci];
                AnimatorCondition& cond = t.conditions[ci];
                // Stored as an index that also fits the animator's parameter values, which are
                // laid out in the same order.
                cond.parameter = FindParameter(cr.parameter);
                cond.mode = cr.mode;
                cond.threshold = cr.threshold;
                if (cond.parameter < 0) {
                    PointerScope e(ctx, "parameter");
                    ctx.Fail(
                        fmt::format("the name of a parameter of this controller, got \"{}\"", cr.parameter));
                    return;
                }
                auto type = parameters[static_cast<size_t>(cond.parameter)].type;
                bool boolMode = cr.mode == ConditionMode::If || cr.mode == ConditionMode::IfNot;
                // Stays null when the mode suits the parameter's type; otherwise it holds the
                // modes that would. An Int with Equals passes, an Int with If does not. Equals and
                // NotEqual are refused for a Float, where they would compare exactly.
                const char* fits = nullptr;
                if (type == AnimatorParameterType::Trigger && cr.mode != ConditionMode::If)
                    fits = "mode If for a Trigger parameter";
                else if (type == AnimatorParameterType::Bool && !boolMode)
                    fits = "mode If or IfNot for a Bool parameter";
                else if (type == AnimatorParameterType::Float && cr.mode != ConditionMode::Greater &&
                         cr.mode != ConditionMode::Less)
                    fits = "mode Greater or Less for a Float parameter";
                else if (type == AnimatorParameterType::Int && boolMode)
                    fits = "mode Greater, Less, Equals or NotEqual for an Int parameter";
                if (fits) {
                    PointerScope e(ctx, "mode");
                    ctx.Fail(fits);
                    return;
                }
                // If and IfNot ignore the threshold. The other modes need one in the file, and a
                // written 0 is accepted.
                if (!boolMode && !cr.hasThreshold) {
                    PointerScope e(ctx, "threshold");
                    ctx.Fail("the threshold the parameter is compared with");
                    return;
                }
            }
        }
    }
}

} // namespace Engine
