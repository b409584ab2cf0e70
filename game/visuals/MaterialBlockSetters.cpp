/*
 * Puts toon colours into one material slot's property block by reading the block, merging the
 * fields and writing it back. The opposite direction fills the fields from the slot's shared
 * material. Both directions go through virtual Initialize methods, which the outline class extends
 * by calling the base version first and then handling its own two values.
 */
#include "game/visuals/MaterialBlockSetters.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace Vantor {

using namespace Engine;

void ToonMaterialBlockSetter::Start() {
    PropBlock.Clear();
    if (!GetComponent<Renderer>()) {
        Log::Warning("ToonMaterialBlockSetter: no renderer on gameobject " + name());
        return;
    }
    SetPropertyBlock();
}

void ToonMaterialBlockSetter::SetPropertyBlock() {
    // The renderer of this object at each use, never one cached by the object this was copied from.
    auto* renderer = GetComponent<Renderer>();
    if (!renderer) return;
    // Reading the current block first keeps values that were stored there under other names.
    renderer->GetPropertyBlock(PropBlock, materialIndex);
    InitializePropertyBlock();
    renderer->SetPropertyBlock(PropBlock, materialIndex);
}

void ToonMaterialBlockSetter::GetPropertiesFromShader() {
    if (auto* r = GetComponent<Renderer>()) InitializeVariables(*r);
}

void ToonMaterialBlockSetter::InitializePropertyBlock() {
    PropBlock.SetColor("_Color", color);
    PropBlock.SetColor("_HColor", highlightColor);
    PropBlock.SetColor("_SColor", shadowColor);
    // Without a texture nothing is written, so one already in the block stays in force.
    if (mainTexture) PropBlock.SetTexture("_MainTex", mainTexture);
}

Material* ToonMaterialBlockSetter::SlotMaterial(Renderer& r) const {
    const auto& shared = r.sharedMaterials();
    // A renderer with two materials accepts the indices 0 and 1; others, negative ones included,
    // give null.
    return materialIndex >= 0 && materialIndex < int(shared.size()) ? shared[materialIndex].get() : nullptr;
}

void ToonMaterialBlockSetter::InitializeVariables(Renderer& meshRenderer) {
    Material* m = SlotMaterial(meshRenderer);
    if (!m) return;
    color = m->GetColor("_Color", color);
    highlightColor = m->GetColor("_HColor", highlightColor);
    shadowColor = m->GetColor("_SColor", shadowColor);
    // Unlike the colours, the texture is taken without passing the current field along, so it is
    // replaced outright.
    mainTexture = m->GetTexture("_MainTex");
}

void ToonOutlineMaterialBlockSetter::InitializePropertyBlock() {
    ToonMaterialBlockSetter::InitializePropertyBlock();
    PropBlock.SetColor("_OutlineColor", outlineColor);
    PropBlock.SetFloat("_Outline", outlineWidth);
}

void ToonOutlineMaterialBlockSetter::InitializeVariables(Renderer& meshRenderer) {
    ToonMaterialBlockSetter::InitializeVariables(meshRenderer);
    Material* m = SlotMaterial(meshRenderer);
    if (!m) return;
    outlineColor = m->GetColor("_OutlineColor", outlineColor);
    outlineWidth = m->GetFloat("_Outline", outlineWidth);
}

} // namespace Vantor
