#pragma once
// What a solid contact tells each side: the other collider and its body, and the touching points.
// Normals point from the other collider towards the receiver; only penetrating points are listed.
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

struct ContactPoint {
    Vector3 point{0};
    Vector3 normal{0};
    float separation = 0; // negative: penetration depth
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;   // the other collider
    Rigidbody* rigidbody = nullptr; // the other collider's body, if any
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity{0}; // the other's velocity minus the receiver's, at the first contact
    Vector3 impulse{0};

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

} // namespace Engine
