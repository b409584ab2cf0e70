/*
 * Plays animation clips on stacked layers and writes the blended result to the bones. Play binds a
 * clip to the rig, picks or creates a state for it and sets fade targets; no bone moves until
 * Evaluate, which advances the active states, mixes each layer's visible ones into one pose, lays
 * the layers over the rest pose in index order and applies the result. Events and clip ends found
 * on the way are queued and delivered last. Layer settings and runtime layers are separate arrays
 * matched by index, and the pose buffers are refitted when binding a clip adds bones.
 */
#include "engine/anim/ClipPlayer.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Engine {

void ClipTransition::FromJson(JsonReader& r) {
    std::shared_ptr<AnimationClip> c;
    r.Field("clip", c)
        .Field("fadeDuration", fadeDuration)
        .Field("speed", speed)
        .Field("normalizedStartTime", normalizedStartTime);
    // A missing clip field leaves the clip already set in place.
    if (c) clip = c;
    if (r.ok() && fadeDuration < 0)
        r.Fail("fadeDuration", fmt::format("a fade of 0 seconds or more, got {}", fadeDuration));
    if (r.ok() && normalizedStartTime > 1)
        r.Fail("normalizedStartTime",
               fmt::format("a start from 0 to 1 (negative: continue), got {}", normalizedStartTime));
}

void ClipLayerSettings::FromJson(JsonReader& r) {
    r.Field("weight", weight).Field("additive", additive).Field("mask", mask);
    if (r.ok() && (weight < 0 || weight > 1))
        r.Fail("weight", fmt::format("a weight from 0 to 1, got {}", weight));
}

// Needs a clip, since the time is a share of its length: 0.5 of a 2 second clip gives 1 second.
// Setting both times keeps the jump from counting as playback.
void ClipState::SetNormalizedTime(float t) {
    _time = _prev = static_cast<double>(t) * _clip->length;
    _fresh = true;
}

// The copy takes the authored fields but none of the playing states, nor the handlers attached to
// onEvent; its runtime is built anew on first use.
ClipPlayer::ClipPlayer(const ClipPlayer& o) : AnimationDriver(o), layers(o.layers), startClip(o.startClip) {}

ClipPlayer::Runtime& ClipPlayer::rt() const {
    if (!_runtime.value) {
        _runtime.value = std::make_unique<Runtime>();
        _runtime.value->pendingEvents.reserve(16);
        _runtime.value->pendingEnds.reserve(8);
    }
    return *_runtime.value;
}

void ClipPlayer::Start() {
    if (startClip.clip) Play(startClip, 0);
}

// Grows the settings and the runtime layers together so that the index is valid in both. Callers
// must rule out a negative layer first, and must not hold the returned reference across a call
// that may add layers.
ClipLayerSettings& ClipPlayer::Settings(int layer) {
    if (layer >= static_cast<int>(layers.size())) layers.resize(static_cast<size_t>(layer) + 1);
    Runtime& r = rt();
    if (layer >= static_cast<int>(r.layers.size())) r.layers.resize(static_cast<size_t>(layer) + 1);
    return layers[static_cast<size_t>(layer)];
}

void ClipPlayer::Fit() {
    Runtime& r = rt();
    if (r.layers.size() < layers.size()) r.layers.resize(layers.size());
    for (size_t i = 0; i < r.layers.size(); ++i) {
        LayerRun& l = r.layers[i];
        bool additive = i < layers.size() && layers[i].additive;
        PoseOps::Clear(r.rig, l.pose, additive);
        PoseOps::Clear(r.rig, l.scratch, additive);
        // An empty weight list stands for "every bone passes", so a layer without a mask needs no
        // list of ones.
        if (i < layers.size() && !layers[i].mask.empty())
            r.rig.MaskWeights(layers[i].mask, l.mask);
        else
            l.mask.clear();
    }
    PoseOps::Clear(r.rig, r.final, false);
}

