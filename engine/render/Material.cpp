/*
 * Stores shader properties as a searched list of names and values, and holds the table of built-in
 * shaders that seeds new materials. Setters go through Slot, which finds or adds an entry, and
 * getters go through Find and fall back when the name or kind does not fit. Constructing a
 * material by shader name copies that shader's property list, blend mode and queue from the table.
 * Both constructors raise one shared counter, which is how CreatedCount includes copies.
 */
#include "engine/render/Material.h"

#include <atomic>

#include "engine/core/Log.h"

namespace Engine {

// The pointer leads into the vector, so adding a name or clearing the set can leave it dangling.
const MaterialValue* PropertySet::Find(std::string_view name) const {
    for (auto& [n, v] : _values)
        if (n == name) return &v;
    return nullptr;
}

// An existing entry keeps its place, value and texture and only changes kind, so the setter must
// overwrite what no longer applies. The reference holds only until the next entry is added.
MaterialValue& PropertySet::Slot(std::string_view name, MaterialValue::Kind kind) {
    for (auto& [n, v] : _values)
        if (n == name) {
            v.kind = kind;
            return v;
        }
    _values.emplace_back(std::string(name), MaterialValue{kind, Vector4(0), nullptr});
    return _values.back().second;
}

void PropertySet::SetFloat(std::string_view name, float v) {
    auto& s = Slot(name, MaterialValue::Kind::Float);
    s.value = Vector4(v, 0, 0, 0);
    // Drops a texture set earlier under this name, so the entry does not keep holding it.
    s.texture.reset();
}
void PropertySet::SetVector(std::string_view name, const Vector4& v) {
    auto& s = Slot(name, MaterialValue::Kind::Vector);
    s.value = v;
    s.texture.reset();
}
void PropertySet::SetTexture(std::string_view name, TexturePtr t) {
    // A null texture still creates the entry, which is how a shader declares "_MainTex" without a
    // picture. The old vector value may remain, but getters check the kind before reading it.
    Slot(name, MaterialValue::Kind::Texture).texture = std::move(t);
}
float PropertySet::GetFloat(std::string_view name, float fallback) const {
    auto* v = Find(name);
    // Floats live in x, so a float read of a vector gives its first component, and a vector read
    // of the float 2 gives (2, 0, 0, 0).
    return v && v->kind != MaterialValue::Kind::Texture ? v->value.x : fallback;
}
Vector4 PropertySet::GetVector(std::string_view name, const Vector4& fallback) const {
    auto* v = Find(name);
    return v && v->kind != MaterialValue::Kind::Texture ? v->value : fallback;
}
// Null can mean a missing name, another kind or a texture set to nothing; Has tells a missing name
// apart.
TexturePtr PropertySet::GetTexture(std::string_view name) const {
    auto* v = Find(name);
    return v && v->kind == MaterialValue::Kind::Texture ? v->texture : nullptr;
}

namespace {
std::vector<ShaderInfo> MakeShaders() {
    std::vector<ShaderInfo> out;
    auto add = [&](std::string name, BlendMode blend, int queue, auto fill) {
        ShaderInfo s;
        s.name = std::move(name);
        s.blend = blend;
        s.renderQueue = queue;
        fill(s.defaults);
        out.push_back(std::move(s));
    };
    // Toon: lit side takes _HColor, shadow side _SColor, with a soft step between; an inverted
    // hull of thickness _Outline (world units) draws the outline in _OutlineColor.
    add("Toon", BlendMode::Opaque, 2000, [](PropertySet& p) {
        p.SetColor("_Color", Color::White());
        p.SetTexture("_MainTex", nullptr);
        p.SetColor("_HColor", Color::White());
        p.SetColor("_SColor", {0.5f, 0.5f, 0.5f, 1});
        p.SetFloat("_RampThreshold", 0.5f);
        p.SetFloat("_RampSmooth", 0.1f);
        p.SetColor("_OutlineColor", Color::Black());
        p.SetFloat("_Outline", 0.0f);
    });
    add("Unlit", BlendMode::Opaque, 2000, [](PropertySet& p) {
        p.SetColor("_Color", Color::White());
        p.SetTexture("_MainTex", nullptr);
    });
    // Gradient sky: _SkyColor1 straight up, _Color2 at the horizon and below, _Exponent shapes
    // the blend. Fog colours usually copy _Color2 so distant things melt into the horizon.
    add("Skybox", BlendMode::Opaque, 1000, [](PropertySet& p) {
        p.SetColor("_Color", Color::White());
        p.SetTexture("_MainTex", nullptr);
        p.SetColor("_SkyColor1", {0.25f, 0.55f, 0.95f, 1});
        p.SetColor("_Color2", {0.85f, 0.92f, 1.0f, 1});
        p.SetFloat("_Exponent", 0.6f);
    });
    add("Particles", BlendMode::Alpha, 3000, [](PropertySet& p) {
        p.SetColor("_Color", Color::White());
        p.SetTexture("_MainTex", nullptr);
    });
    add("Sprite", BlendMode::Alpha, 3000, [](PropertySet& p) {
        p.SetColor("_Color", Color::White());
        p.SetTexture("_MainTex", nullptr);
    });
    // The "Screen/" shaders declare no "_Color", so Material::color() gives its white fallback for
    // them.
    add("Screen/BrightnessSaturationContrast", BlendMode::Opaque, 0, [](PropertySet& p) {
        p.SetTexture("_MainTex", nullptr);
        p.SetFloat("_Brightness", 1);
        p.SetFloat("_Saturation", 1);
        p.SetFloat("_Contrast", 1);
    });
    add("Screen/Depth", BlendMode::Opaque, 0, [](PropertySet& p) {
        p.SetTexture("_MainTex", nullptr);
        p.SetFloat("_DepthPower", 1);
    });
    add("Screen/Greyscale", BlendMode::Opaque, 0, [](PropertySet& p) {
        p.SetTexture("_MainTex", nullptr);
        p.SetFloat("_Luminosity", 1);
    });
    return out;
}
const std::vector<ShaderInfo>& Shaders() {
    // Built on the first call and constant afterwards, so the pointers FindShader returns stay
    // valid while the program runs.
    static const std::vector<ShaderInfo> shaders = MakeShaders();
    return shaders;
}
} // namespace

const ShaderInfo* FindShader(std::string_view name) {
    for (auto& s : Shaders())
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<std::string> BuiltInShaderNames() {
    std::vector<std::string> out;
    for (auto& s : Shaders())
        out.push_back(s.name);
    return out;
}

namespace {
// Relaxed order is enough because the number is only a tally and no other data is published
// through it.
std::atomic<uint64_t> g_materials{0};
}

uint64_t Material::CreatedCount() { return g_materials.load(std::memory_order_relaxed); }

// Written out so that copies are counted. A new member must be added to this list, or copies will
// silently get its default.
Material::Material(const Material& o)
    : PropertySet(o), blend(o.blend), renderQueue(o.renderQueue), doubleSided(o.doubleSided),
      _shader(o._shader), _name(o._name), _instance(o._instance) {
    g_materials.fetch_add(1, std::memory_order_relaxed);
}

Material::Material(std::string shader, std::string name)
    : _shader(std::move(shader)), _name(std::move(name)) {
    g_materials.fetch_add(1, std::memory_order_relaxed);
    if (auto* s = FindShader(_shader)) {
        // The cast assigns only the property list, leaving the shader and material names just set
        // as they are.
        static_cast<PropertySet&>(*this) = s->defaults;
        blend = s->blend;
        renderQueue = s->renderQueue;
    } else {
        Log::WarningF("Material {}: no shader named \"{}\"", _name, _shader);
    }
}

// make_shared runs the copy constructor, so an instance raises the count by one. The suffix
// stacks: an instance of "Wood (Instance)" is named "Wood (Instance) (Instance)".
MaterialPtr Material::Instantiate() const {
    auto m = std::make_shared<Material>(*this);
    m->_name = _name + " (Instance)";
    m->_instance = true;
    return m;
}

} // namespace Engine
