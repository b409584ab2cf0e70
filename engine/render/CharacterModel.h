#pragma once
// A jointed humanoid (see CharacterBuilder.h) built under its object on Awake from authored
// proportions and colours, so a scene or prefab can hold a figure without code. The figure is the
// child named `partsName`; one already there when it wakes (a saved copy) is replaced.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class CharacterModel : public Component {
    DR_COMPONENT(CharacterModel)
public:
    std::string partsName = "Character"; // name of the built root under this object
    float height = 1.8f;                 // metres, kept within 0.1..50
    int detail = 13;                     // segments around each limb, kept within 4..48
    Color bodyColor = Color::White();
    Color skinColor{1.0f, 0.82f, 0.68f, 1};

    // The built root (null before Awake).
    GameObject* parts() const { return _parts.get(); }

    // Builds once: a clone of a built object already carries the cloned figure.
    void Awake() override;

private:
    Ref<GameObject> _parts;
    bool _built = false;
};

} // namespace Engine
