#pragma once
// One camera's list of things to draw, filled by renderers and drawn by the render system:
// opaque items front to back, grouped by material, then blended items back to front. Toon
// outlines are no draws: the device draws them from depth in one pass. Dynamic geometry (particles, trails,
// sprites) is written into the queue's own buffers.
#include <vector>

#include "engine/render/GraphicsDevice.h"

namespace Engine {

struct CameraView {
    CameraState state;
    Vector3 forward{0, 0, 1};
    Vector3 right{1, 0, 0};
    Vector3 up{0, 1, 0};
    Matrix4 viewProjection{1};
    int cullingMask = ~0;
};

class RenderQueue {
public:
    void Reset(const CameraView& view);
    const CameraView& view() const { return _view; }

    // `depth`: distance along the view, used for ordering.
    void AddMesh(const MeshDraw& draw, float depth);
    // Reserves geometry; indices written by the caller count from 0 within the reservation.
    struct Span {
        DynamicVertex* vertices;
        uint32_t* indices;
    };
    Span Reserve(size_t vertexCount, size_t indexCount);
    // Submits the most recent reservation as one draw.
    void AddDynamic(const Material* material, const PropertyBlock* block, float depth);

    // `sky`, when given, is drawn after the opaque items and before the first blended one: it then
    // shades only what they left uncovered (it stays behind them by depth), and blended items
    // still lie over it.
    void Draw(GraphicsDevice& device, const Material* sky = nullptr);
    size_t itemCount() const { return _items.size(); }

private:
    struct Item {
        MeshDraw mesh;
        bool dynamic = false;
        size_t vStart = 0, vCount = 0, iStart = 0, iCount = 0;
        const Material* material = nullptr;
        const PropertyBlock* block = nullptr;
        float depth = 0;
        int queue = 2000;
        uint32_t order = 0;
    };
    CameraView _view;
    std::vector<Item> _items;
    std::vector<DynamicVertex> _vertices;
    std::vector<uint32_t> _indices;
    size_t _pendingV = 0, _pendingI = 0, _pendingVCount = 0, _pendingICount = 0;
};

} // namespace Engine
