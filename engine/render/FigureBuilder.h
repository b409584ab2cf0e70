#pragma once
// Humanoid figures as one welded, closed, smooth-skinned mesh over a skeleton of child transforms
// (Hips > Spine > Chest > Neck > Head, Chest > Shoulder > UpperArm > LowerArm > Hand, Hips >
// UpperLeg > LowerLeg > Foot, .L and .R), with sockets Hand.R/HoldPoint, Head/HeadPoint and
// Head/Face. The surface is the zero set of a smooth blend of tapered capsules, one set per bone,
// contoured on a grid and pulled onto the blend: closed by construction, every edge shared by two
// triangles. Each vertex follows up to four bones, weighted by how near their parts lie.
// Sub-mesh 0 is clothes, 1 skin; the slicer appends the cut surface as slot 2.
#include <array>
#include <memory>

#include "engine/core/Mesh.h"
#include "engine/render/FigureSpec.h"
#include "engine/render/Material.h"

namespace Engine {

class GameObject;
class SkinnedMeshRenderer;
class Transform;
class World;

namespace FigureSlots {
enum : int { Clothes = 0, Skin = 1, Cut = 2 };
}

// The rest skeleton of a spec, in figure space (feet on the origin, facing +Z): each bone's local
// position and rotation under its parent (the hips under the figure root).
struct FigureSkeleton {
    std::array<Vector3, FigureBones::Count> localPosition{};
    std::array<Quaternion, FigureBones::Count> localRotation{};
    std::array<Matrix4, FigureBones::Count> rest{}; // bone to figure space
};
FigureSkeleton MakeFigureSkeleton(const FigureSpec& spec);

// The mesh in figure space with one bind pose per bone (FigureBones order). Deterministic: the
// same spec gives the same mesh, bit for bit.
MeshPtr BuildFigureMesh(const FigureSpec& spec);

struct FigureParts {
    GameObject* root = nullptr;
    std::array<Transform*, FigureBones::Count> bones{};
    SkinnedMeshRenderer* body = nullptr;
    Transform* holdPoint = nullptr; // Hand.R/HoldPoint
    Transform* headPoint = nullptr; // Head/HeadPoint
    Transform* face = nullptr;      // Head/Face, holding the Normal, Hit and Happy faces
};

// Builds the bones, sockets, faces and skinned body under `root` (which becomes the figure root).
// `mesh` may be a mesh BuildFigureMesh made for the same spec, shared between figures.
FigureParts BuildFigure(GameObject& root, const FigureSpec& spec, MeshPtr mesh = nullptr);

// The bones of an already built figure below `root`, by path; missing ones stay null.
std::array<Transform*, FigureBones::Count> FindFigureBones(Transform& root);

} // namespace Engine
