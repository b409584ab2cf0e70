// The engine's own components in scene files: every authored field lands on the component, a
// value of the wrong type is refused with the file, the pointer and what was expected, and a
// primitive mesh is built and measurable as soon as the scene is loaded.
#include "ContentFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ObjectBuilder.h"
#include "engine/content/SceneWriter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/CharacterModel.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace ContentTest {
namespace {

// The tests below assert these values by number, so a change here needs the matching change there.
// The slider's value of 25 lies above its maxValue of 10 on purpose of the range check: a load has
// to bring it down to 10. The floor has no MeshRenderer entry, and the fog has no colour entry;
// the tests expect both to be derived on load. No object carries an id, which is why the
// write-back test has to assign ids first.
const char* kStage = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 3, -8]}, "components": [
    {"type": "Camera", "fields": {"fieldOfView": 50, "farClipPlane": 300, "clearFlags": "SolidColor",
                                  "backgroundColor": "#336699", "rect": [0, 0, 1, 0.5]}},
    {"type": "AudioListener"},
    {"type": "RenderSettingsSetter", "fields": {"sky": true, "horizonColor": [1, 0.5, 0], "fog": true,
                                                "fogFromHorizon": true, "fogMode": "Exponential"}}]},
  {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [
    {"type": "Light", "fields": {"color": [1, 0.9, 0.8], "intensity": 1.5}}]},
  {"name": "Floor", "transform": {"position": [0, -0.1, 10]}, "components": [
    {"type": "PrimitiveMesh", "fields": {"kind": "Box", "size": [4, 0.2, 20], "materials": [
      {"shader": "Toon", "colors": {"_Color": "#E8C547"}, "floats": {"_Outline": 0.02}}]}},
    {"type": "BoxCollider", "fields": {"size": [4, 0.2, 20], "center": [0, 0, 0]}},
    {"type": "Rigidbody", "fields": {"isKinematic": true, "mass": 20, "collisionDetectionMode": "Continuous"}}]},
  {"name": "Pickup", "transform": {"position": [0, 1, 5]}, "components": [
    {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.75}},
    {"type": "AudioSource", "fields": {"volume": 0.4, "loop": true, "playOnAwake": false, "spatialBlend": 1}},
    {"type": "ParticleSystem", "fields": {"startSpeed": [1, 3], "startSize": 0.2, "shape": "Sphere",
                                          "bursts": [{"time": 0.5, "count": 20}]}}]},
  {"name": "Canvas", "layer": 5, "components": [
    {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920], "sortingOrder": 2}}],
   "children": [
    {"name": "Panel", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                           "sizeDelta": [0, 200], "anchoredPosition": [0, 40]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 0.5], "shape": "RoundedRectangle", "cornerRadius": 12}}],
     "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [600, 80]}},
        {"type": "Text", "fields": {"text": "LEVEL 1", "fontSize": 64, "alignment": "MiddleCenter"}}]},
      {"name": "Volume", "components": [
        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "value": 25}}]}]}]}
]})";

// Puts the stage on disk before each test body runs. A test that needs other content overwrites
// scenes/Stage.json and clears the content cache before it loads again.
class EngineComponents : public ContentFixture {
protected:
    // Both scene names go into the build list, but only Stage gets a file here; Bad.json is
    // written case by case by the test of refused values. The log is emptied last, so a later
    // error count covers the test's own loading and stepping and not this setup.
    EngineComponents() {
        WriteBuild({"Stage", "Bad"});
        Write("scenes/Stage.json", kStage);
        Log::ClearEntries();
    }
    // Looks the object up in the active scene, so a scene must have been loaded before the call.
    // The name has to exist there: the check only records which name was missing, because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    GameObject& Get(const char* name) {
        GameObject* go = scenes().GetActiveScene().Find(name);
        EXPECT_NE(go, nullptr) << name;
        return *go;
    }
};

