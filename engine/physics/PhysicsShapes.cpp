/*
 * Turns a collider's authored parameters and scale into the Bullet shape that stands for them.
 * BuildShape first clears the output record, then fills it for one kind of collider, using two
 * helpers that keep sizes positive and collision margins in proportion. Primitives always succeed;
 * a mesh becomes either a convex hull or a triangle tree and can fail, which leaves the record
 * without a shape.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace Engine {
namespace {
// Bullet keeps a collision margin inside boxes and hulls; thin shapes need a thinner one or
// their corners round off.
float MarginFor(const btVector3& halfExtents) {
    // Half extents of 0.5 give 0.1, capped at 0.04; a plate with a half thickness of 0.05 gets
    // 0.01; anything thinner than 0.005 gets the floor of 0.001.
    float smallest = std::min({halfExtents.x(), halfExtents.y(), halfExtents.z()});
    return std::clamp(smallest * 0.2f, 0.001f, 0.04f);
}

// Drops the sign and lifts zero to the floor, so a flat or negative size never reaches Bullet as a
// degenerate shape.
float Positive(float v, float floor = 1e-4f) { return std::max(std::fabs(v), floor); }
} // namespace

bool BuildShape(ShapeData& out, const ColliderShape& params, const Vector3& scale, bool needConvex) {
    out.shape.reset();
    out.triangles.reset();
    out.triangleNormals.clear();
    out.params = params;
    out.scale = scale;
    out.hullOfConcave = false;
    Vector3 s = glm::abs(scale);
    switch (params.kind) {
    case ColliderShape::Kind::Box: {
        btVector3 half(Positive(params.size.x * s.x * 0.5f), Positive(params.size.y * s.y * 0.5f),
                       Positive(params.size.z * s.z * 0.5f));
        auto box = std::make_unique<btBoxShape>(half);
        box->setMargin(MarginFor(half));
        out.shape = std::move(box);
        return true;
    }
    case ColliderShape::Kind::Sphere: {
        // A sphere cannot stretch, so the largest scale axis decides its radius.
        float r = Positive(params.radius * std::max({s.x, s.y, s.z}));
        out.shape = std::make_unique<btSphereShape>(r);
        return true;
    }
    case ColliderShape::Kind::Capsule: {
        int axis = std::clamp(params.direction, 0, 2);
        float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = Positive(params.radius * across);
        // The authored height includes both round ends while Bullet wants the distance between
        // their centres: height 2 with radius 0.5 gives 1. A height below the diameter gives 0,
        // which is a sphere.
        float h = std::max(0.0f, std::fabs(params.height * s[axis]) - 2.0f * r);
        if (axis == 0)
            out.shape = std::make_unique<btCapsuleShapeX>(r, h);
        else if (axis == 1)
            out.shape = std::make_unique<btCapsuleShape>(r, h);
        else
            out.shape = std::make_unique<btCapsuleShapeZ>(r, h);
        return true;
    }
    case ColliderShape::Kind::Mesh: {
        const Mesh* mesh = params.mesh;
        if (!mesh || mesh->positions.empty()) return false;
        if (params.convex || needConvex) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (auto& p : mesh->positions)
                hull->addPoint(btVector3(p.x * s.x, p.y * s.y, p.z * s.z), false);
            // The points were added without updating the bounds, so they are computed once here.
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            hull->setMargin(0.01f);
            out.hullOfConcave = !params.convex;
            out.shape = std::move(hull);
            return true;
        }
        auto tris = std::make_unique<btTriangleMesh>();
        const size_t n = mesh->positions.size();
        for (auto& sub : mesh->submeshes) {
            for (size_t i = 0; i + 2 < sub.size(); i += 3) {
                // A triangle with a bad index is skipped before either list grows, which keeps
                // triangleNormals in step with Bullet's triangle numbers.
                if (sub[i] >= n || sub[i + 1] >= n || sub[i + 2] >= n) continue;
                auto v = [&](uint32_t k) {
                    const Vector3& p = mesh->positions[k];
                    return btVector3(p.x * s.x, p.y * s.y, p.z * s.z);
                };
                btVector3 a = v(sub[i]), b = v(sub[i + 1]), c = v(sub[i + 2]);
                tris->addTriangle(a, b, c, true);
                btVector3 n = (b - a).cross(c - a);
                // A degenerate triangle still takes a slot; its zero normal can never pass the
                // closeness test in RefineNormal.
                out.triangleNormals.push_back(n.fuzzyZero() ? btVector3(0, 0, 0) : n.normalized());
            }
        }
        if (tris->getNumTriangles() == 0) return false;
        // The tree shape refers to the triangle data without owning it, so out.triangles has to
        // live as long as out.shape.
        out.shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
        out.triangles = std::move(tris);
        return true;
    }
    }
    return false;
}

} // namespace Engine
