#pragma once
// Colliders give their object a shape in the physics world. A collider belongs to the nearest
// Rigidbody on its object or above it and moves with that body; without one it is static and
// follows its transform (scale included) when the transform changes. Triggers never push: they
// report OnTriggerEnter/OnTriggerExit to the components of both objects (and of their bodies'
// objects). A disabled collider, or one on an inactive object, is not in the world.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"
#include "engine/math/Math.h"

namespace Engine {

class Rigidbody;
class PhysicsWorld;
struct ColliderRecord;

// The shape a collider asks for, before its object's scale is applied.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vector3 size{1};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1; // capsule axis: 0 X, 1 Y, 2 Z
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool convex = false;
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    // Authored.
    bool isTrigger = false;
    Vector3 center{0};

    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape as the physics world last placed it.
    Bounds bounds() const;

    virtual ColliderShape shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsImpl;
    ColliderRecord* _record = nullptr;
    PhysicsWorld* _physics = nullptr;
};

class BoxCollider final : public Collider {
    DR_COMPONENT(BoxCollider)
public:
    Vector3 size{1};
    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Box;
        s.size = size;
        return s;
    }
};

class SphereCollider final : public Collider {
    DR_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Sphere;
        s.radius = radius;
        return s;
    }
};

class CapsuleCollider final : public Collider {
    DR_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f; // end to end, caps included
    int direction = 1;   // 0 X, 1 Y, 2 Z
    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Capsule;
        s.radius = radius;
        s.height = height;
        s.direction = direction;
        return s;
    }
};

// A triangle mesh, or its convex hull when `convex` is set. A non-convex mesh cannot move under
// dynamics: on a non-kinematic body its hull is used (with a warning). Without a mesh of its own
// it takes the mesh of the MeshRenderer on its object, as it is whenever physics looks (a collider
// loaded from a file has no mesh: the renderer's is built in code after load).
class MeshCollider final : public Collider {
    DR_COMPONENT(MeshCollider)
public:
    MeshPtr sharedMesh;
    bool convex = false;
    // sharedMesh, else the object's renderer mesh (null when neither).
    const Mesh* mesh() const;
    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Mesh;
        s.mesh = mesh();
        s.meshVersion = s.mesh ? s.mesh->version : 0;
        s.convex = convex;
        return s;
    }
};

} // namespace Engine
