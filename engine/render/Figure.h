#pragma once
// A humanoid figure built under its object on Awake from a figure file (see FigureBuilder.h), so a
// prefab holds a figure as data. The bones become children of this object; one set already there
// when it wakes (a copy of a built figure, such as a cut piece) is kept, not doubled.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/FigureBuilder.h"

namespace Engine {

class Figure final : public Component {
    DR_COMPONENT(Figure)
public:
    // Authored: the figure file ("figures/runner.json"); the built-in proportions when empty.
    std::shared_ptr<FigureSpec> figure;

    // Builds at once if Awake has not yet (so a ragdoll on the same object can rely on the bones).
    void Build();
    bool built() const { return _built; }
    SkinnedMeshRenderer* body() const;
    // The bone of the shared skeleton (FigureBones order) below this object, or null.
    Transform* Bone(int bone) const;

    void Awake() override { Build(); }

private:
    bool _built = false;
};

} // namespace Engine
