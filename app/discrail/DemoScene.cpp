#include "app/discrail/DemoScene.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CharacterBuilder.h"
#include "engine/render/Figure.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace DiscRail {
using namespace Engine;

namespace {

// Swings the limbs of a built character in a slow walk on the spot, so the joints show.
class DemoWalk : public Component {
    DR_COMPONENT(DemoWalk)
public:
    CharacterParts parts;
    void Update() override {
        float t = Time::time() * 4.0f;
        float s = std::sin(t);
        for (int side = 0; side < 2; ++side) {
            float k = side == 0 ? 1.0f : -1.0f;
            parts.upperArm[side]->transform().SetLocalEulerAngles({35 * s * k, 0, side == 0 ? 8.0f : -8.0f});
            parts.lowerArm[side]->transform().SetLocalEulerAngles({-20 - 15 * s * k, 0, 0});
            parts.upperLeg[side]->transform().SetLocalEulerAngles({-30 * s * k, 0, 0});
            parts.lowerLeg[side]->transform().SetLocalEulerAngles(
                {20 + 20 * std::sin(t + (side ? 0.0f : Math::PI)), 0, 0});
        }
        parts.hips->transform().SetLocalPosition({0, 0.95f + 0.03f * std::abs(std::cos(t)), 0});
        parts.head->transform().SetLocalEulerAngles({0, 15 * std::sin(t * 0.25f), 0});
    }
};

// Carries the disc round the character while it spins about its own axis.
class DemoDiscOrbit : public Component {
    DR_COMPONENT(DemoDiscOrbit)
public:
    Vector3 centre{0, 1.2f, 3};
    float radius = 2.2f;
    float orbitSpeed = 100; // degrees per second
    float spinSpeed = 900;
    void Update() override {
        float a = glm::radians(Time::time() * orbitSpeed);
        transform().SetPosition(centre +
                                Vector3(std::cos(a) * radius, 0.35f * std::sin(a * 2), std::sin(a) * radius));
        transform().SetRotation(Math::Euler(0, Time::time() * spinSpeed, 8));
    }
};

MaterialPtr Toon(const char* name, Color c, float outline = 0) {
    auto m = Material::Create("Toon", name);
    m->SetMainColor(c);
    m->SetColor("_SColor", {0.55f, 0.5f, 0.65f, 1});
    if (outline > 0) {
        m->SetFloat("_Outline", outline);
        m->SetColor("_OutlineColor", {0.08f, 0.06f, 0.1f, 1});
    }
    return m;
}

} // namespace