// Loads the stage once and walks through its objects in file order. Pointers are checked with
// ASSERT before they are read, so a missing component ends the test with a message, while a wrong
// value is only recorded and the remaining fields are still compared.
TEST_F(EngineComponents, AStageSceneLoadsWithEveryFieldApplied) {
    ASSERT_NE(scenes().LoadScene("Stage"), nullptr) << scenes().lastError().Message();

    auto* cam = Get("Camera").GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 50);
    EXPECT_EQ(cam->farClipPlane, 300);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    // The last byte pair of #336699 is blue: 0x99 is 153, and 153 / 255 gives 0.6. The tolerance
    // absorbs the rounding of the conversion from bytes to floats.
    EXPECT_NEAR(cam->backgroundColor.b, 0x99 / 255.0f, 1e-4f);
    EXPECT_EQ(cam->rect, (Rect{0, 0, 1, 0.5f}));
    // The stage has one camera, on the object tagged MainCamera, so the global lookup must return
    // this same component.
    EXPECT_EQ(Camera::main(), cam);

    // These settings are global and not part of an object. The RenderSettingsSetter on the camera
    // object has to have written them by the time LoadScene returns, since no frame has been
    // stepped yet.
    const RenderSettings& rs = RenderSettings::Get();
    ASSERT_NE(rs.skybox, nullptr);
    EXPECT_EQ(rs.skybox->shader(), "Skybox");
    EXPECT_TRUE(rs.fog);
    EXPECT_EQ(rs.fogMode, FogMode::Exponential);
    // The file gives no fog colour. With fogFromHorizon set, the fog takes the horizonColor [1,
    // 0.5, 0], and the alpha left out of the three numbers becomes 1.
    EXPECT_EQ(rs.fogColor, (Color{1, 0.5f, 0, 1}));

    auto* sun = Get("Sun").GetComponent<Light>();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->intensity, 1.5f);
    EXPECT_EQ(sun->color, (Color{1, 0.9f, 0.8f, 1}));

    GameObject& floor = Get("Floor");
    auto* box = floor.GetComponent<BoxCollider>();
    auto* body = floor.GetComponent<Rigidbody>();
    // The file lists only PrimitiveMesh, BoxCollider and Rigidbody for the floor. Finding a
    // renderer here shows that the primitive mesh supplied one during the load.
    auto* renderer = floor.GetComponent<MeshRenderer>();
    ASSERT_TRUE(box && body && renderer);
    EXPECT_EQ(box->size, Vector3(4, 0.2f, 20));
    EXPECT_TRUE(body->isKinematic);
    EXPECT_EQ(body->mass, 20);
    EXPECT_EQ(body->collisionDetectionMode, CollisionDetectionMode::Continuous);
    ASSERT_EQ(renderer->materialCount(), 1);
    EXPECT_EQ(renderer->sharedMaterial()->shader(), "Toon");
    // The middle byte pair of #E8C547 is green: 0xC5 is 197, and 197 / 255 is about 0.773. The
    // value is written in the file under the property name _Color and read back through the
    // material's general colour.
    EXPECT_NEAR(renderer->sharedMaterial()->color().g, 0xC5 / 255.0f, 1e-4f);
    EXPECT_FLOAT_EQ(renderer->sharedMaterial()->GetFloat("_Outline"), 0.02f);

    GameObject& pickup = Get("Pickup");
    auto* trigger = pickup.GetComponent<SphereCollider>();
    auto* audio = pickup.GetComponent<AudioSource>();
    auto* particles = pickup.GetComponent<ParticleSystem>();
    ASSERT_TRUE(trigger && audio && particles);
    EXPECT_TRUE(trigger->isTrigger);
    EXPECT_EQ(trigger->radius, 0.75f);
    EXPECT_EQ(audio->volume, 0.4f);
    EXPECT_TRUE(audio->loop);
    EXPECT_FALSE(audio->playOnAwake);
    // A range field accepts two forms. The pair [1, 3] gives min 1 and max 3, while the single
    // number 0.2 given for startSize ends up as that range's min.
    EXPECT_EQ(particles->startSpeed.min, 1);
    EXPECT_EQ(particles->startSpeed.max, 3);
    EXPECT_EQ(particles->startSize.min, 0.2f);
    EXPECT_EQ(particles->shape, ParticleShape::Sphere);
    // The size is asserted first because the next line indexes the list; an empty list must stop
    // the test before that.
    ASSERT_EQ(particles->bursts.size(), 1u);
    EXPECT_EQ(particles->bursts[0].count, 20);

    auto* canvas = Get("Canvas").GetComponent<UI::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 2);
    GameObject& panel = Get("Panel");
    auto* rect = panel.GetComponent<UI::RectTransform>();
    auto* image = panel.GetComponent<UI::Image>();
    ASSERT_TRUE(rect && image);
    EXPECT_EQ(rect->anchorMax(), Vector2(1, 0));
    EXPECT_EQ(rect->sizeDelta(), Vector2(0, 200));
    EXPECT_EQ(rect->anchoredPosition(), Vector2(0, 40));
    EXPECT_EQ(image->shape, UI::Shape::RoundedRectangle);
    EXPECT_EQ(image->color.a, 0.5f);
    auto* label = Get("Label").GetComponent<UI::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "LEVEL 1");
    EXPECT_EQ(label->alignment, UI::TextAnchor::MiddleCenter);
    auto* slider = Get("Volume").GetComponent<UI::Slider>();
    ASSERT_NE(slider, nullptr);
    // The file asks for 25 with limits of 0 and 10, so the loaded slider must report 10.
    EXPECT_EQ(slider->value(), 10) << "kept in its range";

    // The anchored position survives the first frames' layout under a real canvas.
    tw.Step(2);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(0, 40));
    // The log was cleared in the fixture's constructor, so this covers the load and the two frames
    // stepped above. A component that loads with the right values but logs an error on its first
    // update fails here.
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// Loads one primitive after another and reads the renderer's bounds without stepping a frame in
// between, so the mesh must be complete when LoadScene returns. The object sits at (1, 2, 3) with
// no rotation or scale, which makes the bounds' size equal to the shape's own size and their
// centre equal to the position.
TEST_F(EngineComponents, PrimitiveMeshBoundsAreRightRightAfterLoad) {
    struct Case {
        const char* fields;
        Vector3 size;
    };
    // The expected sizes are full extents. A sphere of radius 1.5 is 3 wide. The capsule's height
    // of 3 includes its round ends, and its width is 2 * 0.5 = 1. The torus reaches 2 + 0.5 from
    // its centre, so it is 5 across, and its tube is 2 * 0.5 = 1 thick. The plane is flat in y and
    // the quad is flat in z.
    const Case cases[] = {
        {R"("kind": "Box", "size": [4, 0.2, 20])", {4, 0.2f, 20}},
        {R"("kind": "Sphere", "radius": 1.5)", {3, 3, 3}},
        {R"("kind": "Capsule", "radius": 0.5, "height": 3)", {1, 3, 1}},
        {R"("kind": "Cylinder", "radius": 1, "height": 2, "segments": 64)", {2, 2, 2}},
        {R"("kind": "Torus", "radius": 2, "minorRadius": 0.5, "segments": 64)", {5, 1, 5}},
        {R"("kind": "Plane", "size": [6, 0, 8])", {6, 0, 8}},
        {R"("kind": "Quad", "size": [2, 3, 0])", {2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // The case's fields are spliced into a complete scene, so each entry above has to be the
        // inside of a JSON object, without its outer braces.
        Write(
            "scenes/Stage.json",
            std::string(R"({"objects": [{"name": "P", "transform": {"position": [1, 2, 3]}, "components": [)"
                        R"({"type": "PrimitiveMesh", "fields": {)") +
                c.fields + "}}]}]}");
        // Each round rewrites the same path. Without this the load could be served from what was
        // cached for the previous shape.
        cache().Clear();
        ASSERT_NE(scenes().LoadScene("Stage"), nullptr) << scenes().lastError().Message();
        auto* r = Get("P").GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->mesh(), nullptr);
        Bounds b = r->bounds();
        for (int axis = 0; axis < 3; ++axis) {
            // The tolerance of 0.02 leaves room for round shapes, whose flat facets can fall
            // slightly short of the true radius.
            EXPECT_NEAR(b.size()[axis], c.size[axis], 0.02f) << "axis " << axis;
            EXPECT_NEAR(b.center[axis], Vector3(1, 2, 3)[axis], 0.02f) << "axis " << axis;
        }
        EXPECT_EQ(r->materialCount(), 1) << "a default material when none is given";
    }
}

// Goes through three ways a character can come to have its figure: built when a scene places the
// prefab, copied when a live object is cloned, and already present as a child in the file. In each
// case there must be one figure and not two.
TEST_F(EngineComponents, APrefabWithAPrimitiveMeshAndACharacterInstantiatesWithItsOwnMeshes) {
    Write("prefabs/Runner.json", R"({"name": "Runner", "components": [
        {"type": "PrimitiveMesh", "fields": {"kind": "Capsule", "radius": 0.3, "height": 1.8}},
        {"type": "CharacterModel", "fields": {"height": 1.6, "bodyColor": "#FF0000", "partsName": "Body"}}]})");
    // The scene's entry renames the instance to A, which is the name looked up below; the prefab's
    // root itself is called Runner.
    Write("scenes/Stage.json", R"({"objects": [{"prefab": "prefabs/Runner", "name": "A"}]})");
    ASSERT_NE(scenes().LoadScene("Stage"), nullptr) << scenes().lastError().Message();
    GameObject& a = Get("A");
    auto* model = a.GetComponent<CharacterModel>();
    // The figure has to exist straight after the load, before any frame is stepped. The partsName
    // in the prefab decides the name of the child that holds it, here Body.
    ASSERT_TRUE(model && model->parts());
    EXPECT_EQ(model->parts()->name(), "Body");
    EXPECT_EQ(a.transform().Find("Body") != nullptr, true);

    // The source of this clone is the live object A, whose Body child already exists, so the copy
    // arrives with a figure of its own. The step that follows gives the clone's components a frame
    // in which a second figure would show up.
    GameObject* b = world().Instantiate(a);
    ASSERT_NE(b, nullptr);
    tw.Step(1);
    // Counts the children by name instead of using Find, because a lookup that returns one child
    // could not tell one Body from two.
    int bodies = 0;
    for (int i = 0; i < b->transform().childCount(); ++i)
        bodies += b->transform().GetChild(i)->gameObject().name() == "Body";
    EXPECT_EQ(bodies, 1) << "a clone keeps its cloned figure and builds no second one";
    EXPECT_NE(b->GetComponent<MeshRenderer>()->mesh(), nullptr);

    // A file that already holds the figure (written back by a tool) still ends with one.
    Write("scenes/Stage.json", R"({"objects": [{"name": "A", "components": [{"type": "CharacterModel"}],
        "children": [{"name": "Character", "components": [{"type": "MeshRenderer"}]}]}]})");
    cache().Clear();
    ASSERT_NE(scenes().LoadScene("Stage"), nullptr) << scenes().lastError().Message();
    tw.Step(1);
    GameObject& saved = Get("A");
    ASSERT_EQ(saved.transform().childCount(), 1);
    EXPECT_EQ(&saved.transform().GetChild(0)->gameObject(), saved.GetComponent<CharacterModel>()->parts());
}

