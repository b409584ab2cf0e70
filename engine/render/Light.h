#pragma once
// A directional light: it shines along its object's forward axis. The render system lights the
// scene with the first enabled one (the sun); without any, light falls straight down.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class Light : public Component {
    DR_COMPONENT(Light)
public:
    Color color = Color::White();
    float intensity = 1;

    Vector3 direction() const;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _registered = false;
};

} // namespace Engine
