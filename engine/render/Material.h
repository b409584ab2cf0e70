#pragma once
// Named shader properties. A Material names its shader and carries that shader's properties,
// starting from the shader's defaults, so HasProperty answers what the shader declares. Renderers
// share materials (`sharedMaterials`) unless a renderer asks for its own copy (`material()`), and a
// PropertyBlock overrides properties for one renderer, or one slot of it, without touching any
// material. Colours are stored as vectors; "_MainTex" set to nothing samples plain white.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace Engine {

enum class BlendMode : uint8_t { Opaque, Alpha, Additive };

struct MaterialValue {
    enum class Kind : uint8_t { Float, Vector, Texture } kind = Kind::Float;
    Vector4 value{0};
    TexturePtr texture;
};

// An ordered list of named values with the setters materials and blocks share.
class PropertySet {
public:
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    const MaterialValue* Find(std::string_view name) const;

    void SetFloat(std::string_view name, float v);
    void SetVector(std::string_view name, const Vector4& v);
    void SetColor(std::string_view name, const Color& c) { SetVector(name, c.ToVec4()); }
    void SetTexture(std::string_view name, TexturePtr t);
    // Missing names read as the fallback.
    float GetFloat(std::string_view name, float fallback = 0) const;
    Vector4 GetVector(std::string_view name, const Vector4& fallback = Vector4(0)) const;
    Color GetColor(std::string_view name, const Color& fallback = Color::Black()) const {
        return Color::FromVec4(GetVector(name, fallback.ToVec4()));
    }
    TexturePtr GetTexture(std::string_view name) const;

    bool empty() const { return _values.empty(); }
    void Clear() { _values.clear(); }
    const std::vector<std::pair<std::string, MaterialValue>>& values() const { return _values; }

protected:
    MaterialValue& Slot(std::string_view name, MaterialValue::Kind kind);
    std::vector<std::pair<std::string, MaterialValue>> _values;
};

class PropertyBlock : public PropertySet {
public:
    bool isEmpty() const { return empty(); }
};

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material : public PropertySet {
public:
    // Unknown shader names give a material with no declared properties (and a warning).
    explicit Material(std::string shader = "Toon", std::string name = {});
    Material(const Material& o);

    static MaterialPtr Create(std::string shader = "Toon", std::string name = {}) {
        return std::make_shared<Material>(std::move(shader), std::move(name));
    }
    // A copy for one renderer: same shader and values, its own identity.
    MaterialPtr Instantiate() const;

    const std::string& shader() const { return _shader; }
    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    bool HasProperty(std::string_view name) const { return Has(name); }

    // "_Color" and "_MainTex", the two every shader has.
    Color color() const { return GetColor("_Color", Color::White()); }
    void SetMainColor(const Color& c) { SetColor("_Color", c); }
    TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }

    BlendMode blend = BlendMode::Opaque;
    // Opaque below 2500, drawn front to back; from 2500 on blended and drawn back to front.
    int renderQueue = 2000;
    bool doubleSided = false;
    bool isInstance() const { return _instance; }
    // Materials made since start, copies included (for checks that sharing makes none).
    static uint64_t CreatedCount();

private:
    std::string _shader;
    std::string _name;
    bool _instance = false;
};

// The property list each built-in shader declares, with defaults. Devices compile the same names.
struct ShaderInfo {
    std::string name;
    PropertySet defaults;
    BlendMode blend = BlendMode::Opaque;
    int renderQueue = 2000;
};
const ShaderInfo* FindShader(std::string_view name);
std::vector<std::string> BuiltInShaderNames();

} // namespace Engine
