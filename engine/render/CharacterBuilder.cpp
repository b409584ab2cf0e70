/*
 * Assembles a humanoid from capsules and spheres as a tree of game objects. Hips carry the spine
 * and legs, the spine carries the chest, and the chest carries the head and arms, so parents are
 * made before their children. Each part is placed by its joint's position in the parent's space,
 * and its mesh is then offset from that joint, so rotations pivot at the joint. Lengths are
 * multiplied by one scale, and attach adds the renderer and keeps the triangle total.
 */
#include "engine/render/CharacterBuilder.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {
namespace {

GameObject* Part(World& w, const char* name, Transform* parent, const Vector3& jointLocal) {
    GameObject* go = w.CreateGameObject(name, parent);
    go->transform().SetLocalPosition(jointLocal);
    return go;
}

// A capsule hanging from its joint: from the joint down `length` along -Y.
MeshPtr Limb(float radius, float length, int detail, const char* name) {
    // The source capsule is centred on the origin, so moving it down by half its length puts the
    // top at the joint: length 0.32 spans 0 to -0.32.
    auto src = MeshBuilder::Capsule(radius, length, detail, std::max(2, detail / 5));
    auto m = std::make_shared<Mesh>();
    m->name = name;
    MeshBuilder::Append(*m, *src, glm::translate(Matrix4(1), Vector3(0, -length * 0.5f, 0)));
    return m;
}

} // namespace

