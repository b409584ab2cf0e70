// Fields that name assets by content path: every kind loads from a scene file and is one shared
// asset for all its users; bad paths are refused at the field that names them.
#include <functional>

#include "ContentFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"

namespace ContentTest {
namespace {

// One field of every asset kind.
class AssetUser : public Component {
    // The macro makes the class usable by REGISTER_COMPONENT below, which must name every field a
    // scene file may set.
    DR_COMPONENT(AssetUser)
public:
    MaterialPtr material;
    TexturePtr texture;
    MeshPtr mesh;
    std::shared_ptr<UI::Sprite> sprite;
    std::shared_ptr<UI::Font> font;
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AnimationCurve> curve;
    Ref<GameObject> prefab;
};

// These strings are the JSON keys under "fields" in the scenes below, and they also appear in
// error pointers: a bad "synth" inside "clip" is reported at /clip/synth.
REGISTER_COMPONENT(AssetUser) {
    fields.Add("material", &AssetUser::material)
        .Add("texture", &AssetUser::texture)
        .Add("mesh", &AssetUser::mesh)
        .Add("sprite", &AssetUser::sprite)
        .Add("font", &AssetUser::font)
        .Add("clip", &AssetUser::clip)
        .Add("curve", &AssetUser::curve)
        .Add("prefab", &AssetUser::prefab);
}

class AssetReferences : public ContentFixture {
protected:
    // Writes one good file of each asset kind before the test body runs. The build list has to
    // name both scenes, because a request for a scene outside it is refused; LoadTwo then rewrites
    // Scene.json and Refusal rewrites Bad.json.
    AssetReferences() {
        WriteBuild({"Scene", "Bad"});
        // A 4 x 2 picture: left half red, right half blue, top row half transparent.
        Image img;
        img.width = 4;
        img.height = 2;
        // Pixels are appended row by row from the top, four bytes each, so the order of the two
        // loops matters. The result is 4 x 2 x 4 = 32 bytes, and y == 0 is the half transparent
        // row.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                bool left = x < 2;
                img.rgba.insert(img.rgba.end(), {uint8_t(left ? 255 : 0), 0, uint8_t(left ? 0 : 255),
                                                 uint8_t(y == 0 ? 128 : 255)});
            }
        std::filesystem::create_directories(dir.File("textures"));
        // The checks here are EXPECT because GoogleTest's ASSERT macros return from the function,
        // which a constructor does not allow.
        EXPECT_TRUE(WritePng(dir.File("textures/Two.png"), img));
        std::filesystem::create_directories(dir.File("audio"));
        EXPECT_TRUE(Synth::Pop()->SaveWav(dir.File("audio/Pop.wav")));
        auto font = UI::Font::Default();
        EXPECT_TRUE(font) << "fonts-dejavu-core is installed";
        // The failed EXPECT above does not stop the constructor, so the pointer is tested again
        // before it is dereferenced.
        if (font) {
            std::filesystem::create_directories(dir.File("fonts"));
            std::error_code ec;
            // The error_code overload reports a failed copy through ec, so it shows up as an
            // ordinary test failure with a reason rather than as a thrown exception.
            std::filesystem::copy_file(font->path(), dir.File("fonts/Body.ttf"), ec);
            EXPECT_FALSE(ec) << "copying " << font->path() << ": " << ec.message();
        }
        // The material names a texture of its own, so loading it has to follow a second reference;
        // the material case checks that picture's width of 4 as proof.
        Write("materials/Red.json", R"({"shader": "Toon", "colors": {"_Color": "#FF0000"},
                                       "textures": {"_MainTex": "textures/Two.png"}})");
        // Sprite rectangles are x, y, width, height in pixels. "blue" starts at x = 2 of 4, which
        // is why the atlas case expects uvMin.x to be 0.5.
        Write("ui/Icons.json",
              R"({"texture": "textures/Two.png", "sprites": {"red": [0, 0, 2, 2], "blue": [2, 0, 2, 2]}})");
        // One submesh of three indices makes exactly one triangle, the count the stored mesh case
        // expects.
        Write("meshes/Tri.json",
              R"({"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "uvs": [[0, 0], [1, 0], [0, 1]],
                                    "submeshes": [[0, 1, 2]]})");
        // The keys sit at time 0 with value 0 and at time 2 with value 2, so the curve case
        // expects 1 halfway, at time 1.
        Write("curves/Ramp.json", R"({"keys": [[0, 0, 0, 1], [2, 2, 1, 0]]})");
        Write("prefabs/P.json", R"({"name": "P"})");
    }

    // Loads a scene of two objects whose AssetUser has `fields`; null on refusal.
    std::pair<AssetUser*, AssetUser*> LoadTwo(const std::string& fields) {
        // The argument is the inside of the "fields" object without its braces, for example
        // "texture": "textures/Two.png". The same text goes into both objects, so both name the
        // same asset.
        std::string user = R"({"type": "AssetUser", "fields": {)" + fields + "}}";
        Write("scenes/Scene.json", R"({"objects": [{"name": "A", "components": [)" + user +
                                       R"(]}, {"name": "B", "components": [)" + user + "]}]}");
        Scene* s = scenes().LoadScene("Scene");
        EXPECT_NE(s, nullptr) << scenes().lastError().Message();
        // The EXPECT above only records the refusal, so the null pair tells the caller to stop;
        // callers must test it before using either pointer.
        if (!s) return {nullptr, nullptr};
        return {s->Find("A")->GetComponent<AssetUser>(), s->Find("B")->GetComponent<AssetUser>()};
    }

    // Takes the whole scene text, unlike LoadTwo, and hands back the message of the failed load.
    // That message starts with the file and JSON pointer, which lets callers check where the fault
    // was reported as well as what it was.
    std::string Refusal(const std::string& sceneText) {
        Write("scenes/Bad.json", sceneText);
        EXPECT_EQ(scenes().LoadScene("Bad"), nullptr);
        return scenes().lastError().Message();
    }
};