// An authoring tool that loads the stage and writes it back gets a file that loads the same; what
// was made in code on load (the floor's renderer) is written as a plain renderer, which the
// primitive mesh fills again.
TEST_F(EngineComponents, TheStageWrittenBackByTheSceneWriterLoadsTheSame) {
    // The text is parsed by hand here and not loaded through the scene manager, because the writer
    // needs the document and the objects built from it side by side.
    Json doc = Json::parse(kStage);
    // Ids must be in the document before it is built. The builder then knows its objects by those
    // ids, and the writer uses the same ids to match live objects to entries in the file.
    SceneWriter::AssignIds(doc);
    SceneWriter writer;
    // The built objects are parented under this one, so a single destroy removes them before the
    // scene is loaded again.
    GameObject* holder = world().ActiveScene().CreateGameObject("(holder)");
    // Declared outside the block because the list is needed after the builder has gone out of
    // scope.
    std::vector<GameObject*> roots;
    {
        ObjectBuilder builder(cache(), "scenes/Stage.json", holder->transform());
        ASSERT_TRUE(builder.BeginScene(std::make_shared<const Json>(doc)));
        // Building is done in steps. The loop repeats until Step returns true, and only then is it
        // meaningful to ask whether the build failed and to take the ids and top objects from it.
        while (!builder.Step(1u << 20)) {
        }
        ASSERT_FALSE(builder.failed()) << builder.error().Message();
        writer.Track(builder.ids());
        roots = builder.TopObjects();
    }
    // Two frames run before writing, so the writer sees objects that have been live and not only
    // freshly built ones.
    tw.Step(2);
    std::string error;
    // The output starts as a copy of the authored document, ids included, and Write then updates
    // it from the live objects.
    Json out = doc;
    ASSERT_TRUE(writer.Write(out, roots, error)) << error;
    // An entry in this list would mean that something was left out of the file, so the comparison
    // after the reload would no longer cover the whole stage.
    EXPECT_TRUE(writer.skipped.empty());
    // Done after Write, since the root pointers lead to objects under the holder, and before the
    // reload, so that two copies of the stage are not live at once.
    world().DestroyImmediate(holder);

    Write("scenes/Stage.json", out.dump(2));
    cache().Clear();
    ASSERT_NE(scenes().LoadScene("Stage"), nullptr) << scenes().lastError().Message();
    EXPECT_EQ(Get("Camera").GetComponent<Camera>()->rect, (Rect{0, 0, 1, 0.5f}));
    auto* particles = Get("Pickup").GetComponent<ParticleSystem>();
    EXPECT_EQ(particles->startSpeed.max, 3);
    EXPECT_EQ(particles->startSize.min, 0.2f);
    ASSERT_EQ(particles->bursts.size(), 1u) << "records stay as the file has them";
    EXPECT_EQ(Get("Panel").GetComponent<UI::RectTransform>()->anchoredPosition(), Vector2(0, 40));
    // The file first said 25 and the live slider was held at 10; after the round trip the value
    // must still be 10.
    EXPECT_EQ(Get("Volume").GetComponent<UI::Slider>()->value(), 10);
    GameObject& floor = Get("Floor");
    // The written file now holds a MeshRenderer entry next to the PrimitiveMesh. The primitive has
    // to fill that renderer; adding its own would make the count 2.
    EXPECT_EQ(floor.GetComponents<MeshRenderer>().size(), 1u);
    EXPECT_NEAR(floor.GetComponent<MeshRenderer>()->sharedMaterial()->color().g, 0xC5 / 255.0f, 1e-4f);
    EXPECT_NEAR(floor.GetComponent<MeshRenderer>()->bounds().size().z, 20, 1e-3f);
}