CharacterParts BuildCharacter(World& w, const CharacterOptions& o, Transform* parent) {
    CharacterParts parts;
    // A height of 0.9 gives s = 0.5, which puts the hips at 0.475 instead of 0.95.
    float s = o.height / 1.8f; // proportions are laid out for a 1.8 m figure
    // Segment counts below derive from d, at least 4. With 13, limbs get 13 and 2, the head sphere
    // 15 and 9.
    int d = std::max(4, o.detail);
    // One material object is shared by all the parts that use it, so recolouring it recolours them
    // together. Materials passed in are used as they are; colours are set only on defaults made
    // here.
    MaterialPtr body = o.body ? o.body : Material::Create("Toon", "Character Body");
    MaterialPtr skin = o.skin;
    if (!skin) {
        skin = Material::Create("Toon", "Character Skin");
        skin->SetMainColor({1.0f, 0.82f, 0.68f, 1});
    }
    MaterialPtr eyes = o.eyes;
    if (!eyes) {
        eyes = Material::Create("Unlit", "Character Eyes");
        eyes->SetMainColor({0.08f, 0.08f, 0.1f, 1});
    }

    auto attach = [&](GameObject* go, MeshPtr mesh, std::vector<MaterialPtr> mats) {
        // Counted before the move below, which empties `mesh`.
        parts.triangleCount += mesh->triangleCount();
        go->AddComponent<MeshRenderer>(std::move(mesh), std::move(mats));
    };

    parts.root = w.CreateGameObject(o.name, parent);
    parts.hips = Part(w, "Hips", &parts.root->transform(), {0, 0.95f * s, 0});
    {
        auto m = std::make_shared<Mesh>();
        m->name = "Hips";
        // The capsule stands along Y; 90 degrees about Z lays it across the body, and the 0.8 on Z
        // flattens it front to back.
        MeshBuilder::Append(*m, *MeshBuilder::Capsule(0.17f * s, 0.5f * s, d, std::max(2, d / 5)),
                            Math::TRS({0, 0, 0}, Math::Euler(0, 0, 90), {1, 1, 0.8f}));
        attach(parts.hips, m, {body});
    }
    parts.spine = Part(w, "Spine", &parts.hips->transform(), {0, 0.08f * s, 0});
    {
        auto m = std::make_shared<Mesh>();
        m->name = "Spine";
        // Centred 0.18 above the joint, the 0.42 capsule spans -0.03 to 0.39 and so runs past the
        // chest joint at 0.3, leaving no gap at the waist.
        MeshBuilder::Append(*m, *MeshBuilder::Capsule(0.16f * s, 0.42f * s, d, std::max(2, d / 5)),
                            Math::TRS({0, 0.18f * s, 0}, Math::Identity, {1, 1, 0.75f}));
        attach(parts.spine, m, {body});
    }
    parts.chest = Part(w, "Chest", &parts.spine->transform(), {0, 0.3f * s, 0});
    {
        auto m = std::make_shared<Mesh>();
        m->name = "Chest";
        MeshBuilder::Append(*m, *MeshBuilder::Capsule(0.2f * s, 0.56f * s, d, std::max(2, d / 5)),
                            Math::TRS({0, 0.12f * s, 0}, Math::Euler(0, 0, 90), {1, 1, 0.7f}));
        attach(parts.chest, m, {body});
    }
    parts.head = Part(w, "Head", &parts.chest->transform(), {0, 0.3f * s, 0});
    {
        auto m = std::make_shared<Mesh>();
        m->name = "Head";
        // The last argument is the sub-mesh: 0 for the head and 1 for the eyes, matching the order
        // of {skin, eyes} below.
        MeshBuilder::Append(*m, *MeshBuilder::Sphere(0.14f * s, d + 2, d / 2 + 3),
                            Math::TRS({0, 0.13f * s, 0}, Math::Identity, {1, 1.1f, 1}), 0);
        // Eyes sit at z 0.13 with radius 0.03, so they reach 0.16 and stand out from the head's
        // 0.14 on the +Z side, the face.
        for (float x : {-0.05f, 0.05f})
            MeshBuilder::Append(*m, *MeshBuilder::Sphere(0.03f * s, 6, 4),
                                glm::translate(Matrix4(1), Vector3(x * s, 0.16f * s, 0.13f * s)), 1);
        attach(parts.head, m, {skin, eyes});
    }
    for (int side = 0; side < 2; ++side) {
        // Mirrors x offsets and the arm's tilt: -1 for left, 1 for right.
        float sx = side == 0 ? -1.0f : 1.0f;
        const char* L = side == 0 ? ".L" : ".R";
        auto name = [&](const char* base) { return std::string(base) + L; };
        parts.upperArm[side] =
            Part(w, name("UpperArm").c_str(), &parts.chest->transform(), {0.26f * sx * s, 0.2f * s, 0});
        // +8 degrees on the left and -8 on the right; forearm and hand are children, so they
        // follow.
        parts.upperArm[side]->transform().SetLocalEulerAngles({0, 0, -8 * sx});
        attach(parts.upperArm[side], Limb(0.065f * s, 0.32f * s, d, "UpperArm"), {body});
        // The elbow is at 0.30 on an upper arm 0.32 long, so the two capsules overlap and the
        // joint stays covered when bent. The knee does the same with 0.44 and 0.46.
        parts.lowerArm[side] =
            Part(w, name("LowerArm").c_str(), &parts.upperArm[side]->transform(), {0, -0.3f * s, 0});
        attach(parts.lowerArm[side], Limb(0.055f * s, 0.28f * s, d, "LowerArm"), {body});
        parts.hand[side] =
            Part(w, name("Hand").c_str(), &parts.lowerArm[side]->transform(), {0, -0.28f * s, 0});
        {
            auto m = std::make_shared<Mesh>();
            m->name = "Hand";
            MeshBuilder::Append(*m, *MeshBuilder::Sphere(0.06f * s, d - 2, d / 2),
                                Math::TRS({0, -0.05f * s, 0}, Math::Identity, {0.8f, 1.1f, 0.6f}));
            attach(parts.hand[side], m, {skin});
        }
        parts.upperLeg[side] =
            Part(w, name("UpperLeg").c_str(), &parts.hips->transform(), {0.1f * sx * s, -0.05f * s, 0});
        attach(parts.upperLeg[side], Limb(0.085f * s, 0.46f * s, d, "UpperLeg"), {body});
        parts.lowerLeg[side] =
            Part(w, name("LowerLeg").c_str(), &parts.upperLeg[side]->transform(), {0, -0.44f * s, 0});
        attach(parts.lowerLeg[side], Limb(0.07f * s, 0.42f * s, d, "LowerLeg"), {body});
        // The ankle ends up at 0.95 - 0.05 - 0.44 - 0.42 = 0.04 above the root, times s. A change
        // to a leg length needs the same change in the hips' height, or the feet leave the ground.
        parts.foot[side] =
            Part(w, name("Foot").c_str(), &parts.lowerLeg[side]->transform(), {0, -0.42f * s, 0});
        {
            auto m = std::make_shared<Mesh>();
            m->name = "Foot";
            // Turned 90 degrees about X to lie along Z. Centred 0.05 forward, the 0.2 capsule
            // spans -0.05 to 0.15, so the toes reach further than the heel.
            MeshBuilder::Append(
                *m, *MeshBuilder::Capsule(0.05f * s, 0.2f * s, d, std::max(2, d / 5)),
                Math::TRS({0, -0.02f * s, 0.05f * s}, Math::Euler(90, 0, 0), {1.2f, 1, 0.8f}));
            attach(parts.foot[side], m, {body});
        }
    }
    return parts;
}

} // namespace Engine