ClipState* ClipPlayer::Play(const std::shared_ptr<const AnimationClip>& clip, float fadeDuration, int layer,
                            FadeMode mode) {
    if (!clip || layer < 0) {
        Log::Error(fmt::format("ClipPlayer on \"{}\": Play({}, layer {}): {}", gameObject().name(),
                               clip ? clip->name : "no clip", layer,
                               clip ? "no such layer" : "no clip to play"));
        return nullptr;
    }
    // This may reallocate the runtime layers, so it comes before the reference to the layer is
    // taken. The states are held by pointer and keep their addresses.
    Settings(layer);
    Runtime& r = rt();
    if (r.rig.root() != &transform()) r.rig.Reset(&transform());
    size_t bonesBefore = r.rig.size();
    const Rig::ClipBinding& binding = r.rig.Bind(clip);
    // A clip that animates a bone not seen before enlarges the rig, and each pose and mask must
    // then gain the new slot. The second test also covers the first bind, when the final pose is
    // still empty.
    if (r.rig.size() != bonesBefore || r.final.size() != r.rig.size()) Fit();
    LayerRun& l = r.layers[static_cast<size_t>(layer)];

    // The state to play: this clip's most visible state on the layer, or a free slot.
    ClipState* chosen = nullptr;
    for (auto& s : l.states)
        if (s->_clip == clip && s->isActive() && (!chosen || s->_weight > chosen->_weight)) chosen = s.get();
    bool restart = mode == FadeMode::FromStart;
    // A visible copy restarted with a fade cannot jump to time 0 without a pop, so a second state
    // starts from 0 and the old one keeps its time while it fades out.
    if (chosen && restart && fadeDuration > 0 && chosen->_weight > 0)
        chosen = nullptr; // it fades out on its own
    if (!chosen) {
        for (auto& s : l.states)
            if (!s->isActive()) {
                chosen = s.get();
                break;
            }
        if (!chosen) {
            l.states.push_back(std::make_unique<ClipState>());
            chosen = l.states.back().get();
        }
        chosen->_weight = 0;
        // A free slot still holds the time of its former clip, so it starts from 0 even in
        // Continue mode.
        restart = true;
    }
    chosen->_clip = clip;
    chosen->_binding = &binding;
    chosen->_layer = layer;
    // Speed, looping and the end callback are reset even for a state that continues, so callers
    // set them after Play returns.
    chosen->speed = 1;
    chosen->loop = clip->loop;
    chosen->onEnd = nullptr;
    if (restart) chosen->SetNormalizedTime(0);
    // Weight change per second for a full fade: 0.25 seconds gives 4. A state already at weight
    // 0.5 therefore reaches its target in half the time.
    float rate = fadeDuration > 0 ? 1.0f / fadeDuration : 0.0f;
    for (auto& s : l.states) {
        ClipState* st = s.get();
        st->_fadeSpeed = rate;
        st->_target = st == chosen ? 1.0f : 0.0f;
        if (fadeDuration <= 0) st->_weight = st->_target;
    }
    l.current = chosen;
    return chosen;
}

ClipState* ClipPlayer::Play(const ClipTransition& t, int layer) {
    bool fromStart = t.normalizedStartTime >= 0;
    ClipState* s = Play(t.clip, t.fadeDuration, layer, fromStart ? FadeMode::FromStart : FadeMode::Continue);
    if (!s) return nullptr;
    // Applied after the other Play, which sets the speed back to 1 and may rewind to 0.
    s->speed = t.speed;
    if (fromStart) s->SetNormalizedTime(t.normalizedStartTime);
    return s;
}

void ClipPlayer::Stop() {
    if (!_runtime.value) return;
    for (size_t i = 0; i < _runtime.value->layers.size(); ++i)
        Stop(static_cast<int>(i));
}

// The states stay in the list as free slots for later plays. Clearing the callback also cancels an
// end already queued in the current Evaluate.
void ClipPlayer::Stop(int layer) {
    if (!_runtime.value || layer < 0 || layer >= static_cast<int>(_runtime.value->layers.size())) return;
    LayerRun& l = _runtime.value->layers[static_cast<size_t>(layer)];
    for (auto& s : l.states) {
        s->_weight = s->_target = 0;
        s->onEnd = nullptr;
    }
    l.current = nullptr;
}

ClipState* ClipPlayer::CurrentState(int layer) const {
    if (!_runtime.value || layer < 0 || layer >= static_cast<int>(_runtime.value->layers.size()))
        return nullptr;
    return _runtime.value->layers[static_cast<size_t>(layer)].current;
}

void ClipPlayer::SetLayerMask(int layer, BoneMask mask) {
    if (layer < 0) return;
    Settings(layer).mask = std::move(mask);
    // The per-slot weights are computed from bone paths, so a new mask has no effect until they
    // are rebuilt. The layer weight needs no such step, as Evaluate reads it directly.
    Fit();
}

