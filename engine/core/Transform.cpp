/*
 * Stores each pose relative to the parent and derives world values on demand. Setters write the
 * local fields, then Invalidate raises the counters and marks the subtree dirty; the next world
 * read goes through UpdateWorld, which refreshes the ancestors first. World-space setters convert
 * into the parent's space and store a local pose. Links are raw pointers kept on both sides, so
 * SetParent updates the child's parent and both child lists together.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace Engine {

// Hierarchy links are not copied: the cloner rebuilds them for the clone tree.
Transform::Transform(const Transform& o)
    : Component(o), _localPosition(o._localPosition), _localRotation(o._localRotation),
      _localScale(o._localScale) {}

// The counters rise even if the transform is already dirty, so a second write before any read
// still shows as a change.
void Transform::Invalidate() {
    ++_version;
    ++s_changes;
    MarkDirty();
}

// A dirty transform's subtree is dirty already: a world pose is only ever made clean after its
// parent's, so a bone written again before anyone looked stops here instead of walking its limb.
void Transform::MarkDirty() {
    if (_dirty) return;
    _dirty = true;
    for (auto* c : _children)
        c->MarkDirty();
}

// Own count plus each ancestor's: 3 here, 5 on the parent and 1 on the root give 9, and a change
// to any of them raises the sum.
uint64_t Transform::version() const {
    uint64_t v = _version;
    for (const Transform* p = _parent; p; p = p->_parent)
        v += p->_version;
    return v;
}

void Transform::UpdateWorld() const {
    if (!_dirty) return;
    Matrix4 local = Math::TRS(_localPosition, _localRotation, _localScale);
    if (_parent) {
        // Asking the parent for its matrix cleans the whole chain above first, which upholds the
        // rule MarkDirty's early return depends on.
        _world = _parent->localToWorldMatrix() * local;
        // Rotation is composed apart from the matrix, whose axes also carry scale; normalizing
        // keeps rounding from building up down the chain.
        _worldRotation = glm::normalize(_parent->rotation() * _localRotation);
    } else {
        _world = local;
        _worldRotation = _localRotation;
    }
    _dirty = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    Invalidate();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // A rotation that is already unit length is kept bit for bit, so saving and loading a scene
    // gives back exactly what was saved.
    float len2 = glm::dot(q, q);
    _localRotation = std::fabs(len2 - 1.0f) < 1e-6f ? q : glm::normalize(q);
    Invalidate();
}
void Transform::SetLocalScale(const Vector3& s) {
    _localScale = s;
    Invalidate();
}
void Transform::SetLocalPose(const Vector3& p, const Quaternion& q, const Vector3& s) {
    _localPosition = p;
    float len2 = glm::dot(q, q);
    _localRotation = std::fabs(len2 - 1.0f) < 1e-6f ? q : glm::normalize(q);
    _localScale = s;
    Invalidate();
}

const Matrix4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return _world;
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }
Quaternion Transform::rotation() const {
    UpdateWorld();
    return _worldRotation;
}

// A plain per-axis product that ignores rotation. Under a parent scaled (2,1,1), a unit-scale
// child turned 90 degrees about z still reports (2,1,1), though its own y axis is the stretched
// one.
Vector3 Transform::lossyScale() const {
    Vector3 s = _localScale;
    for (auto* p = _parent; p; p = p->_parent)
        s *= p->_localScale;
    return s;
}

void Transform::SetPosition(const Vector3& p) {
    if (_parent) {
        // Under an unrotated parent at (10,0,0) with scale 2, world (14,0,0) is stored as local
        // (2,0,0).
        _localPosition = Vector3(_parent->worldToLocalMatrix() * glm::vec4(p, 1.0f));
    } else {
        _localPosition = p;
    }
    Invalidate();
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left to solve for
    // local.
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->rotation()) * q : q);
    Invalidate();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
// Undoes rotation only, so the length of d is kept whatever the scale.
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const {
    // With w = 0 the translation drops out, while rotation and scale still apply.
    return Vector3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}

// A local delta is turned by the rotation but not scaled, so its length is in world units either
// way.
void Transform::Translate(const Vector3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& e, bool worldSpace) {
    Quaternion q = Math::Euler(e);
    // Multiplying on the left turns about the world's axes, on the right about the transform's
    // own.
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(_localRotation * q);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Math::AngleAxis(degrees, axis);
    Vector3 p = position();
    // The offset from the pivot is rotated: 180 degrees about y around (1,0,0) takes (3,0,0) to
    // (-1,0,0). The same turn is then applied to the orientation.
    SetPosition(point + q * (p - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 d = target - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation stays
    // as it is.
    if (Math::SqrMagnitude(d) < 1e-12f) return;
    SetRotation(Math::LookRotation(d, up));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return t;
}

void Transform::RemoveChild(Transform* child) { std::erase(_children, child); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    // The walks up the parent chain, such as version and root, end only at a null parent and would
    // loop forever on a cycle.
    DR_ASSERT(newParent != this && !(newParent && newParent->IsChildOf(*this)),
              "SetParent would make a cycle: pick a parent outside this transform's subtree");
    Vector3 wp;
    Quaternion wr;
    Vector3 ws;
    // The world pose must be read while the old parent is still linked, since it is derived
    // through that chain.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    GameObject& go = gameObject();
    bool wasRoot = _parent == nullptr;
    // The version under the new parent goes on from the old one, never back to a number seen.
    const uint64_t before = version();
    if (_parent) _parent->RemoveChild(this);
    _parent = newParent;
    if (_parent) _parent->_children.push_back(this);
    ++s_parentChanges;
    // With `before` at 12 and a new parent at 20 this stores -8 modulo 2^64; the sum is 12 again,
    // and Invalidate below makes it 13.
    _version = before - (_parent ? _parent->version() : 0); // wraps; the sum comes out at `before`
    go.OnParentChanged(wasRoot);
    if (worldPositionStays) {
        Vector3 parentScale = _parent ? _parent->lossyScale() : Vector3(1);
        // World scale 6 under parent scale -2 gives 6 / 2 * -1 = -3, and -3 * -2 is 6 again. The
        // floor avoids dividing by zero; a parent axis of 0 yields local 0.
        _localScale = ws / glm::max(glm::abs(parentScale), Vector3(1e-6f)) * glm::sign(parentScale);
        _localRotation = glm::normalize(_parent ? glm::inverse(_parent->rotation()) * wr : wr);
        _localPosition = _parent ? Vector3(_parent->worldToLocalMatrix() * glm::vec4(wp, 1.0f)) : wp;
    }
    // Needed even when the local pose is kept, because the same values under another parent mean
    // another world pose.
    Invalidate();
}

Transform* Transform::GetChild(int index) const {
    DR_ASSERT(index >= 0 && index < childCount(), "GetChild index out of range: check childCount first");
    return _children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    // Roots have no parent list, so the scene holds their order; without a scene the index is 0.
    if (!_parent) return gameObject().scene() ? gameObject().scene()->RootIndex(&gameObject()) : 0;
    auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) {
        if (gameObject().scene()) gameObject().scene()->SetRootIndex(&gameObject(), index);
        return;
    }
    auto& s = _parent->_children;
    // Removed before clamping, so index is the final place: in [A, B, C], moving A to 1 gives [B,
    // A, C], and 5 becomes 2, giving [B, C, A].
    std::erase(s, this);
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// Among a parent's children the clamp cuts this huge index to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

// Each step takes the first child with a matching name and never goes back to try a namesake. An
// empty path returns this transform, a missing part null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto* c : cur->_children)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

void Transform::DetachChildren() {
    // SetParent removes each child from _children, so the loop has to run over a copy.
    auto copy = _children;
    for (auto* c : copy)
        c->SetParent(nullptr, true);
}

} // namespace Engine
