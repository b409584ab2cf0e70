/*
 * Pushes one set of authored physics values onto the bodies, colliders and character joints found
 * below the object, or destroys them. Run maps a command name to one of the methods, and UpdateAll
 * chains the three update passes. Nothing is remembered between calls: each searches the children
 * afresh, so changed fields reach the parts only when an update runs again.
 */
#include "engine/character/RagdollSetter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

void RagdollSetter::UpdateRigidBodies(bool log) {
    for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true)) {
        rb->drag = drag;
        rb->angularDrag = angularDrag;
        rb->isKinematic = isKinematic;
    }
    if (log) Log::Info("Rigidbody Updated!");
}

void RagdollSetter::UpdateColliders(bool log) {
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        c->isTrigger = isTrigger;
    if (log) Log::Info("Colliders Updated!");
}

void RagdollSetter::UpdateJoints() {
    for (CharacterJoint* j : GetComponentsInChildren<CharacterJoint>(true)) {
        j->enableProjection = enableProjection;
        j->enablePreprocessing = enablePreprocessing;
    }
    Log::Info("Joints Updated!");
}

void RagdollSetter::UpdateAll() {
    UpdateRigidBodies(true);
    UpdateColliders(true);
    UpdateJoints();
}

// Scales the present masses rather than setting them, so calls add up: factor 2 run twice turns a
// mass of 3 into 12. Factor 1 changes nothing.
void RagdollSetter::ChangeMasses(float factor) {
    for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true))
        rb->mass *= factor;
    Log::Info(fmt::format("Rigidbody Mass Updated By factor {}", factor));
}

void RagdollSetter::DeleteAll() {
    // Joints first: they hold on to the bodies.
    for (CharacterJoint* j : GetComponentsInChildren<CharacterJoint>(true))
        world().DestroyImmediate(j);
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        world().DestroyImmediate(c);
    for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true))
        world().DestroyImmediate(rb);
}

// Names must match exactly, case included. Only ChangeMasses reads `factor`; an unknown name
// returns false before any part is touched.
bool RagdollSetter::Run(const std::string& command, float factor) {
    if (command == "UpdateAll")
        UpdateAll();
    else if (command == "UpdateRigidBodies")
        UpdateRigidBodies(true);
    else if (command == "UpdateColliders")
        UpdateColliders(true);
    else if (command == "UpdateJoints")
        UpdateJoints();
    else if (command == "ChangeMasses")
        ChangeMasses(factor);
    else if (command == "DeleteAll")
        DeleteAll();
    else
        return false;
    return true;
}

} // namespace Engine
