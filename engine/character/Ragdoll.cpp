/*
 * Gives a skeleton colliders, bodies and joints, and switches it between following the animation
 * and falling freely. Build adds the parts once, as kinematic bodies. While animated, LateUpdate
 * measures how each tracked body moves, so that Free can hand that motion to the physics when the
 * animation lets go. SetAnimated reverses the switch and starts the measuring afresh.
 */
#include "engine/character/Ragdoll.h"

#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Figure.h"

namespace Engine {

namespace {
// Colliders, HeadVolume and Free recognise the head volume by this name alone, so other collider
// objects below the figure must not use it.
constexpr const char* kHeadVolume = "PerfectTrigger";

// The first bone of the skeleton directly below `bone`, to size a capsule along it.
Transform* ChildBone(Transform& bone, int index) {
    // Where a bone has several children, the one with the lowest index that exists wins.
    for (int c = 0; c < FigureBones::Count; ++c)
        if (FigureBones::Parent(c) == index)
            if (Transform* t = bone.Find(FigureBones::Name(c))) return t;
    return nullptr;
}

// Finds the nearest body above `t`, passing over bones without one. `stop` itself is not examined,
// so a body on the figure's root never becomes a joint's parent.
Rigidbody* ParentBody(Transform& t, const Transform& stop) {
    for (Transform* p = t.parent(); p && p != &stop; p = p->parent())
        if (auto* rb = p->gameObject().GetComponent<Rigidbody>()) return rb;
    return nullptr;
}
} // namespace

Transform* Ragdoll::BoneAt(int bone) const {
    if (bone < 0) return nullptr;
    if (auto* figure = GetComponent<Figure>()) return figure->Bone(bone);
    return transform().Find(FigureBones::Path(bone));
}

void Ragdoll::Build() {
    if (_built) return;
    _built = true;
    auto* figure = GetComponent<Figure>();
    if (figure) figure->Build();
    // The default is stored in the field, so SetAnimated later reads the same spec.
    if (!ragdoll) ragdoll = std::make_shared<RagdollSpec>(RagdollSpec::Humanoid());
    const RagdollSpec& spec = *ragdoll;
    // A copy of a built figure (a cut piece, a clone) carries its parts already: a body on one of
    // its bones. Bodies elsewhere below (a held weapon, a hat) are props, not parts.
    bool copied = false;
    for (const RagdollBone& b : spec.bones)
        if (Transform* t = BoneAt(FigureBones::Find(b.bone)); t && t->gameObject().GetComponent<Rigidbody>())
            copied = true;
    if (copied) {
        // The parts only need tracking and this copy's own assembly id. Going on to the loop below
        // would give each bone a second collider and body.
        for (Rigidbody* rb : Bodies()) {
            _tracks.push_back({rb});
            rb->assembly = GetInstanceID();
        }
        return;
    }
    // Spec sizes are for a figure 1.8 tall: one of 0.9 gets a scale of 0.5. Masses are not scaled.
    float s = figure && figure->figure ? figure->figure->height / 1.8f : 1.0f;
    gameObject().SetTag(spec.tag);
    for (const RagdollBone& b : spec.bones) {
        int index = FigureBones::Find(b.bone);
        Transform* t = BoneAt(index);
        if (!t) {
            Log::ErrorF("Ragdoll on '{}': no bone '{}' below it; that body is left out", name(), b.bone);
            continue;
        }
        GameObject& go = t->gameObject();
        go.SetLayer(spec.layer);
        go.SetTag(spec.tag);
        Collider* collider = nullptr;
        if (b.shape == RagdollShape::Box) {
            auto* box = go.AddComponent<BoxCollider>();
            box->size = b.size * s;
            box->center = b.center * s;
            collider = box;
        } else {
            auto* cap = go.AddComponent<CapsuleCollider>();
            cap->radius = b.radius * s;
            // A bone with no child bone gets a short capsule pointing down its local Y axis.
            Vector3 along(0, -1, 0);
            float length = 0.2f * s;
            if (Transform* child = ChildBone(*t, index)) {
                along = child->localPosition();
                length = glm::length(along);
            }
            // Picks the axis the bone mostly runs along, 0 to 2 for x, y, z. An offset of (0.3,
            // -0.1, 0) gives 0; on a tie with x or z, y stays.
            int axis = 1;
            if (std::fabs(along.x) > std::fabs(along[axis])) axis = 0;
            if (std::fabs(along.z) > std::fabs(along[axis])) axis = 2;
            cap->direction = axis;
            if (b.height > 0) {
                cap->height = b.height * s;
                cap->center = b.center * s;
            } else {
                // A bone 0.4 long with radius 0.05 gets a height of 0.5, one radius extra at each
                // end, centred halfway to its child.
                cap->height = length + 2 * cap->radius;
                cap->center = along * 0.5f + b.center * s;
            }
            collider = cap;
        }
        collider->isTrigger = spec.triggersWhileAnimated;
        auto* rb = go.AddComponent<Rigidbody>();
        rb->mass = b.mass;
        // Bodies start out following the bones; Free makes them dynamic.
        rb->isKinematic = true;
        rb->drag = spec.drag;
        rb->angularDrag = spec.angularDrag;
        // Only bodies made so far can be found, so the spec must list a parent bone before its
        // children; otherwise the child is joined further up or not at all.
        if (Rigidbody* parent = ParentBody(*t, transform())) {
            auto* joint = go.AddComponent<CharacterJoint>();
            joint->connectedBody = parent;
            joint->axis = b.axis;
            joint->swingAxis = b.swingAxis;
            joint->lowTwistLimit = b.lowTwist;
            joint->highTwistLimit = b.highTwist;
            joint->swing1Limit = b.swing1;
            joint->swing2Limit = b.swing2;
        }
        _tracks.push_back({rb});
    }
    MarkParts();
    int head = FigureBones::Find(spec.headBone);
    if (Transform* h = BoneAt(head)) {
        // The head volume gets its own object, which lets it stay a trigger when the head's
        // collider turns solid.
        GameObject* volume = world().CreateGameObject(kHeadVolume, h);
        volume->transform().SetLocalPosition(spec.headVolumeCenter * s);
        volume->SetLayer(spec.layer);
        volume->SetTag(spec.tag);
        auto* sphere = volume->AddComponent<SphereCollider>();
        sphere->radius = spec.headVolumeRadius * s;
        sphere->isTrigger = true;
    }
}

// The bones' bodies and what the figure carries (a held weapon, a hat) are one assembly, this
// ragdoll's own (a copy gets its own), so the physics world leaves out the trigger pairs among them.
void Ragdoll::MarkParts() {
    for (Rigidbody* rb : Bodies())
        rb->assembly = GetInstanceID();
}

std::vector<Rigidbody*> Ragdoll::Bodies() const { return GetComponentsInChildren<Rigidbody>(true); }

std::vector<Collider*> Ragdoll::Colliders() const {
    std::vector<Collider*> out;
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        if (c->gameObject().name() != kHeadVolume) out.push_back(c);
    return out;
}

SphereCollider* Ragdoll::HeadVolume() const {
    for (auto* c : GetComponentsInChildren<SphereCollider>(true))
        if (c->gameObject().name() == kHeadVolume) return c;
    return nullptr;
}

// The assigned animator takes precedence over an AnimationDriver on this object. Both may be
// missing, so callers check for null.
Component* Ragdoll::Driver() const {
    if (Component* c = animator.get()) return c;
    return GetComponent<AnimationDriver>();
}

void Ragdoll::LateUpdate() {
    // Once free, the bodies are moved by physics and the last measured motion is no longer needed.
    if (_free) return;
    float dt = Time::deltaTime();
    Vector3 root = transform().position();
    if (_rootSeen && dt > 0) _rootVelocity = (root - _rootPosition) / dt;
    _rootPosition = root;
    _rootSeen = true;
    for (Track& t : _tracks) {
        Rigidbody* rb = t.body.get();
        if (!rb) continue;
        Vector3 p = rb->transform().position();
        Quaternion q = rb->transform().rotation();
        // The first sighting has no earlier pose to compare with. On a frame with zero dt the
        // previous velocities are kept, so a figure freed while time stands still retains its
        // motion.
        if (t.seen && dt > 0) {
            t.velocity = (p - t.position) / dt;
            Quaternion d = q * glm::inverse(t.rotation);
            // A quaternion and its negative are the same rotation. Flipping picks the short way
            // round: w = -0.5 would read as 240 degrees, 0.5 as 120.
            if (d.w < 0) d = -d;
            // Rounding can push w slightly past 1, where acos returns NaN.
            float angle = 2 * std::acos(std::clamp(d.w, -1.0f, 1.0f));
            Vector3 axis(d.x, d.y, d.z);
            float len = glm::length(axis);
            // With almost no turn the axis has no usable direction, so the spin is zero. Otherwise
            // a turn of 0.1 rad in 0.02 s gives 5 rad/s.
            t.angularVelocity = len > 1e-6f ? axis / len * (angle / dt) : Vector3(0);
        }
        t.position = p;
        t.rotation = q;
        t.seen = true;
    }
}

void Ragdoll::ConvertToRagdoll() { Free(true, {}, {}); }
void Ragdoll::ConvertToRagdoll(const Vector3& v, const Vector3& w) { Free(false, v, w); }

void Ragdoll::Free(bool measured, const Vector3& v, const Vector3& w) {
    if (!_built) Build();
    // The driver goes off first, so the animation does not keep posing bones that physics is about
    // to move.
    if (Component* d = Driver()) d->SetEnabled(false);
    // One walk over the parts: only the head volume (told by its name) stays a trigger, every body
    // goes dynamic with its motion.
    gameObject().VisitTree(true, [&](const GameObject& go) {
        const bool head = go.name() == kHeadVolume;
        for (auto& c : go.components()) {
            if (c->IsDestroying()) continue;
            if (auto* col = c->As<Collider>()) {
                if (!head) col->isTrigger = false;
            } else if (auto* rb = c->As<Rigidbody>()) {
                rb->isKinematic = false;
                Vector3 lin = v, ang = w;
                if (measured)
                    for (const Track& t : _tracks)
                        if (t.body.get() == rb) lin = t.velocity, ang = t.angularVelocity;
                // Set after isKinematic is cleared, since these velocities are meant for a body
                // the simulation moves.
                rb->SetVelocity(lin);
                rb->SetAngularVelocity(ang);
            }
        }
        return true;
    });
    _free = true;
}

void Ragdoll::SetAnimated() {
    // Without a spec the colliders become triggers. The head volume is left out below because it
    // is a trigger in both states.
    const bool triggers = !ragdoll || ragdoll->triggersWhileAnimated;
    SphereCollider* head = HeadVolume();
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        if (c != head) c->isTrigger = triggers;
    for (Rigidbody* rb : Bodies())
        rb->isKinematic = true;
    if (Component* d = Driver()) d->SetEnabled(true);
    _free = false;
    // Forgetting the old poses makes the next LateUpdate only record. Otherwise the jump from the
    // fallen pose to the animated one would be measured as a huge velocity.
    _rootSeen = false;
    for (Track& t : _tracks)
        t.seen = false;
}

void Ragdoll::Sleep() {
    for (Rigidbody* rb : Bodies())
        rb->Sleep();
}

} // namespace Engine
