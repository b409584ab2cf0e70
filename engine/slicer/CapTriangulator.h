#pragma once
// Turns the cut segments of one plane into cap triangles: chains directed segments into loops in
// linear time, tells outer loops (counter-clockwise) from holes (clockwise) by their signed area,
// bridges each hole into the outer loop that holds it and ear-clips the result. Triangles come
// out counter-clockwise in the 2D plane coordinates. Working memory is kept between calls.
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

class CapTriangulator {
public:
    // points: 2D plane coordinates per cap point; segments: (from, to) pairs of point indices.
    // Appends index triples to `triangles`.
    void Build(const std::vector<Vector2>& points, const std::vector<uint32_t>& segments,
               bool closeOpenChains, std::vector<uint32_t>& triangles);

    uint32_t outerLoops() const { return _outerCount; }
    uint32_t holes() const { return _holeCount; }

private:
    void Chain(const std::vector<uint32_t>& segments, size_t pointCount, bool closeOpenChains);
    void TriangulateOuter(uint32_t outer, std::vector<uint32_t>& triangles);
    uint32_t MakeRing(uint32_t loop);
    uint32_t BridgeHole(uint32_t ringStart, uint32_t hole);
    void EarClip(uint32_t start, std::vector<uint32_t>& triangles);

    struct Node {
        uint32_t pt;
        uint32_t prev, next;
        int32_t listPos; // index in _nonConvex, or -1
    };
    struct Loop {
        uint32_t begin, end; // range in _loopPoints
        double area;
        uint32_t leftmost; // index in _loopPoints
        int32_t owner;     // holes: the outer loop holding them
    };

    const std::vector<Vector2>* _pts = nullptr;
    // chaining
    std::vector<int32_t> _firstOut, _nextOut;
    std::vector<uint32_t> _inDegree;
    std::vector<uint8_t> _used;
    std::vector<uint32_t> _loopPoints;
    std::vector<Loop> _loops;
    std::vector<uint32_t> _outers, _holeList, _ownHoles;
    // clipping
    std::vector<Node> _nodes;
    std::vector<uint32_t> _nonConvex;
    uint32_t _outerCount = 0, _holeCount = 0;
    float _tolerance = 0;
    double _tolerance2 = 0;
};

} // namespace Engine