// A mesh collider from a file has no mesh field: it collides with the mesh its object's renderer
// is given after load, whichever component comes first.
TEST_F(EngineComponents, AMeshColliderFromAFileCollidesWithTheRendererMeshBuiltAfterLoad) {
    // Runs the same check with both component orders, since the order in the file must not decide
    // whether the collider finds its mesh.
    for (bool colliderFirst : {true, false}) {
        SCOPED_TRACE(colliderFirst ? "collider first" : "mesh first");
        std::string mesh = R"({"type": "PrimitiveMesh", "fields": {"kind": "Box", "size": [4, 1, 4]}})";
        std::string collider = R"({"type": "MeshCollider"})";
        Write("scenes/Stage.json", R"({"objects": [{"name": "Ground", "components": [)" +
                                       (colliderFirst ? collider + ", " + mesh : mesh + ", " + collider) +
                                       "]}]}");
        cache().Clear();
        ASSERT_NE(scenes().LoadScene("Stage"), nullptr) << scenes().lastError().Message();
        // One frame passes before the query, so the collider can pick up the mesh its renderer
        // received.
        tw.Step(1);
        RaycastHit hit;
        // The box is 1 high and centred on the origin, so its top lies at y = 0.5. A ray falling
        // from y = 5 travels 4.5 to reach it, well within the limit of 10, and x = z = 1 is inside
        // the half width of 2.
        ASSERT_TRUE(Physics::Raycast(Vector3(1, 5, 1), Vector3(0, -1, 0), hit, 10));
        EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
        EXPECT_EQ(hit.collider, Get("Ground").GetComponent<MeshCollider>());
    }
}

