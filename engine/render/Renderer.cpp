/*
 * Keeps each material slot paired with a flag that tells a shared asset from this renderer's own
 * copy. The setters store assets and clear the flag; MaterialAt clones on first access and sets
 * it, and the other non-const getters go through it. Property blocks live apart, one for the whole
 * renderer and an optional one per slot. Enabling and disabling enters and leaves the render
 * system's list.
 */
#include "engine/render/Renderer.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

// The copy holds the same material pointers but owns none, so its first material() call clones
// them instead of changing what the source draws with. Registration is not copied; OnEnable does
// that.
Renderer::Renderer(const Renderer& o)
    : Component(o), forceHidden(o.forceHidden), _materials(o._materials), _owned(o._materials.size(), false),
      _block(o._block), _slotBlocks(o._slotBlocks) {}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> m) {
    _materials = std::move(m);
    _owned.assign(_materials.size(), false);
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (_materials.empty()) {
        _materials.push_back(std::move(m));
        _owned.push_back(false);
    } else {
        _materials[0] = std::move(m);
        _owned[0] = false;
    }
}

MaterialPtr Renderer::MaterialAt(int index) {
    if (index < 0 || index >= materialCount()) return nullptr;
    // Keeps the flags as long as the slots, so indexing below stays in range.
    _owned.resize(_materials.size(), false);
    if (!_owned[index] && _materials[index]) {
        _materials[index] = _materials[index]->Instantiate();
        _owned[index] = true;
    }
    return _materials[index];
}

const std::vector<MaterialPtr>& Renderer::materials() {
    for (int i = 0; i < materialCount(); ++i)
        MaterialAt(i);
    return _materials;
}

MaterialPtr Renderer::material() { return MaterialAt(0); }

void Renderer::SetPropertyBlock(const PropertyBlock& block) { _block = block; }

void Renderer::SetPropertyBlock(const PropertyBlock& block, int materialIndex) {
    if (materialIndex < 0) return;
    // Setting slot 2 on an empty list grows it to three, with 0 and 1 left unset.
    if (_slotBlocks.size() <= size_t(materialIndex)) _slotBlocks.resize(materialIndex + 1);
    // An empty block is stored as no block, so HasPropertyBlock and SlotBlock need only test
    // presence.
    if (block.isEmpty())
        _slotBlocks[materialIndex].reset();
    else
        _slotBlocks[materialIndex] = block;
}

void Renderer::GetPropertyBlock(PropertyBlock& out) const { out = _block; }

void Renderer::GetPropertyBlock(PropertyBlock& out, int materialIndex) const {
    const PropertyBlock* b = SlotBlock(materialIndex);
    out = b ? *b : PropertyBlock{};
}

bool Renderer::HasPropertyBlock() const {
    if (!_block.isEmpty()) return true;
    for (auto& b : _slotBlocks)
        if (b) return true;
    return false;
}

const PropertyBlock* Renderer::SlotBlock(int i) const {
    if (i < 0 || size_t(i) >= _slotBlocks.size() || !_slotBlocks[i]) return nullptr;
    return &*_slotBlocks[i];
}

void Renderer::OnEnable() {
    world().GetSubsystem<RenderSystem>().Register(*this);
    _registered = true;
}

void Renderer::OnDisable() {
    // The subsystem is looked up without assuming it exists; with none there is no list to leave.
    if (_registered)
        if (auto* rs = world().FindSubsystem<RenderSystem>()) rs->Unregister(*this);
    _registered = false;
}

} // namespace Engine
