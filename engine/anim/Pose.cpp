/*
 * Binds clip tracks to the bones of one root and does the pose arithmetic on them. A rig gives
 * each bone path a slot, and that number indexes the bones, paths, rest pose, channels and every
 * pose buffer alike. A frame goes through Clear, Sample, Blend and Layer on plain buffers, and
 * Apply alone writes to transforms. Buffers must be cleared to the rig's current size before
 * sampling, because binding can add slots.
 */
#include "engine/anim/Pose.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace Engine {
namespace {

Quaternion Nlerp(const Quaternion& a, Quaternion b, float w) {
    // A quaternion and its negation are the same rotation; flipping one takes the shorter arc. A
    // result too short to normalize falls back to the first input.
    if (glm::dot(a, b) < 0) b = -b;
    Quaternion q = a * (1.0f - w) + b * w;
    float len2 = glm::dot(q, q);
    return len2 > 1e-12f ? q * (1.0f / std::sqrt(len2)) : a;
}

} // namespace

bool MaskPasses(const BoneMask& mask, std::string_view path) {
    if (mask.empty()) return true;
    for (const auto& m : mask) {
        if (m.empty()) return true;
        // The character after the prefix must be a slash, so "Hips/Spine" passes
        // "Hips/Spine/Chest" but not "Hips/Spine2".
        if (path.size() >= m.size() && path.compare(0, m.size(), m) == 0 &&
            (path.size() == m.size() || path[m.size()] == '/'))
            return true;
    }
    return false;
}

// Also frees the tables returned by Bind, so clips must be bound again before they are sampled.
void Rig::Reset(Transform* root) {
    _root = root;
    _bones.clear();
    _paths.clear();
    _rest.clear();
    _channels.clear();
    _clips.clear();
    _missing.clear();
}

int Rig::Slot(const std::string& path) {
    for (size_t i = 0; i < _paths.size(); ++i)
        if (_paths[i] == path) return static_cast<int>(i);
    Transform* root = _root.get();
    if (!root) return -1;
    Transform* bone = path.empty() ? root : root->Find(path);
    // A failed lookup is not stored, so a later call for the same path searches again.
    if (!bone) return -1;
    _bones.emplace_back(bone);
    _paths.push_back(path);
    _rest.push_back({bone->localPosition(), bone->localRotation(), bone->localScale()});
    _channels.push_back(0);
    return static_cast<int>(_bones.size() - 1);
}

void Rig::ForgetClips() {
    _clips.clear();
    _missing.clear();
}

const Rig::ClipBinding& Rig::Bind(const std::shared_ptr<const AnimationClip>& clipPtr) {
    // Clips are matched by pointer, not by content. Each table is allocated separately, so its
    // address holds while the list grows.
    for (const auto& b : _clips)
        if (b->clip == clipPtr) return *b;
    const AnimationClip& clip = *clipPtr;
    auto owned = std::make_unique<ClipBinding>();
    ClipBinding& binding = *owned;
    binding.clip = clipPtr;
    binding.slots.reserve(clip.tracks.size());
    for (const auto& track : clip.tracks) {
        int slot = Slot(track.path);
        // The -1 of a missing bone is stored too, which keeps slots parallel to the clip's tracks.
        binding.slots.push_back(slot);
        if (slot < 0) {
            if (std::find(_missing.begin(), _missing.end(), track.path) == _missing.end())
                _missing.push_back(track.path);
            continue;
        }
        // Flags accumulate over all clips bound: one that moves a bone and another that turns it
        // give 1 | 2 = 3, and Apply then writes both channels. The reference is taken after Slot,
        // which may reallocate the array.
        uint8_t& ch = _channels[static_cast<size_t>(slot)];
        if (!track.position.empty()) ch |= ChannelPosition;
        if (!track.rotation.empty()) ch |= ChannelRotation;
        if (!track.scale.empty()) ch |= ChannelScale;
    }
    _clips.push_back(std::move(owned));
    return binding;
}

// The weights cover the slots known now and must be recomputed when the rig grows; Layer counts a
// slot past the end of the list as 1.
void Rig::MaskWeights(const BoneMask& mask, std::vector<float>& out) const {
    out.assign(_paths.size(), 1.0f);
    for (size_t i = 0; i < _paths.size(); ++i)
        out[i] = MaskPasses(mask, _paths[i]) ? 1.0f : 0.0f;
}

