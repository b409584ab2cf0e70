#pragma once
// What the two drivers share: the bones of one animated root bound once (path -> Transform, rest
// pose, which channels anything animates), clips bound to those bones, pose buffers sampled and
// blended in place, and bone masks. After binding, sampling and blending allocate nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {

class Transform;

struct BonePose {
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1};
};
using Pose = std::vector<BonePose>;

enum : uint8_t { ChannelPosition = 1, ChannelRotation = 2, ChannelScale = 4 };

// The bones a mask lets through: each entry is a path below the animated root and takes its whole
// subtree ("Hips/Spine/Chest/Shoulder.L" passes the left arm down to the hand). An empty mask passes
// every bone.
using BoneMask = std::vector<std::string>;
bool MaskPasses(const BoneMask& mask, std::string_view path);

class Rig {
public:
    // Forgets every bone; the next Slot calls bind against `root`.
    void Reset(Transform* root);
    Transform* root() const { return _root.get(); }

    // The slot of the bone at `path`, binding it on first use (its current local pose becomes its
    // rest pose); -1 when no such child exists.
    int Slot(const std::string& path);

    // A clip's track -> slot table; a clip bound before returns its table.
    struct ClipBinding {
        std::shared_ptr<const AnimationClip> clip; // held, so its address is never reused under us
        std::vector<int> slots;
    };
    // The table's address stays valid until Reset or ForgetClips.
    const ClipBinding& Bind(const std::shared_ptr<const AnimationClip>& clip);
    // Drops the clip tables but keeps the bones and their rest poses (a new controller, or bones
    // that appeared since: their paths are looked up again).
    void ForgetClips();

    size_t size() const { return _bones.size(); }
    const Pose& rest() const { return _rest; }
    const std::vector<std::string>& paths() const { return _paths; }
    // Paths of tracks no bone answered, for the one warning a driver gives.
    const std::vector<std::string>& missing() const { return _missing; }

    // Per-slot weights of a mask (1 inside, 0 outside), sized to the rig.
    void MaskWeights(const BoneMask& mask, std::vector<float>& out) const;

    // Writes the animated channels of every bone whose transform still exists.
    void Apply(const Pose& pose) const;

private:
    Ref<Transform> _root;
    std::vector<Ref<Transform>> _bones;
    std::vector<std::string> _paths;
    Pose _rest;
    std::vector<uint8_t> _channels;
    std::vector<std::unique_ptr<ClipBinding>> _clips;
    std::vector<std::string> _missing;
};

namespace PoseOps {
// Fills `out` (sized to the rig) with the rest pose, or the identity offsets for an additive pose.
void Clear(const Rig& rig, Pose& out, bool additive);
// Samples the clip at clip-local time `t` over `out`. An additive sample is the motion since the
// clip's time 0 (position difference, rotation after the reference, scale ratio).
void Sample(const Rig& rig, const Rig::ClipBinding& binding, float t, Pose& out, bool additive);
// out = blend(out, b, w) bone by bone.
void Blend(Pose& out, const Pose& b, float w);
// Lays `layer` over `base`: override blends towards it by weight * mask, additive adds its offsets
// scaled by weight * mask. An empty mask weight list passes every bone.
void Layer(Pose& base, const Pose& layer, float weight, const std::vector<float>& maskWeights, bool additive);
} // namespace PoseOps

// A member that a component's copy (Instantiate) does not share: the copy starts empty.
template <typename T>
struct NotCopied {
    T value{};
    NotCopied() = default;
    NotCopied(const NotCopied&) {}
    NotCopied& operator=(const NotCopied&) {
        value = T{};
        return *this;
    }
};

} // namespace Engine
