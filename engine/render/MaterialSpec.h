#pragma once
// A material as data: a built-in shader and the properties to set on it by name, e.g.
//   {"shader": "Toon", "colors": {"_Color": "#E8C547"}, "floats": {"_Outline": 0.02},
//    "textures": {"_MainTex": "textures/Wood.png"}}
// A material field names a shared material file of this shape by path, or writes one inline.
// Names are checked against what the shader declares when the spec is read, so a typo is refused
// at load instead of drawing the shader's default.
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Material.h"

namespace Engine {

class JsonReader;

// Property values by name, in the order written.
template <typename V>
struct NamedValues {
    std::vector<std::pair<std::string, V>> values;
};

struct MaterialSpec {
    std::string shader = "Toon";
    std::string name;
    NamedValues<Color> colors;
    NamedValues<float> floats;
    NamedValues<TexturePtr> textures; // by content path: {"_MainTex": "textures/Wood.png"}
    bool doubleSided = false;
    int renderQueue = -1; // the shader's own when left out

    // A new material of `shader` with the properties set; unknown shaders give the engine's
    // fallback (Material warns).
    MaterialPtr Build() const;
    void FromJson(JsonReader& r);
};

} // namespace Engine