void BuildDemoScene(World& world) {
    auto& settings = world.GetSubsystem<RenderSystem>().settings();
    auto sky = Material::Create("Skybox", "Demo Sky");
    sky->SetColor("_SkyColor1", {0.18f, 0.42f, 0.86f, 1});
    sky->SetColor("_Color2", {0.98f, 0.8f, 0.66f, 1});
    sky->SetFloat("_Exponent", 0.4f);
    settings.skybox = sky;
    settings.fog = true;
    settings.fogColor = sky->GetColor("_Color2");
    settings.fogStartDistance = 6;
    settings.fogEndDistance = 42;
    settings.ambientLight = {0.35f, 0.33f, 0.4f, 1};

    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 2.9f, -2.2f});
    cam->transform().LookAt({0, 1.2f, 5.0f});
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 60;
    camera->farClipPlane = 150;

    GameObject* sun = world.CreateGameObject("Sun");
    sun->transform().SetRotation(Math::Euler(50, -35, 0));
    sun->AddComponent<Light>()->color = {1, 0.97f, 0.9f, 1};

    // Floor: a checker of tiles running far enough for the fog to swallow the end.
    auto tileMesh = MeshBuilder::Box({1.9f, 0.2f, 1.9f});
    auto tileA = Toon("Tile A", {0.93f, 0.9f, 0.86f, 1});
    auto tileB = Toon("Tile B", {0.55f, 0.62f, 0.78f, 1});
    for (int z = -3; z < 24; ++z)
        for (int x = -2; x <= 2; ++x) {
            GameObject* tile = world.CreateGameObject("Tile");
            tile->SetTag("Floor");
            tile->SetLayer(10);
            tile->transform().SetPosition({x * 2.0f, -0.1f, z * 2.0f});
            tile->AddComponent<MeshRenderer>(tileMesh, ((x + z) & 1) ? tileB : tileA);
        }

    // Pillars down both sides give the fog something to fade.
    auto pillarMesh = MeshBuilder::Cylinder(0.35f, 3.0f, 20);
    auto pillarMat = Toon("Pillar", {0.95f, 0.55f, 0.45f, 1}, 0.03f);
    for (int i = 0; i < 10; ++i)
        for (float x : {-5.2f, 5.2f}) {
            GameObject* p = world.CreateGameObject("Pillar");
            p->transform().SetPosition({x, 1.5f, 2.0f + i * 4.5f});
            p->AddComponent<MeshRenderer>(pillarMesh, pillarMat);
        }

    CharacterOptions co;
    co.body = Toon("Body", {0.95f, 0.35f, 0.3f, 1}, 0.025f);
    co.skin = Toon("Skin", {1.0f, 0.8f, 0.65f, 1}, 0.025f);
    CharacterParts hero = BuildCharacter(world, co);
    hero.root->transform().SetPosition({1.2f, 0, 3.5f});
    hero.root->transform().SetRotation(Math::Euler(0, 200, 0));
    hero.root->AddComponent<DemoWalk>()->parts = hero;
    GameObject* fig = world.CreateGameObject("Figure");
    fig->transform().SetPosition({-0.8f, 0, 3.0f});
    fig->transform().SetRotation(Math::Euler(0, 160, 0));
    fig->AddComponent<Figure>();

    // The disc: a flat torus rim round a thin cylinder, with a trail.
    auto discMesh = std::make_shared<Mesh>();
    discMesh->name = "Disc";
    MeshBuilder::Append(*discMesh, *MeshBuilder::Torus(0.32f, 0.05f, 32, 10), Matrix4(1), 0);
    MeshBuilder::Append(*discMesh, *MeshBuilder::Cylinder(0.3f, 0.04f, 32), Matrix4(1), 1);
    GameObject* disc = world.CreateGameObject("Disc");
    disc->SetTag("Weapon");
    disc->AddComponent<MeshRenderer>(discMesh,
                                     std::vector<MaterialPtr>{Toon("Disc Rim", {0.2f, 0.9f, 1.0f, 1}, 0.015f),
                                                              Toon("Disc Face", {0.95f, 0.95f, 1.0f, 1})});
    auto* orbit = disc->AddComponent<DemoDiscOrbit>();
    orbit->centre = {0, 1.2f, 3.5f};
    auto* trail = disc->AddComponent<TrailRenderer>();
    trail->time = 0.35f;
    trail->startWidth = 0.5f;
    trail->endWidth = 0.05f;
    trail->startColor = {0.3f, 0.95f, 1.0f, 0.85f};
    trail->endColor = {0.3f, 0.6f, 1.0f, 0};

    // A fountain of sparks with a child that bursts once a second.
    GameObject* fountain = world.CreateGameObject("Fountain");
    fountain->transform().SetPosition({-2.6f, 0.05f, 7.5f});
    fountain->transform().SetRotation(Math::Euler(-90, 0, 0));
    auto* ps = fountain->AddComponent<ParticleSystem>();
    ps->startLifetime = {1.2f, 1.8f};
    ps->startSpeed = {4.5f, 6.0f};
    ps->startSize = {0.15f, 0.3f};
    ps->startColor = {1.0f, 0.85f, 0.3f, 1};
    ps->startColor2 = {1.0f, 0.45f, 0.2f, 1};
    ps->gravityModifier = 0.6f;
    ps->rateOverTime = 60;
    ps->shapeAngle = 12;
    ps->shapeRadius = 0.15f;
    ps->simulationSpace = SimulationSpace::World;
    ps->colorOverLifetime = true;
    ps->colorEnd = {1, 1, 1, 0};
    ps->seed = 7;
    GameObject* burst = world.CreateGameObject("Burst", &fountain->transform());
    burst->transform().SetLocalPosition({0, 0, 2.2f});
    auto* bs = burst->AddComponent<ParticleSystem>();
    bs->duration = 1;
    bs->rateOverTime = 0;
    bs->bursts.push_back({0.0f, 24});
    bs->shape = ParticleShape::Sphere;
    bs->shapeRadius = 0.1f;
    bs->startSpeed = {1.5f, 3.0f};
    bs->startLifetime = {0.6f, 0.9f};
    bs->startSize = {0.1f, 0.2f};
    bs->startColor = {0.6f, 1.0f, 0.9f, 1};
    bs->startColor2 = {1.0f, 1.0f, 1.0f, 1};
    bs->sizeOverLifetime = true;
    bs->seed = 11;
    auto additive = Material::Create("Particles", "Additive Sparks");
    additive->blend = BlendMode::Additive;
    additive->SetMainTexture(Texture::SoftDisc());
    bs->SetSharedMaterial(additive);

    // A world marker over a distant spot.
    GameObject* marker = world.CreateGameObject("Marker");
    marker->transform().SetPosition({2.6f, 2.2f, 9});
    auto* sprite = marker->AddComponent<SpriteRenderer>();
    sprite->billboard = true;
    sprite->color = {1, 0.25f, 0.35f, 0.9f};
    sprite->size = {0.8f, 0.8f};
}

} // namespace DiscRail
