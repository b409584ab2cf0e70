/*
 * Collects one camera's draws, sorts them and sends them to the device. Reset starts a camera;
 * renderers then add meshes, or call Reserve, fill the span and call AddDynamic. Draw comes last
 * and reorders the items in place. Dynamic items hold offsets into shared buffers, because those
 * buffers may move as they grow.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>

namespace Engine {

void RenderQueue::Reset(const CameraView& view) {
    _view = view;
    // clear() keeps the capacity, so later cameras and frames reuse the memory.
    _items.clear();
    _vertices.clear();
    _indices.clear();
    _pendingVCount = _pendingICount = 0;
}

void RenderQueue::AddMesh(const MeshDraw& draw, float depth) {
    Item it;
    it.mesh = draw;
    it.material = draw.material;
    it.depth = depth;
    it.queue = draw.material ? draw.material->renderQueue : 2000;
    _items.push_back(it);
}

RenderQueue::Span RenderQueue::Reserve(size_t vertexCount, size_t indexCount) {
    _pendingV = _vertices.size();
    _pendingI = _indices.size();
    _pendingVCount = vertexCount;
    _pendingICount = indexCount;
    _vertices.resize(_pendingV + vertexCount);
    _indices.resize(_pendingI + indexCount);
    // The pointers hold until the next Reserve, whose resize may move the buffers.
    return {_vertices.data() + _pendingV, _indices.data() + _pendingI};
}

void RenderQueue::AddDynamic(const Material* material, const PropertyBlock* block, float depth) {
    // The count is zeroed after a submit, so a second call without a new Reserve adds nothing.
    if (_pendingICount == 0 || !material) return;
    Item it;
    it.dynamic = true;
    it.vStart = _pendingV;
    it.vCount = _pendingVCount;
    it.iStart = _pendingI;
    it.iCount = _pendingICount;
    it.material = material;
    it.block = block;
    it.depth = depth;
    it.queue = material->renderQueue;
    _items.push_back(it);
    _pendingVCount = _pendingICount = 0;
}

void RenderQueue::Draw(GraphicsDevice& device, const Material* sky) {
    // Ties keep the order of submission; std::sort with the index as the last key does that
    // without the scratch buffer a stable sort allocates every frame.
    for (size_t i = 0; i < _items.size(); ++i)
        _items[i].order = uint32_t(i);
    std::sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue >= 2500) {
            if (a.depth != b.depth) return a.depth > b.depth; // blended: far first
            return a.order < b.order;
        }
        // Equal materials end up side by side; their order by address carries no meaning.
        if (a.material != b.material) return a.material < b.material;
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.order < b.order;
    });
    for (auto& it : _items) {
        // The sky goes in once, before the first item that blends; clearing the pointer prevents a
        // repeat.
        if (sky && it.material && it.material->blend != BlendMode::Opaque) {
            device.DrawSky(*sky);
            sky = nullptr;
        }
        if (it.dynamic) {
            DynamicDraw d;
            // Offsets become pointers here, when the buffers have stopped growing.
            d.vertices = _vertices.data() + it.vStart;
            d.vertexCount = it.vCount;
            d.indices = _indices.data() + it.iStart;
            d.indexCount = it.iCount;
            d.material = it.material;
            d.block = it.block;
            device.DrawDynamic(d);
        } else {
            device.DrawMesh(it.mesh);
        }
    }
    if (sky) device.DrawSky(*sky);
}

} // namespace Engine
