#pragma once
// Base of everything drawn in the world. It owns the material slots and the property blocks and
// registers with the render system while enabled and active. `sharedMaterials` are the assets
// (changing one changes every renderer that shares it); `material()` / `materials()` give this
// renderer its own copies on first use, as tweens of one enemy's colour need. A property block
// set for the whole renderer applies to every slot, one set for a slot applies over it, and
// neither touches any material.
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/RenderQueue.h"

namespace Engine {

class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& o);

    const std::vector<MaterialPtr>& sharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<MaterialPtr> m);
    MaterialPtr sharedMaterial() const { return _materials.empty() ? nullptr : _materials[0]; }
    void SetSharedMaterial(MaterialPtr m);
    int materialCount() const { return static_cast<int>(_materials.size()); }
    // This renderer's own copies (made on first call, kept after).
    const std::vector<MaterialPtr>& materials();
    MaterialPtr material();
    // Own copy of one slot; null when out of range.
    MaterialPtr MaterialAt(int index);

    void SetPropertyBlock(const PropertyBlock& block);
    void SetPropertyBlock(const PropertyBlock& block, int materialIndex);
    // Copies the block in force (empty when none) into `out`.
    void GetPropertyBlock(PropertyBlock& out) const;
    void GetPropertyBlock(PropertyBlock& out, int materialIndex) const;
    bool HasPropertyBlock() const;

    // Layers the cameras filter on come from the object; this switch hides without disabling.
    bool forceHidden = false;

    // Adds this renderer's draws for one camera.
    virtual void Collect(RenderQueue& queue) = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    const PropertyBlock* WideBlock() const { return _block.isEmpty() ? nullptr : &_block; }
    const PropertyBlock* SlotBlock(int i) const;
    std::vector<MaterialPtr> _materials;
    std::vector<bool> _owned; // slot holds this renderer's copy
    PropertyBlock _block;
    std::vector<std::optional<PropertyBlock>> _slotBlocks;
    bool _registered = false;
};

} // namespace Engine
