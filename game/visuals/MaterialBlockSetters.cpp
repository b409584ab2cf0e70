#include "game/visuals/MaterialBlockSetters.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace Vantor {

using namespace Engine;

void ToonMaterialBlockSetter::Start() {
    _meshRenderer = GetComponent<Renderer>();
    PropBlock.Clear();
    if (!_meshRenderer) {
        Log::Warning("ToonMaterialBlockSetter: no renderer on gameobject " + name());
        return;
    }
    SetPropertyBlock();
}

void ToonMaterialBlockSetter::SetPropertyBlock() {
    if (!_meshRenderer) _meshRenderer = GetComponent<Renderer>();
    if (!_meshRenderer) return;
    _meshRenderer->GetPropertyBlock(PropBlock, materialIndex);
    InitializePropertyBlock();
    _meshRenderer->SetPropertyBlock(PropBlock, materialIndex);
}

void ToonMaterialBlockSetter::GetPropertiesFromShader() {
    if (auto* r = GetComponent<Renderer>()) InitializeVariables(*r);
}

void ToonMaterialBlockSetter::InitializePropertyBlock() {
    PropBlock.SetColor("_Color", color);
    PropBlock.SetColor("_HColor", highlightColor);
    PropBlock.SetColor("_SColor", shadowColor);
    if (mainTexture) PropBlock.SetTexture("_MainTex", mainTexture);
}

Material* ToonMaterialBlockSetter::SlotMaterial(Renderer& r) const {
    const auto& shared = r.sharedMaterials();
    return materialIndex >= 0 && materialIndex < int(shared.size()) ? shared[materialIndex].get() : nullptr;
}

void ToonMaterialBlockSetter::InitializeVariables(Renderer& meshRenderer) {
    Material* m = SlotMaterial(meshRenderer);
    if (!m) return;
    color = m->GetColor("_Color", color);
    highlightColor = m->GetColor("_HColor", highlightColor);
    shadowColor = m->GetColor("_SColor", shadowColor);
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
