#pragma once
// A figure's ragdoll: built from a ragdoll file on the bones of the Figure on the same object (a
// collider and a kinematic body per listed bone, twist-and-swing joints to the parent body, the sliceable
// layer and tag on every part, a head volume as a trigger). While animated the bodies follow the
// bones and the ragdoll measures how each one moves; ConvertToRagdoll switches the animation
// driver off and frees the bodies with the velocities they had, so a running figure falls forward.
#include <memory>
#include <vector>

#include "engine/character/RagdollSpec.h"
#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

class Collider;
class Rigidbody;
class SphereCollider;

class Ragdoll final : public Component {
    DR_COMPONENT(Ragdoll)
public:
    // Authored: the ragdoll file ("ragdolls/humanoid.json"); the humanoid default when empty.
    std::shared_ptr<RagdollSpec> ragdoll;
    // Authored: the driver that poses the bones, switched off when the ragdoll goes free (the
    // Animator or clip player on this object when empty).
    Ref<Component> animator;

    // Builds once (Awake does it; a copy of a built figure keeps its parts).
    void Build();
    bool built() const { return _built; }

    // Every body and part collider below this object (the head volume is not a part).
    std::vector<Rigidbody*> Bodies() const;
    std::vector<Collider*> Colliders() const;
    SphereCollider* HeadVolume() const;

    // Free fall: the driver off, parts solid, bodies dynamic with their measured motion.
    void ConvertToRagdoll();
    // The same with one velocity for every body (the figure's own, say).
    void ConvertToRagdoll(const Vector3& velocity, const Vector3& angularVelocity);
    bool isRagdoll() const { return _free; }
    // Back under the animation: bodies kinematic, parts triggers again, the driver on.
    void SetAnimated();
    // Puts every body to sleep; a contact, force or velocity wakes it.
    void Sleep();
    // How the figure root moved over the last frame (metres per second).
    Vector3 velocity() const { return _rootVelocity; }

    void Awake() override { Build(); }
    void LateUpdate() override;

private:
    void Free(bool measured, const Vector3& v, const Vector3& w);
    void MarkParts();
    Component* Driver() const;
    Transform* BoneAt(int bone) const;

    struct Track {
        Ref<Rigidbody> body;
        Vector3 position{0};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 velocity{0}, angularVelocity{0};
        bool seen = false;
    };
    std::vector<Track> _tracks;
    Vector3 _rootPosition{0}, _rootVelocity{0};
    bool _rootSeen = false;
    bool _built = false;
    bool _free = false;
};

} // namespace Engine
