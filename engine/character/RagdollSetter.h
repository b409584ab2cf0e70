#pragma once
// An authoring tool on a character: sets the physics of every ragdoll part below it in one go
// (drag, kinematic flag, trigger flag, joint settings, masses) or removes the ragdoll. Run from
// discrail-author ("ragdoll-setter" on a scene or prefab file) or called from code.
#include <string>

#include "engine/core/Component.h"

namespace Engine {

class RagdollSetter final : public Component {
    DR_COMPONENT(RagdollSetter)
public:
    // Authored.
    bool isTrigger = false;
    bool isKinematic = false;
    bool enableProjection = false;
    bool enablePreprocessing = false;
    float drag = 0.3f;
    float angularDrag = 0.3f;

    void UpdateAll();
    void UpdateRigidBodies(bool log);
    void UpdateColliders(bool log);
    void UpdateJoints();
    void ChangeMasses(float factor);
    void DeleteAll();

    // Runs a command by its name ("UpdateAll", "ChangeMasses" with `factor`...); false for a name
    // it does not know.
    bool Run(const std::string& command, float factor = 1);
};

} // namespace Engine