// One row of the table of asset kinds. A single test body serves them all because the differences
// are kept in the two functions.
struct KindCase {
    const char* what;
    std::string fields;
    // Returns the asset's address as an untyped pointer, so that assets of different types can be
    // compared for identity by the same code. It is null if the field was not filled.
    std::function<const void*(const AssetUser&)> get;
    // Looks inside the loaded asset, to show that it holds the file's data and not merely that
    // something was created. It runs only after the pointer is known not to be null.
    std::function<void(const AssetUser&)> check;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in failures; without
// it the struct would be shown as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.what; }

// Stored JSON assets are named without their extension, as in "materials/Red" for
// materials/Red.json, while pictures, fonts and sounds keep theirs. An asset may also be described
// in place by an object, such as a primitive mesh or a synthesised clip, and it must be shared
// just like one from a file. A new row needs a name that stays unique once its spaces are removed.
const KindCase kKinds[] = {
    {"material file", R"("material": "materials/Red")", [](auto& u) { return u.material.get(); },
     [](auto& u) {
         EXPECT_EQ(u.material->color(), Color(1, 0, 0, 1));
         // This has to be an ASSERT, since the next line dereferences the texture.
         ASSERT_TRUE(u.material->mainTexture());
         EXPECT_EQ(u.material->mainTexture()->width, 4);
     }},
    {"texture", R"("texture": "textures/Two.png")", [](auto& u) { return u.texture.get(); },
     [](auto& u) {
         // The height is asserted first so that the index into the second row below is known to be
         // in range.
         ASSERT_EQ(u.texture->height, 2);
         // Rows run bottom to top: the file's top row (half transparent) is the last one.
         EXPECT_EQ(u.texture->pixels[3], 255);
         // A row is 4 pixels of 4 bytes, so the second row starts at byte 16 and the alpha of its
         // first pixel is byte 19.
         EXPECT_EQ(u.texture->pixels[4 * 4 + 3], 128);
     }},
    {"primitive mesh", R"("mesh": {"primitive": "Sphere", "radius": 2})",
     [](auto& u) { return u.mesh.get(); }, [](auto& u) { EXPECT_NEAR(u.mesh->bounds().size().x, 4, 0.01f); }},
    {"stored mesh", R"("mesh": "meshes/Tri")", [](auto& u) { return u.mesh.get(); },
     [](auto& u) { EXPECT_EQ(u.mesh->triangleCount(), 1u); }},
    {"whole picture sprite", R"("sprite": "textures/Two.png")", [](auto& u) { return u.sprite.get(); },
     [](auto& u) { EXPECT_EQ(u.sprite->uvMax, Vector2(1, 1)); }},
    {"sprite rectangle", R"("sprite": {"texture": "textures/Two.png", "rect": [2, 0, 2, 1]})",
     [](auto& u) { return u.sprite.get(); },
     [](auto& u) {
         // The top-right quarter: from the top-left in pixels, bottom-up in uv.
         EXPECT_EQ(u.sprite->uvMin, Vector2(0.5f, 0.5f));
         // The rectangle [2, 0, 2, 1] spans x from 2/4 to 4/4, and the upper one of two rows, so v
         // runs from 1 - 1/2 = 0.5 up to 1.
         EXPECT_EQ(u.sprite->uvMax, Vector2(1, 1));
     }},
    {"atlas sprite", R"("sprite": {"atlas": "ui/Icons", "sprite": "blue"})",
     [](auto& u) { return u.sprite.get(); }, [](auto& u) { EXPECT_EQ(u.sprite->uvMin.x, 0.5f); }},
    {"font file", R"("font": "fonts/Body.ttf")", [](auto& u) { return u.font.get(); },
     [](auto& u) { EXPECT_GT(u.font->Advance(u.font->GlyphIndex('W')), 0.3f); }},
    {"installed font family", R"("font": {"family": "DejaVu Sans", "style": "Bold"})",
     [](auto& u) { return u.font.get(); }, [](auto& u) { EXPECT_EQ(u.font->family(), "DejaVu Sans"); }},
    {"wav clip", R"("clip": "audio/Pop.wav")", [](auto& u) { return u.clip.get(); },
     [](auto& u) { EXPECT_EQ(u.clip->samples(), Synth::Pop()->samples()); }},
    {"synthesised clip", R"("clip": {"synth": "coin"})", [](auto& u) { return u.clip.get(); },
     [](auto& u) { EXPECT_EQ(u.clip->samples(), Synth::Coin()->samples()); }},
    {"curve file", R"("curve": "curves/Ramp")", [](auto& u) { return u.curve.get(); },
     [](auto& u) { EXPECT_FLOAT_EQ(u.curve->Evaluate(1), 1); }},
    {"prefab", R"("prefab": {"prefab": "prefabs/P"})", [](auto& u) { return u.prefab.get(); },
     [](auto& u) { EXPECT_EQ(u.prefab->name(), "P"); }},
};

// GoogleTest builds a new fixture for each row, so every kind starts with its own world and
// content folder and cannot find an asset left over from another row.
class AssetKinds : public AssetReferences, public ::testing::WithParamInterface<KindCase> {};

TEST_P(AssetKinds, LoadFromASceneFileAsOneAssetSharedByItsUsers) {
    const KindCase& c = GetParam();
    auto [a, b] = LoadTwo(c.fields);
    ASSERT_TRUE(a && b);
    // Checked before the comparison below, because two unfilled fields would both be null and
    // would count as equal.
    ASSERT_NE(c.get(*a), nullptr);
    EXPECT_EQ(c.get(*a), c.get(*b)) << "two users of one asset share it";
    c.check(*a);
    // A second scene naming it again (replacing the first) gets the same asset while the cache holds it.
    const void* first = c.get(*a);
    // The address in "first" was taken before this call because a and b belong to the scene that
    // is about to be replaced. From here on only a2 and b2 may be dereferenced.
    auto [a2, b2] = LoadTwo(c.fields);
    ASSERT_TRUE(a2);
    EXPECT_EQ(c.get(*a2), first);
}

// GoogleTest allows only letters, digits and underscores in these names, so "primitive mesh"
// becomes "primitivemesh".
INSTANTIATE_TEST_SUITE_P(Kinds, AssetKinds, ::testing::ValuesIn(kKinds), [](const auto& info) {
    std::string n = info.param.what;
    std::erase(n, ' ');
    return n;
});

// Covers the two ways to reach a renderer's material: sharedMaterial() gives the common one for
// reading, and writing through material() gives the renderer a copy of its own.
TEST_F(AssetReferences, AWriteToOneRenderersMaterialLeavesTheSharedOneAndTheOtherRendererAlone) {
    Write("scenes/Scene.json", R"({"objects": [
        {"name": "A", "components": [{"type": "MeshRenderer", "fields": {"mesh": {"primitive": "Box"}, "materials": ["materials/Red"]}}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "fields": {"mesh": {"primitive": "Box"}, "materials": ["materials/Red"]}}]}]})");
    Scene* s = scenes().LoadScene("Scene");
    ASSERT_NE(s, nullptr) << scenes().lastError().Message();
    auto* a = s->Find("A")->GetComponent<MeshRenderer>();
    auto* b = s->Find("B")->GetComponent<MeshRenderer>();
    // Holding a MaterialPtr keeps the original alive and comparable after A has moved on to its
    // copy.
    MaterialPtr shared = b->sharedMaterial();
    // Everything below rests on both renderers starting with the same material, so the test stops
    // here if they do not.
    ASSERT_EQ(a->sharedMaterial(), shared);
    EXPECT_EQ(a->mesh(), b->mesh());

    // The count also covers materials made while the scene loaded, so only its change from this
    // point says anything.
    uint64_t before = Material::CreatedCount();
    EXPECT_EQ(a->sharedMaterial()->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(Material::CreatedCount(), before) << "reading the shared material copies nothing";

    // After this line A has a blue material of its own, while B and the original must still be
    // red. The copy is expected to be shallow: its texture is the same object as before.
    a->material()->SetMainColor(Color(0, 0, 1, 1));
    EXPECT_NE(a->sharedMaterial(), shared) << "the write made the renderer its own copy";
    EXPECT_EQ(a->sharedMaterial()->color(), Color(0, 0, 1, 1));
    EXPECT_EQ(shared->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(a->sharedMaterial()->mainTexture(), shared->mainTexture())
        << "the copy keeps the shared texture";
}

TEST_F(AssetReferences, BadPathsAreRefusedAtTheFieldThatNamesThem) {
    std::filesystem::create_directories(dir.File("outside"));
    Write("outside/Secret.png", "not in content");
    // A link inside the content folder that leads out of it.
    TempDir other;
    // The link's target really exists, so a refusal cannot be put down to a missing file. The
    // temporary stream closes at the end of the statement, which leaves the file complete before
    // it is linked.
    std::ofstream(other.File("Elsewhere.png")) << "x";
    std::filesystem::create_symlink(other.File("Elsewhere.png"), dir.File("textures/Link.png"));
    // Each pair holds the field's JSON and a part of the expected message. An expectation that
    // starts with a slash also pins the pointer inside the field. The rectangle [3, 0, 2, 2] fails
    // because 3 + 2 = 5 goes past the width of 4, and the curve fails at /keys/1 because time 0
    // follows time 1.
    const std::pair<std::string, std::string> cases[] = {
        {R"("texture": "../outside/Secret.png")", "expected a relative path inside the content folder"},
        {R"("texture": "/etc/passwd.png")", "expected a relative path inside the content folder"},
        {R"("texture": "textures/None.png")", "expected an existing content file"},
        {R"("texture": "textures/Link.png")",
         "expected a file inside the content folder, got \"textures/Link.png\""},
        {R"("texture": "materials/Red.json")", "expected the path of a .png file"},
        {R"("material": "materials/None")", "expected an existing content file"},
        {R"("material": "../materials/Red")", "expected a relative path inside the content folder"},
        {R"("clip": {"synth": "boom"})", "/clip/synth: expected a synthesised preset (one of tick"},
        {R"("sprite": {"atlas": "ui/Icons", "sprite": "green"})",
         "/sprite/sprite: expected a sprite of the atlas ui/Icons (one of blue, red), got \"green\""},
        {R"("sprite": {"texture": "textures/Two.png", "rect": [3, 0, 2, 2]})",
         "/sprite/rect: expected a rectangle [x, y, width, height] inside the 4 x 2 picture"},
        {R"("font": {"family": "No Such Family Anywhere"})", "/font: expected an installed font family"},
        {R"("curve": {"keys": [[1, 0], [0, 1]]})", "/curve/keys/1: expected keys in rising time order"},
    };
    for (auto& [fields, expected] : cases) {
        // Adds the row's JSON to any failure below, since all rows share the same lines.
        SCOPED_TRACE(fields);
        std::string message =
            Refusal(R"({"objects": [{"name": "x", "components": [{"type": "AssetUser", "fields": {)" +
                    fields + "}}]}]}");
        // This fixed prefix shows that the fault is placed in the scene file under the component's
        // fields; the second check covers the part that differs by row.
        EXPECT_NE(message.find("scenes/Bad.json: /objects/0/components/0/fields/"), std::string::npos)
            << message;
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
}

// Here the path is good but the file behind it is not. The message must give the place inside that
// file first and then, in brackets, the scene field that led to it.
TEST_F(AssetReferences, AFaultInsideANamedFileIsReportedInThatFileForTheFieldThatNamedIt) {
    // The key differs from the "_Color" used by the good material, so it is the property name that
    // is refused and not its value.
    Write("materials/Bad.json", R"({"shader": "Toon", "colors": {"_Colour": "#FF0000"}})");
    Write("textures/Broken.png", "these bytes are no picture");
    // With a single position the only valid index is 0. The 5 is the third entry of the first
    // submesh, hence the pointer /submeshes/0/2.
    Write("meshes/Bad.json", R"({"positions": [[0, 0, 0]], "submeshes": [[0, 0, 5]]})");
    const std::pair<std::string, std::string> cases[] = {
        {R"("material": "materials/Bad")",
         "materials/Bad.json: /colors/_Colour: expected a colour property of shader Toon"},
        {R"("texture": "textures/Broken.png")", "textures/Broken.png: (document): expected a PNG image"},
        {R"("mesh": "meshes/Bad")",
         "meshes/Bad.json: /submeshes/0/2: expected a vertex index below 1, got 5"},
    };
    for (auto& [fields, expected] : cases) {
        SCOPED_TRACE(fields);
        std::string message =
            Refusal(R"({"objects": [{"name": "x", "components": [{"type": "AssetUser", "fields": {)" +
                    fields + "}}]}]}");
        EXPECT_NE(message.find(expected), std::string::npos) << message;
        // The closing part of the message is checked separately, as it is the same for every row
        // up to the field name.
        EXPECT_NE(message.find("(referenced from scenes/Bad.json: /objects/0/components/0/fields/"),
                  std::string::npos)
            << message;
    }
}

} // namespace
} // namespace ContentTest

namespace ContentTest {
namespace {

// Copies of a prefab share the meshes and materials of its primitive parts: a copy builds none.
TEST_F(AssetReferences, PrefabCopiesShareTheirPartsMeshesAndMaterials) {
    // The three parts differ in where their material comes from: a file, an object written in
    // place, or nothing at all. Hat and Plain have the same kind and size, so they should end up
    // with one mesh.
    Write("prefabs/Figure.json", R"({"name": "Figure", "children": [
        {"name": "Body", "components": [{"type": "PrimitiveMesh", "fields": {"kind": "Capsule", "materials": ["materials/Red"]}}]},
        {"name": "Hat", "components": [{"type": "PrimitiveMesh", "fields": {"kind": "Box", "size": [1, 0.2, 1],
            "materials": [{"shader": "Toon", "colors": {"_Color": "#00FF00"}}]}}]},
        {"name": "Plain", "components": [{"type": "PrimitiveMesh", "fields": {"kind": "Box", "size": [1, 0.2, 1]}}]}]})");
    Write(
        "scenes/Scene.json",
        R"({"objects": [{"prefab": "prefabs/Figure", "name": "A"}, {"prefab": "prefabs/Figure", "name": "B"}]})");
    Scene* s = scenes().LoadScene("Scene");
    ASSERT_NE(s, nullptr) << scenes().lastError().Message();
    // The name must be that of a direct part of the figure, because the found transform is
    // dereferenced at once. The prefab lists only PrimitiveMesh, yet a MeshRenderer has to be
    // found on each part.
    auto part = [&](GameObject* root, const char* name) {
        return root->transform().Find(name)->gameObject().GetComponent<MeshRenderer>();
    };
    GameObject* a = s->Find("A");
    GameObject* b = s->Find("B");
    for (const char* name : {"Body", "Hat", "Plain"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(part(a, name) && part(b, name));
        EXPECT_EQ(part(a, name)->mesh(), part(b, name)->mesh());
        EXPECT_EQ(part(a, name)->sharedMaterial(), part(b, name)->sharedMaterial());
    }
    // Hat and Plain have different materials, so this shows that the mesh is shared by its shape
    // alone.
    EXPECT_EQ(part(a, "Hat")->mesh(), part(a, "Plain")->mesh()) << "one shape, one mesh";

    // Both counters are read after the scene has loaded, so any increase below comes from the
    // copy.
    uint64_t meshes = MeshBuilder::BuiltCount(), materials = Material::CreatedCount();
    GameObject* c = world().Instantiate(*a);
    // One step is run before counting, so that work the copy puts off until then would be noticed
    // too.
    tw.Step(1);
    EXPECT_EQ(MeshBuilder::BuiltCount(), meshes);
    EXPECT_EQ(Material::CreatedCount(), materials);
    EXPECT_EQ(part(c, "Body")->mesh(), part(a, "Body")->mesh());

    // A write to the copy's Hat must not reach A's, which keeps the green #00FF00 from the prefab,
    // that is (0, 1, 0, 1).
    part(c, "Hat")->material()->SetMainColor(Color(0, 0, 1, 1));
    EXPECT_EQ(part(a, "Hat")->sharedMaterial()->color(), Color(0, 1, 0, 1))
        << "a copy's own material stays its own";
}

} // namespace
} // namespace ContentTest