void Rig::Apply(const Pose& pose) const {
    for (size_t i = 0; i < _bones.size() && i < pose.size(); ++i) {
        Transform* t = _bones[i].get();
        uint8_t ch = _channels[i];
        if (!t || ch == 0) continue;
        const BonePose& p = pose[i];
        // A channel that no bound clip animates is written back with its current value, so changes
        // made to it elsewhere survive.
        t->SetLocalPose(ch & ChannelPosition ? p.position : t->localPosition(),
                        ch & ChannelRotation ? p.rotation : t->localRotation(),
                        ch & ChannelScale ? p.scale : t->localScale());
    }
}

namespace PoseOps {

void Clear(const Rig& rig, Pose& out, bool additive) {
    out.resize(rig.size());
    if (additive) {
        for (auto& p : out)
            p = BonePose{};
    } else {
        const Pose& rest = rig.rest();
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = rest[i];
    }
}

// Writes only the channels that have keys; the rest keep what Clear put there, so `out` must be
// cleared with the same additive flag.
void Sample(const Rig& rig, const Rig::ClipBinding& binding, float t, Pose& out, bool additive) {
    const AnimationClip& clip = *binding.clip;
    const Pose& rest = rig.rest();
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        int slot = binding.slots[i];
        if (slot < 0 || static_cast<size_t>(slot) >= out.size()) continue;
        const BoneTrack& track = clip.tracks[i];
        BonePose& p = out[static_cast<size_t>(slot)];
        const BonePose& r = rest[static_cast<size_t>(slot)];
        if (!track.position.empty()) {
            Vector3 v = track.position.Evaluate(t);
            if (additive)
                p.position = v - track.referencePosition;
            else
                p.position = track.position.relative ? r.position + v : v;
        }
        if (!track.rotation.empty()) {
            Quaternion q = track.rotation.Evaluate(t);
            // This is the turn that leads from the reference to the sample, so reference * offset
            // gives the sample again. Layer multiplies offsets on the right to match.
            if (additive)
                p.rotation = glm::normalize(glm::inverse(track.referenceRotation) * q);
            else
                p.rotation = track.rotation.relative ? glm::normalize(r.rotation * q) : q;
        }
        if (!track.scale.empty()) {
            Vector3 v = track.scale.Evaluate(t);
            if (additive) {
                Vector3 ref = track.referenceScale;
                // The scale offset is a ratio: 3 against a reference of 2 gives 1.5. An axis with
                // a zero reference gets 1, which means no change, instead of a division by zero.
                p.scale = {ref.x != 0 ? v.x / ref.x : 1, ref.y != 0 ? v.y / ref.y : 1,
                           ref.z != 0 ? v.z / ref.z : 1};
            } else {
                p.scale = track.scale.relative ? r.scale * v : v;
            }
        }
    }
}

// The weight is the share of `b`: 0 keeps `out` and 1 copies `b`. Bones beyond the shorter pose
// are left as they are.
void Blend(Pose& out, const Pose& b, float w) {
    if (w <= 0) return;
    if (w >= 1) {
        for (size_t i = 0; i < out.size() && i < b.size(); ++i)
            out[i] = b[i];
        return;
    }
    for (size_t i = 0; i < out.size() && i < b.size(); ++i) {
        out[i].position += (b[i].position - out[i].position) * w;
        out[i].rotation = Nlerp(out[i].rotation, b[i].rotation, w);
        out[i].scale += (b[i].scale - out[i].scale) * w;
    }
}

void Layer(Pose& base, const Pose& layer, float weight, const std::vector<float>& maskWeights,
           bool additive) {
    if (weight <= 0) return;
    for (size_t i = 0; i < base.size() && i < layer.size(); ++i) {
        // A masked-out bone gets weight 0 and keeps what the layers below gave it.
        float w = weight * (i < maskWeights.size() ? maskWeights[i] : 1.0f);
        if (w <= 0) continue;
        BonePose& p = base[i];
        const BonePose& l = layer[i];
        if (additive) {
            p.position += l.position * w;
            // The offset is scaled by blending from no rotation, and its weight is capped at 1 so
            // that the blend never extrapolates.
            p.rotation =
                glm::normalize(p.rotation * Nlerp(Quaternion(1, 0, 0, 0), l.rotation, std::min(w, 1.0f)));
            // The factor is blended from 1, not from 0: an offset of 1.5 at weight 0.5 multiplies
            // the scale by 1.25.
            p.scale *= Vector3(1) + (l.scale - Vector3(1)) * w;
        } else if (w >= 1) {
            p = l;
        } else {
            p.position += (l.position - p.position) * w;
            p.rotation = Nlerp(p.rotation, l.rotation, w);
            p.scale += (l.scale - p.scale) * w;
        }
    }
}

} // namespace PoseOps
} // namespace Engine
