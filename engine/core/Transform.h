#pragma once
// Position, rotation and scale of a GameObject relative to its parent, with ordered children.
// World matrices are cached and recomputed lazily; every change bumps a version counter that the
// transform's descendants read through their parents, which is how physics notices movement.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class Transform final : public Component {
    DR_COMPONENT(Transform)
public:
    Transform() = default;
    Transform(const Transform& o);

    // Local space.
    const Vector3& localPosition() const { return _localPosition; }
    const Quaternion& localRotation() const { return _localRotation; }
    const Vector3& localScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    // All three at once with one invalidation of the subtree (animation writes every bone a frame).
    void SetLocalPose(const Vector3& p, const Quaternion& q, const Vector3& s);
    Vector3 localEulerAngles() const { return Math::EulerAngles(_localRotation); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Math::Euler(e)); }

    // World space.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return Math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Math::Euler(e)); }

    Vector3 forward() const { return rotation() * Math::Forward; }
    Vector3 right() const { return rotation() * Math::Right; }
    Vector3 up() const { return rotation() * Math::Up; }
    void SetForward(const Vector3& f) { SetRotation(Math::LookRotation(f)); }
    void SetUp(const Vector3& u) { SetRotation(Math::FromToRotation(Math::Up, u)); }

    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& target, const Vector3& up = Math::Up);
    void LookAt(const Transform& target, const Vector3& up = Math::Up) { LookAt(target.position(), up); }

    // Hierarchy.
    Transform* parent() const { return _parent; }
    Transform* root();
    // worldPositionStays keeps the world pose, as when dragging in an editor.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return _children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const;
    // Direct child by name, or a path "a/b/c".
    Transform* Find(std::string_view path) const;
    void DetachChildren();

    // Bumped by every change to this transform's world pose (its own or an ancestor's); read from
    // the chain of parents, so moving a transform costs nothing per descendant.
    uint64_t version() const;
    // Bumped by every pose change of any transform (main thread), so a system that mirrors poses
    // can tell in one comparison that nothing moved since it last looked.
    static uint64_t changeCount() { return s_changes; }
    // Bumped whenever any transform changes parent, so a system that keeps what each object hangs
    // under (physics: the body a collider rides on) looks again only then.
    static uint64_t parentChangeCount() { return s_parentChanges; }

private:
    friend class GameObject;
    friend class Scene;
    friend class World;
    void Invalidate();
    void MarkDirty();
    void UpdateWorld() const;
    void RemoveChild(Transform* child);

    Vector3 _localPosition{0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    mutable Matrix4 _world{1};
    mutable Quaternion _worldRotation{1, 0, 0, 0};
    mutable bool _dirty = true;
    uint64_t _version = 1; // changes of this transform itself; version() adds its ancestors'
    static inline uint64_t s_changes = 0;
    static inline uint64_t s_parentChanges = 0;
};

} // namespace Engine

// GameObject's tree walk needs the complete Transform.
namespace Engine {
template <typename F>
bool GameObject::VisitTree(bool includeInactive, F&& visit) const {
    if (!includeInactive && !_activeInHierarchy) return true;
    if (IsDestroying()) return true;
    if (!visit(*this)) return false;
    for (auto* child : _transform->children())
        if (!child->gameObject().VisitTree(includeInactive, visit)) return false;
    return true;
}
} // namespace Engine
