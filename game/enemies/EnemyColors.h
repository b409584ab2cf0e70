#pragma once
// A character's colours in life and death: a random skin tone on the skinned body, and at death
// the listed body materials greyed out with their textures cleared and, after a cut, the cut
// surface (the material slot the slicer appends last) in one of the section colours.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/weapon/SlicedObjects.h"

namespace Vantor {

class DeadableRenderer : public Engine::Component {
    DR_COMPONENT(DeadableRenderer)
public:
    // Authored: the renderer (this object's when empty) and its material slots that die grey.
    Engine::Ref<Engine::Renderer> rend;
    std::vector<int32_t> deadableIndices;

    void Awake() override;
    void SetDead(const Engine::Color& deadBodyColor, const Engine::Color& deadSectionColor, bool isSliced);
};

class SkinRenderer : public Engine::Component {
    DR_COMPONENT(SkinRenderer)
public:
    Engine::Ref<Engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    int32_t skinMatIndex = 1;

    void Awake() override;
    void SetColor(const Engine::Color& color);
};

class EnemyColors : public Engine::Component {
    DR_COMPONENT(EnemyColors)
public:
    Engine::Color deadBodyColor{0.5f, 0.5f, 0.5f, 1};
    std::vector<Engine::Color> deadSectionColors;
    bool randomSkin = false;
    std::vector<Engine::Color> skinColors;

    void Awake() override;
    void SetDeadVisuals(bool sliced);

    const Engine::Color& DeadSectionColor() const { return _deadSectionColor; }

private:
    Engine::Color _deadSectionColor{0.8f, 0.1f, 0.15f, 1};
    std::vector<Engine::Ref<DeadableRenderer>> _renderers;
    Engine::Ref<SkinRenderer> _skinRenderer;
    std::vector<Engine::Ref<SliceableObjectVisual>> _sliceableRenderers;
    bool _chosen = false;
};

} // namespace Vantor
