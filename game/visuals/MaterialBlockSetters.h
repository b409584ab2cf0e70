#pragma once
// Toon colours for one renderer without a material of its own: the values go into the renderer's
// property block of one material slot, so the shared material (and every other renderer using it)
// stays as it is and no material is copied.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace Engine {
class Renderer;
}

namespace Vantor {

class ToonMaterialBlockSetter : public Engine::Component {
    DR_COMPONENT(ToonMaterialBlockSetter)
public:
    int32_t materialIndex = 0;
    Engine::Color color = Engine::Color::White();
    Engine::Color highlightColor = Engine::Color::White();
    Engine::Color shadowColor{0.5f, 0.5f, 0.5f, 1};
    Engine::TexturePtr mainTexture; // set only when present

    Engine::PropertyBlock PropBlock;

    void Start() override;

    // Merges the fields into the slot's block in force and hands it back to the renderer.
    virtual void SetPropertyBlock();
    // Authoring: takes the fields from the shared material the slot draws with.
    virtual void GetPropertiesFromShader();

    template <class T>
    static void BaseFields(Engine::ComponentFields<T>& f);

protected:
    virtual void InitializePropertyBlock();
    virtual void InitializeVariables(Engine::Renderer& meshRenderer);
    // The shared material of `materialIndex` on `r`, or null.
    Engine::Material* SlotMaterial(Engine::Renderer& r) const;
};

class ToonOutlineMaterialBlockSetter : public ToonMaterialBlockSetter {
    DR_COMPONENT(ToonOutlineMaterialBlockSetter)
public:
    Engine::Color outlineColor = Engine::Color::Black();
    float outlineWidth = 0;

protected:
    void InitializePropertyBlock() override;
    void InitializeVariables(Engine::Renderer& meshRenderer) override;
};

} // namespace Vantor
