/*
 * Builds a scene that shows off the renderer and plays by itself: toon materials, sky, fog,
 * particles, a trail and a looping cut. BuildDemoScene places the fixed objects once and gives the
 * disc's mesh and materials to a DemoCut component, which runs the loop from then on. NewRound
 * clears the last round and spawns a runner and a sleeping disc; Update moves both by one round
 * clock, slices the runner when the disc reaches it and calls NewRound again when the time is up.
 * The world holds the objects and DemoCut keeps Refs to them.
 */
#include "app/discrail/DemoScene.h"

#include <cmath>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/character/FigureSlicer.h"
#include "engine/character/Ragdoll.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Figure.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/slicer/SliceKnife.h"

namespace DiscRail {
using namespace Engine;

namespace {

// The demonstration's story, looped: a figure runs at the camera, a disc flies in from the side
// and cuts it through the waist, and both halves fall as ragdolls and come to rest on the floor.
class DemoCut : public Component {
    DR_COMPONENT(DemoCut)
public:
    // NewRound works out where the disc starts from runSpeed, discSpeed and launchAt, so these can
    // be changed and the two still meet.
    float runSpeed = 2.6f;
    float discSpeed = 12;
    float launchAt = 1.6f; // seconds into each round
    // Has to be longer than launchAt plus the disc's flight, or the round restarts before the cut.
    float roundLength = 7;

    void Start() override { NewRound(); }

    void Update() override {
        _clock += Time::deltaTime();
        if (_clock >= roundLength) NewRound();
        if (GameObject* f = _figure.get()) {
            f->transform().SetPosition(f->transform().position() +
                                       Vector3(0, 0, -runSpeed * Time::deltaTime()));
        }
        GameObject* disc = _disc.get();
        if (!disc) return;
        // Until launch the disc waits inactive at its starting place.
        if (_clock < launchAt) return;
        disc->SetActive(true);
        disc->transform().SetPosition(disc->transform().position() +
                                      Vector3(-discSpeed * Time::deltaTime(), 0, 0));
        // Turns the child that carries the mesh, not the disc itself, so the knife's blade
        // direction stays fixed while the disc appears to spin.
        if (_spin) _spin->transform().SetLocalRotation(Math::Euler(0, _clock * 1400, 0));
        GameObject* f = _figure.get();
        auto* knife = disc->GetComponent<SliceKnife>();
        // Tests for having passed the runner, not for being near: at 12 units a second and 45
        // frames a second the disc moves about 0.27 a frame and could jump over a narrow window.
        if (f && !_cut && disc->transform().position().x <= f->transform().position().x + 0.05f) {
            // The blade's plane: through the disc, across its flight (as a blade contact makes it).
            Vector3 n = Math::Normalized(glm::cross(knife->MoveDirection(), knife->BladeDirection()));
            // A proper normal has squared length 1. Flying along -x with the blade along z the
            // cross product points up; if the knife has no usable direction yet it is near 0, and
            // up is used so that the cut is still level.
            if (Math::SqrMagnitude(n) < 0.5f) n = Math::Up;
            _cut = f->GetComponent<FigureSlicer>()->Slice(Plane(n, knife->Origin()), [this](SliceResult& r) {
                if (!r.sliced) return;
                _pieces = {r.resultNeg, r.resultPos};
                // The upper half is knocked along the disc's way and up a little.
                if (GameObject* up = r.resultPos.get())
                    for (Rigidbody* rb : up->GetComponentsInChildren<Rigidbody>())
                        rb->AddForce(Vector3(-1.2f, 1.0f, 0), ForceMode::VelocityChange);
            });
            // With the reference gone the runner is no longer moved along, and the test above
            // cannot pass again this round.
            _figure = nullptr;
        }
        // From x = 5 to -8 at speed 12 takes about 1.1 seconds, so the disc is gone some 2.7
        // seconds into the round and the halves have over 4 seconds left to settle.
        if (disc->transform().position().x < -8) world().Destroy(disc);
    }

private:
    void NewRound() {
        _clock = 0;
        _cut = false;
        // The halves are separate objects from the runner, so they are kept in their own list and
        // removed here; a Ref that has become empty is skipped.
        for (auto& p : _pieces)
            if (p) world().Destroy(p.get());
        _pieces.clear();
        if (_figure) world().Destroy(_figure.get());
        if (_disc) world().Destroy(_disc.get());

        GameObject* f = world().CreateGameObject("Runner");
        f->SetActive(false); // the figure builds when it wakes: give it its spec first
        f->transform().SetPosition({0, 0, 10});
        // Turned half round to face the camera, which stands at negative z, the way Update moves
        // the runner.
        f->transform().SetRotation(Math::Euler(0, 180, 0));
        auto figure = std::make_shared<FigureSpec>();
        figure->name = "Runner";
        f->AddComponent<Figure>()->figure = figure;
        auto* animator = f->AddComponent<Animator>();
        animator->SetController(Anim::LoadController("anim/controllers/runner.json"));
        animator->Play("Walk");
        f->AddComponent<Ragdoll>();
        f->AddComponent<FigureSlicer>();
        f->SetActive(true);
        _figure = f;

        // Launched from the side so that it meets the runner at the waist.
        float meetZ = 10 - runSpeed * (launchAt + 5.0f / discSpeed);
        // Four fifths of the way up the spine from the hips. The disc flies level, so its starting
        // height is also the height of the cut.
        float waist = figure->hipsHeight + figure->spine * 0.8f;
        GameObject* disc = world().CreateGameObject("Disc");
        disc->SetTag("Weapon");
        // The disc needs 5 / 12 = 0.42 seconds to reach x = 0, which is 2.02 seconds into the
        // round. By then the runner has covered 2.6 * 2.02 = 5.24 units, so meetZ is about 4.76.
        disc->transform().SetPosition({5, waist, meetZ});
        auto* knife = disc->AddComponent<SliceKnife>();
        knife->bladeOrigin = Vector3(0);
        knife->bladeDirection = {0, 0, 1};
        GameObject* spin = world().CreateGameObject("Spin", &disc->transform());
        spin->AddComponent<MeshRenderer>(_discMesh, _discMaterials);
        auto* trail = disc->AddComponent<TrailRenderer>();
        trail->time = 0.3f;
        trail->startWidth = 0.45f;
        trail->endWidth = 0.05f;
        trail->startColor = {0.3f, 0.95f, 1.0f, 0.85f};
        trail->endColor = {0.3f, 0.6f, 1.0f, 0};
        // Put to sleep once its parts are set up; Update wakes it at launchAt.
        disc->SetActive(false);
        _disc = disc;
        _spin = spin;
    }

public:
    // Filled in by BuildDemoScene. Both must be set before Start runs, because NewRound hands them
    // to the renderer of each new disc.
    MeshPtr _discMesh;
    std::vector<MaterialPtr> _discMaterials;

private:
    Ref<GameObject> _figure, _disc, _spin;
    std::vector<Ref<GameObject>> _pieces;
    float _clock = 0;
    bool _cut = false;
};

// With outline left at 0 the outline properties are not touched and the material keeps the
// shader's own values.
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
    // Fog takes the sky's second colour, so distant tiles fade into the sky and not into a band of
    // another colour. The colour has to be set on the sky before it is read here.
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
    // Rows run from z = -6 to 46. The last is about 48 units from the camera, beyond the fog's end
    // at 42, so the floor's edge does not show.
    for (int z = -3; z < 24; ++z)
        for (int x = -2; x <= 2; ++x) {
            GameObject* tile = world.CreateGameObject("Tile");
            tile->SetTag("Floor");
            tile->SetLayer(10);
            // Half the tile's 0.2 height below zero, which puts the top at y = 0, where the runner
            // is placed. Tiles 1.9 wide at a spacing of 2 leave thin gaps.
            tile->transform().SetPosition({x * 2.0f, -0.1f, z * 2.0f});
            // The lowest bit of x + z alternates between neighbours, for negative sums too: x =
            // -2, z = -3 gives -5, whose lowest bit is 1, so tile B.
            tile->AddComponent<MeshRenderer>(tileMesh, ((x + z) & 1) ? tileB : tileA);
            // Matches the drawn box, so the falling halves land on the surface that is seen.
            tile->AddComponent<BoxCollider>()->size = {1.9f, 0.2f, 1.9f};
        }