// One wrong value per family, refused at its exact place.
TEST_F(EngineComponents, AWrongFieldTypeInEachFamilyIsRefusedWithFileAndPointer) {
    // A pair of one component in JSON and the start of the message that its refusal must give. The
    // file name is left out here and put in front by the loop.
    struct Case {
        const char* component;
        const char* message;
    };
    // The pointer counts from zero through the scene, and each scene has one object with one
    // component, hence the shared /objects/0/components/0. Nested values extend it, as in
    // materials/0/shader, and an unknown key is itself the end of the pointer, as with _Colour.
    // Messages that stop early fix only the place and the opening words. The cases also show that
    // 1.5 is refused for an integer and not cut to 1, and that an enum wants its name and not a
    // number such as 2.
    const Case cases[] = {
        {R"({"type": "Camera", "fields": {"clearFlags": "Sky"}})",
         "/objects/0/components/0/fields/clearFlags: expected one of Skybox, SolidColor, Depth, Nothing "
         "(CameraClearFlags), got \"Sky\""},
        {R"({"type": "Camera", "fields": {"rect": [0, 0, 1]}})",
         "/objects/0/components/0/fields/rect: expected"},
        {R"({"type": "Light", "fields": {"intensity": "bright"}})",
         "/objects/0/components/0/fields/intensity: expected a number, got \"bright\""},
        {R"({"type": "PrimitiveMesh", "fields": {"kind": "Cone"}})",
         "/objects/0/components/0/fields/kind: expected one of Box, Sphere, Capsule, Cylinder, Torus, Plane, "
         "Quad (PrimitiveKind), got \"Cone\""},
        {R"({"type": "PrimitiveMesh", "fields": {"materials": [{"shader": "Glass"}]}})",
         "/objects/0/components/0/fields/materials/0/shader: expected a built-in shader (one of "},
        {R"({"type": "PrimitiveMesh", "fields": {"materials": [{"colors": {"_Colour": [1, 0, 0]}}]}})",
         "/objects/0/components/0/fields/materials/0/colors/_Colour: expected a colour property of shader "
         "Toon "
         "(one of _Color"},
        {R"({"type": "PrimitiveMesh", "fields": {"materials": [{"floats": {"_Outline": "thick"}}]}})",
         "/objects/0/components/0/fields/materials/0/floats/_Outline: expected a number, got \"thick\""},
        {R"({"type": "ParticleSystem", "fields": {"startSpeed": [1, 2, 3]}})",
         "/objects/0/components/0/fields/startSpeed: expected a number or a range [min, max]"},
        {R"({"type": "BoxCollider", "fields": {"size": 4}})",
         "/objects/0/components/0/fields/size: expected"},
        {R"({"type": "Rigidbody", "fields": {"isKinematic": "yes"}})",
         "/objects/0/components/0/fields/isKinematic: expected true or false, got \"yes\""},
        {R"({"type": "AudioSource", "fields": {"volume": [1]}})",
         "/objects/0/components/0/fields/volume: expected a number"},
        {R"({"type": "VideoPlayer", "fields": {"path": 3}})",
         "/objects/0/components/0/fields/path: expected a string, got 3"},
        {R"({"type": "VirtualCamera", "fields": {"priority": 1.5}})",
         "/objects/0/components/0/fields/priority: expected an integer"},
        {R"({"type": "RectTransform", "fields": {"anchoredPosition": "top"}})",
         "/objects/0/components/0/fields/anchoredPosition: expected"},
        {R"({"type": "Text", "fields": {"alignment": "Centre"}})",
         "/objects/0/components/0/fields/alignment: expected one of UpperLeft"},
        {R"({"type": "View", "fields": {"showAnimation": {"ease": "Bouncy"}}})",
         "/objects/0/components/0/fields/showAnimation/ease: expected one of Linear"},
        {R"({"type": "RenderSettingsSetter", "fields": {"fogMode": 2}})",
         "/objects/0/components/0/fields/fogMode: expected one of Linear, Exponential, ExponentialSquared"},
    };
    // A good scene is made active first, so the loop can show that a refused load leaves it in
    // place.
    ASSERT_NE(scenes().LoadScene("Stage"), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        Write("scenes/Bad.json",
              std::string(R"({"objects": [{"name": "x", "components": [)") + c.component + "]}]}");
        // Bad.json is rewritten for each case, so the cached content must go, or a case could be
        // judged by the file of the one before it.
        cache().Clear();
        Log::ClearEntries();
        EXPECT_EQ(scenes().LoadScene("Bad"), nullptr);
        EXPECT_EQ(scenes().lastError().file, "scenes/Bad.json");
        // A substring search, so a shortened expectation still matches a longer message. The file
        // name is joined to the pointer here, which also checks that the two appear next to each
        // other and in this order.
        EXPECT_NE(scenes().lastError().Message().find(std::string("scenes/Bad.json: ") + c.message),
                  std::string::npos)
            << scenes().lastError().Message();
        EXPECT_EQ(scenes().GetActiveScene().name(), "Stage");
    }
}

