#pragma once
// Appends the geometry of interface elements to a DrawList, merging consecutive elements that use
// the same texture into one command. Untextured shapes and text share the glyph atlas (it keeps a
// white block), so a screen of panels, shapes and labels is usually a single command.
#include <memory>

#include "engine/ui/DrawList.h"
#include "engine/ui/Geometry.h"

namespace Engine::UI {

class DrawBuilder {
public:
    DrawBuilder(DrawList& list, std::shared_ptr<const Texture> atlas, Vector2 whiteTexel);

    // The element being drawn: local units to screen pixels.
    Affine2 matrix;
    float pixelsPerUnit = 1;

    // A shape mesh in local units; uv runs over `r` from uvMin to uvMax. A null sprite is white.
    void AddShape(const ShapeMesh& m, const Rect& r, const Sprite* sprite, const Color& c);
    // A glyph: quad corners in local units, uv in atlas pixels. `snap` puts the quad on whole pixels.
    void AddGlyph(Vector2 min, Vector2 max, Vector2 uvMinPx, Vector2 uvMaxPx, const Color& c, bool snap);
    // Geometry this builder made for an element earlier, in its final form (vertices in screen
    // pixels, uv normalised; indices from 0), appended as it was.
    void AppendCached(const std::shared_ptr<const Texture>& texture, const std::vector<Vertex>& v,
                      const std::vector<uint32_t>& indices);
    // Kept geometry already in the list at `firstIndex` (indices in place): counted into the
    // commands without a copy.
    void KeepInPlace(const std::shared_ptr<const Texture>& texture, uint32_t firstIndex, uint32_t indexCount);
    // What Finish does, now, for the vertices from `firstVertex` on: atlas pixels to 0..1.
    void FinishFrom(size_t firstVertex);
    // Turns the atlas coordinates into normalised ones; call once after the last element.
    void Finish();
    const std::shared_ptr<const Texture>& atlas() const { return _atlas; }
    // Reused between frames so a steady frame allocates nothing.
    void SetAtlasRangeStore(std::vector<std::pair<size_t, size_t>>* store) { _ranges = store; }

    DrawList& list() { return _list; }

private:
    void Use(const std::shared_ptr<const Texture>& t, bool atlas);
    void NoteAtlasVertices(size_t first, size_t last);

    DrawList& _list;
    std::shared_ptr<const Texture> _atlas;
    Vector2 _white;
    std::vector<std::pair<size_t, size_t>> _ownRanges;
    std::vector<std::pair<size_t, size_t>>* _ranges = &_ownRanges;
    Color _packedColor{-1, -1, -1, -1};
    Vertex _packed{};
};

// Packs a colour into vertex bytes, clamped to 0..1.
void PackColor(const Color& c, Vertex& v);

} // namespace Engine::UI