void ClipPlayer::SetLayerWeight(int layer, float weight) {
    if (layer < 0) return;
    Settings(layer).weight = std::clamp(weight, 0.0f, 1.0f);
}

void ClipPlayer::SetLayerAdditive(int layer, bool additive) {
    if (layer < 0) return;
    Settings(layer).additive = additive;
    Fit();
}

float ClipPlayer::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers.size()) ? layers[static_cast<size_t>(layer)].weight
                                                                 : 0.0f;
}

void ClipPlayer::Advance(ClipState& s, float dt) {
    Runtime& r = *_runtime.value;
    s._prev = s._time;
    s._time += static_cast<double>(dt) * s.speed;
    const AnimationClip& clip = *s._clip;
    if (!clip.events.empty())
        clip.ForEachEventPassed(s._prev, s._time, s.loop, s._fresh,
                                [&](const AnimationEvent& e) { r.pendingEvents.push_back(&e); });
    s._fresh = false;
    // A state that is fading out no longer reports its end, so a replaced clip cannot trigger its
    // follow-up.
    if (s.onEnd && s._target > 0) {
        double L = clip.length;
        bool ended;
        if (s.loop)
            ended = std::floor(s._time / L) != std::floor(s._prev / L);
        else
            ended = s.speed >= 0 ? (s._prev < L && s._time >= L) : (s._prev > 0 && s._time <= 0);
        if (ended) r.pendingEnds.push_back(&s);
    }
    if (s._weight != s._target) {
        float step = s._fadeSpeed * dt;
        // Snapping within one step prevents overshoot: at 4 per second and 0.1 second steps the
        // weight goes 0, 0.4, 0.8, 1. The fade ignores the clip's speed.
        if (s._fadeSpeed <= 0 || std::fabs(s._target - s._weight) <= step)
            s._weight = s._target;
        else
            s._weight += s._target > s._weight ? step : -step;
    }
}

void ClipPlayer::Evaluate(float deltaTime) {
    if (!_runtime.value) return;
    Runtime& r = *_runtime.value;
    r.pendingEvents.clear();
    r.pendingEnds.clear();
    PoseOps::Clear(r.rig, r.final, false);
    bool any = false;
    for (size_t li = 0; li < r.layers.size() && li < layers.size(); ++li) {
        LayerRun& l = r.layers[li];
        const ClipLayerSettings& set = layers[li];
        float total = 0;
        for (auto& sp : l.states) {
            ClipState& s = *sp;
            if (!s.isActive()) continue;
            Advance(s, deltaTime);
            if (s._weight <= 0) continue;
            // A running weighted mean: each state pulls the layer towards it by its share.
            Pose& target = total == 0 ? l.pose : l.scratch;
            PoseOps::Clear(r.rig, target, set.additive);
            PoseOps::Sample(r.rig, *s._binding, s._clip->LocalTime(s._time, s.loop), target, set.additive);
            // Dividing by the total so far gives each state its proper share: after weights 0.6
            // and 0.3 the second is blended in at 0.3 / 0.9, a third, leaving the first two
            // thirds.
            if (total > 0) PoseOps::Blend(l.pose, l.scratch, s._weight / (total + s._weight));
            total += s._weight;
        }
        if (total <= 0) continue;
        any = true;
        // A lone clip at weight 0.2 moves the layer only 20% of the way, so fading in from nothing
        // is gradual. Overlapping fades can total more than 1, hence the cap.
        PoseOps::Layer(r.final, l.pose, set.weight * std::min(1.0f, total), l.mask, set.additive);
    }
    // With nothing visible the bones are left alone, not reset to the rest pose.
    if (any) r.rig.Apply(r.final);
    // Handlers may play, stop or disable; they run after the pose is written.
    for (size_t i = 0; i < r.pendingEvents.size() && _runtime.value; ++i)
        onEvent.Invoke(*r.pendingEvents[i]);
    for (size_t i = 0; i < r.pendingEnds.size(); ++i) {
        ClipState* s = r.pendingEnds[i];
        // An earlier handler in this pass may have cleared the callback through Play or Stop.
        if (!s->onEnd) continue;
        auto fn = s->onEnd; // Play inside the handler may clear or replace it
        fn();
    }
}

} // namespace Engine