    // Pillars down both sides give the fog something to fade.
    auto pillarMesh = MeshBuilder::Cylinder(0.35f, 3.0f, 20);
    auto pillarMat = Toon("Pillar", {0.95f, 0.55f, 0.45f, 1}, 0.03f);
    for (int i = 0; i < 10; ++i)
        for (float x : {-5.2f, 5.2f}) {
            GameObject* p = world.CreateGameObject("Pillar");
            // A height of 3 centred at 1.5 stands the pillar on the floor. The ten on a side reach
            // from z = 2 to 42.5, into the thick of the fog.
            p->transform().SetPosition({x, 1.5f, 2.0f + i * 4.5f});
            p->AddComponent<MeshRenderer>(pillarMesh, pillarMat);
        }

    // The disc: a flat torus rim round a thin cylinder.
    auto discMesh = std::make_shared<Mesh>();
    discMesh->name = "Disc";
    // The rim goes in as part 0 and the face as part 1, the order in which _discMaterials lists
    // their materials below.
    MeshBuilder::Append(*discMesh, *MeshBuilder::Torus(0.32f, 0.05f, 32, 10), Matrix4(1), 0);
    MeshBuilder::Append(*discMesh, *MeshBuilder::Cylinder(0.3f, 0.04f, 32), Matrix4(1), 1);
    GameObject* director = world.CreateGameObject("Demo");
    auto* cut = director->AddComponent<DemoCut>();
    cut->_discMesh = discMesh;
    cut->_discMaterials = {Toon("Disc Rim", {0.2f, 0.9f, 1.0f, 1}, 0.015f),
                           Toon("Disc Face", {0.95f, 0.95f, 1.0f, 1})};

    // A fountain of sparks with a child that bursts once a second.
    GameObject* fountain = world.CreateGameObject("Fountain");
    fountain->transform().SetPosition({-2.6f, 0.05f, 7.5f});
    // Tips the fountain's z axis upwards, so the sparks rise and the child's local z becomes
    // height.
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
    // Because of the parent's tilt this is 2.2 above the fountain, at a world height of 2.25.
    burst->transform().SetLocalPosition({0, 0, 2.2f});
    auto* bs = burst->AddComponent<ParticleSystem>();
    bs->duration = 1;
    // No steady stream, so the 24 sparks of the burst entry are all that this system emits in a
    // cycle.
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
    // Overlapping sparks add up and brighten. Just the burst gets this material; the fountain
    // keeps its default.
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
