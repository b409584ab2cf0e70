// How fields name render assets: materials (a shared material file by path, or written inline),
// textures (PNG files) and meshes (a primitive by its parameters, or a stored mesh file). Each is
// kept once per path or per shape by the content cache and shared by every field that names it.
#include <fmt/format.h>

#include "engine/content/AssetRef.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MaterialSpec.h"
#include "engine/render/PrimitiveMesh.h"

namespace Engine {

// The same names as the PrimitiveMesh component's (RenderContent.cpp).
DR_ENUM_NAMES(PrimitiveKind, {"Box", PrimitiveKind::Box}, {"Sphere", PrimitiveKind::Sphere},
              {"Capsule", PrimitiveKind::Capsule}, {"Cylinder", PrimitiveKind::Cylinder},
              {"Torus", PrimitiveKind::Torus}, {"Plane", PrimitiveKind::Plane}, {"Quad", PrimitiveKind::Quad})

namespace {
using ContentDetail::Describe;
// The list goes to FromFile as the accepted extensions. DecodeTexture reads PNG alone, so another
// entry here would need a decoder to match.
constexpr std::string_view kPng[] = {".png"};

// Returns null once the context holds an error. An inline object goes straight to Build with no
// AssetRef lookup, so two fields with the same inline text each run Build. A path goes through
// FromJsonFile, and the lambda below serves as its parser.
std::shared_ptr<Material> ReadMaterial(const Json& j, ReadContext& ctx) {
    if (j.is_object()) {
        MaterialSpec spec;
        if (!ReadValue(j, spec, ctx)) return nullptr;
        return spec.Build();
    }
    if (!j.is_string()) {
        ctx.Fail("a material: the path of a material file (\"materials/Enemy\") or one written inline "
                 "{\"shader\": \"Toon\", ...}, got " +
                 Describe(j));
        return nullptr;
    }
    const std::string& path = j.get_ref<const std::string&>();
    // `path` refers to the string inside `j`. The lambda captures a copy of it, so the parser does
    // not depend on `j` staying alive.
    return AssetRef::FromJsonFile<Material>(path, ctx,
                                            [path](const Json& doc, ReadContext& c) -> MaterialPtr {
                                                MaterialSpec spec;
                                                if (!ReadValue(doc, spec, c)) return nullptr;
                                                // A name written in the file wins; otherwise the
                                                // material goes by its content path.
                                                if (spec.name.empty()) spec.name = path;
                                                return spec.Build();
                                            });
}

// On a decoding failure this returns null and leaves the reason in `why`, filled by DecodePng.
std::shared_ptr<Texture> DecodeTexture(const std::string& bytes, const std::string& path, std::string& why) {
    auto image = DecodePng(bytes, &why);
    if (!image) return nullptr;
    auto t = Texture::Create(image->width, image->height);
    t->name = path;
    // The picture is stored top row first; textures keep the bottom row first, as GL samples them.
    size_t row = size_t(image->width) * 4;
    // With a height of 3, source row 0 lands in row 2, row 1 stays in place and row 2 lands in row
    // 0. At 4 bytes per pixel a width of 2 makes `row` 8. The copy does not grow `pixels`, so it
    // relies on Create having sized it for the whole picture.
    for (int y = 0; y < image->height; ++y)
        std::copy_n(image->rgba.begin() + std::ptrdiff_t(row * y), row,
                    t->pixels.begin() + std::ptrdiff_t(row * (image->height - 1 - y)));
    return t;
}

std::shared_ptr<Texture> ReadTexture(const Json& j, ReadContext& ctx) {
    if (!j.is_string()) {
        ctx.Fail("the path of a .png file inside the content folder, got " + Describe(j));
        return nullptr;
    }
    return AssetRef::FromFile<Texture>(j.get<std::string>(), ctx, kPng, DecodeTexture);
}

// A stored mesh: {"positions": [[x, y, z], ...], "normals": [...], "uvs": [[u, v], ...],
// "colors": [...], "submeshes": [[0, 1, 2, ...], ...]}.
struct StoredMesh {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::vector<uint32_t>> submeshes;
    // Besides reading the arrays this checks that they agree, so that ReadMesh can move them into
    // a Mesh without looking at them again. It stops at the first problem.
    void FromJson(JsonReader& r) {
        r.Field("positions", positions)
            .Field("normals", normals)
            .Field("uvs", uvs)
            .Field("colors", colors)
            .Field("submeshes", submeshes);
        // After a failed field the arrays may be incomplete, and the checks below would report
        // errors that merely follow from the first.
        if (!r.ok()) return;
        size_t n = positions.size();
        if (n == 0) {
            r.Fail("positions", "at least one vertex");
            return;
        }
        // The optional arrays may be empty, otherwise they must match the positions one to one.
        // With 4 positions, 0 or 4 normals pass and 3 fail.
        for (auto [key, size] :
             {std::pair{"normals", normals.size()}, {"uvs", uvs.size()}, {"colors", colors.size()}})
            if (size != 0 && size != n) {
                r.Fail(key, fmt::format("one entry per vertex ({}), got {}", n, size));
                return;
            }
        if (submeshes.empty()) {
            r.Fail("submeshes", "at least one list of triangle indices");
            return;
        }
        for (size_t s = 0; s < submeshes.size(); ++s) {
            // 6 indices make two triangles and 7 are refused. An empty list passes, since 0 is a
            // multiple of 3, and keeps its place among the submeshes.
            if (submeshes[s].size() % 3 != 0) {
                PointerScope scope(r.context(), "submeshes");
                PointerScope item(r.context(), s);
                r.context().Fail(
                    fmt::format("whole triangles (a multiple of 3 indices), got {}", submeshes[s].size()));
                return;
            }
            // With 4 vertices the valid indices are 0 to 3. The three nested scopes place the
            // error at the exact submesh and index.
            for (size_t i = 0; i < submeshes[s].size(); ++i)
                if (submeshes[s][i] >= n) {
                    PointerScope scope(r.context(), "submeshes");
                    PointerScope item(r.context(), s);
                    PointerScope index(r.context(), i);
                    r.context().Fail(fmt::format("a vertex index below {}, got {}", n, submeshes[s][i]));
                    return;
                }
        }
    }
};

struct PrimitiveRecord {
    PrimitiveShape shape;
    // Fills the PrimitiveShape directly, since ReadMesh needs its Key() to find a shared mesh and
    // its Build() to make one.
    void FromJson(JsonReader& r) {
        r.Field("primitive", shape.kind)
            .Field("size", shape.size)
            .Field("radius", shape.radius)
            .Field("height", shape.height)
            .Field("minorRadius", shape.minorRadius)
            .Field("segments", shape.segments)
            .Field("rings", shape.rings);
    }
};

std::shared_ptr<Mesh> ReadMesh(const Json& j, ReadContext& ctx) {
    // The "primitive" key is what marks an object as a shape. An object without it is no string
    // either, so it ends in the error below.
    if (j.is_object() && j.contains("primitive")) {
        PrimitiveRecord p;
        if (!ReadValue(j, p, ctx)) return nullptr;
        // Shapes with equal keys share one mesh. The builder holds `p` by reference, so it may run
        // during this call but must not be kept for later.
        return AssetRef::Shared<Mesh>(ctx, "primitive " + p.shape.Key(), [&p] { return p.shape.Build(); });
    }
    if (!j.is_string()) {
        ctx.Fail("a mesh: the path of a mesh file (\"meshes/Rock\") or a primitive {\"primitive\": \"Box\", "
                 "\"size\": [1, 1, 1]}, got " +
                 Describe(j));
        return nullptr;
    }
    const std::string& path = j.get_ref<const std::string&>();
    return AssetRef::FromJsonFile<Mesh>(path, ctx, [path](const Json& doc, ReadContext& c) -> MeshPtr {
        StoredMesh stored;
        // FromJson has checked the arrays by the time this succeeds, so the moves below hand over
        // a consistent mesh.
        if (!ReadValue(doc, stored, c)) return nullptr;
        auto m = std::make_shared<Mesh>();
        m->name = path;
        m->positions = std::move(stored.positions);
        m->normals = std::move(stored.normals);
        m->uvs = std::move(stored.uvs);
        m->colors = std::move(stored.colors);
        m->submeshes = std::move(stored.submeshes);
        return m;
    });
}

} // namespace

DR_ASSET_LOADER(Material, "material", ReadMaterial);
DR_ASSET_LOADER(Texture, "texture", ReadTexture);
DR_ASSET_LOADER(Mesh, "mesh", ReadMesh);

} // namespace Engine