// Scenes name components only through the registry, so this holds only when the engine and the
// game are linked whole into the program: nothing in this suite calls their registration files.
TEST(EngineComponentRegistry, EveryEngineAndGameComponentIsRegisteredInAProgramThatNeverNamesThem) {
    // The names are plain strings, so this list refers to no component type. If a registration is
    // left out of the program, Find returns null and the message prints the name. A new component
    // is covered only once its name is added here.
    for (const char* name : {"Camera",
                             "Light",
                             "MeshRenderer",
                             "SkinnedMeshRenderer",
                             "ParticleSystem",
                             "TrailRenderer",
                             "SpriteRenderer",
                             "BrightnessSaturationContrastPass",
                             "DepthPass",
                             "GreyscalePass",
                             "PrimitiveMesh",
                             "CharacterModel",
                             "RenderSettingsSetter",
                             "BoxCollider",
                             "SphereCollider",
                             "CapsuleCollider",
                             "MeshCollider",
                             "Rigidbody",
                             "CharacterJoint",
                             "AudioSource",
                             "AudioListener",
                             "VideoPlayer",
                             "VirtualCamera",
                             "Canvas",
                             "RectTransform",
                             "Image",
                             "Text",
                             "Button",
                             "Toggle",
                             "Slider",
                             "CanvasGroup",
                             "View",
                             "Progressor",
                             "Shine",
                             "PathFollower"})
        EXPECT_NE(ComponentRegistry::Find(name), nullptr) << name;
}

} // namespace
} // namespace ContentTest

