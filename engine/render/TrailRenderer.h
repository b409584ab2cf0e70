#pragma once
// A ribbon behind a moving object: a point is dropped whenever the object has moved
// minVertexDistance, each point lives `time` seconds of game time, and the ribbon turns to face
// the camera, narrowing from startWidth at the head to endWidth at the tail.
#include <deque>

#include "engine/render/Renderer.h"

namespace Engine {

class TrailRenderer : public Renderer {
    DR_COMPONENT(TrailRenderer)
public:
    TrailRenderer();

    float time = 0.5f;
    float startWidth = 0.2f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;
    bool emitting = true;

    void Clear() {
        _points.clear();
        _hasDrop = false;
    }
    int positionCount() const { return static_cast<int>(_points.size()); }
    Vector3 GetPosition(int i) const { return _points[i].position; }

    void OnEnable() override;
    void LateUpdate() override;
    void Collect(RenderQueue& queue) override;

private:
    struct Point {
        Vector3 position;
        double born;
    };
    void Expire(double now);
    std::deque<Point> _points;
    Vector3 _lastDrop{0};
    bool _hasDrop = false;
};

} // namespace Engine