namespace ContentTest {
namespace {

// The example stage shipped under content/prefabs draws something and measures right once placed.
TEST(ShippedExampleStage, InstantiatesWithACameraALightAndAYellowFloor) {
    ::Test::TestWorld tw;
    // This test does not use the content fixture: it writes no files of its own and reads the
    // prefab from the program's real content through Resources.
    GameObject* prefab = Resources::Load<GameObject>("prefabs/ExampleStage");
    ASSERT_NE(prefab, nullptr);
    // What Load returns is the template, so the checks below look at a placed copy of it.
    GameObject* stage = tw.world().Instantiate(*prefab);
    ASSERT_NE(stage, nullptr);
    EXPECT_NE(Camera::main(), nullptr);
    // Find searches from the placed stage's root, so Sun and Floor have to stay children under
    // these names in the prefab.
    EXPECT_NE(stage->transform().Find("Sun")->gameObject().GetComponent<Light>(), nullptr);
    auto* floor = stage->transform().Find("Floor")->gameObject().GetComponent<MeshRenderer>();
    ASSERT_TRUE(floor && floor->mesh());
    EXPECT_NEAR(floor->bounds().size().z, 20, 1e-3f);
    // The top face of the floor, not its centre, is expected at height 0. With a box 0.2 thick,
    // for example, that means a centre at y = -0.1.
    EXPECT_NEAR(floor->bounds().max().y, 0, 1e-3f);
    EXPECT_NE(RenderSettings::Get().skybox, nullptr);
    tw.Step(3);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

} // namespace
} // namespace ContentTest
