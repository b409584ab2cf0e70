// The render components scenes and prefabs may name, with their authored fields. Meshes,
// materials and textures are named by content path (RenderAssets.cpp) or said through
// PrimitiveMesh, CharacterModel and RenderSettingsSetter.
#include "engine/content/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/CharacterModel.h"
#include "engine/render/Figure.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSettingsSetter.h"
#include "engine/render/ScreenPass.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/StaticBatchRoot.h"
#include "engine/render/TrailRenderer.h"

namespace Engine {

// These tables fix the words content files use for enum values. The strings are part of the file
// format: renaming an enumerator in C++ leaves content readable, while changing a string breaks
// files that use the old one.
DR_ENUM_NAMES(CameraClearFlags, {"Skybox", CameraClearFlags::Skybox},
              {"SolidColor", CameraClearFlags::SolidColor}, {"Depth", CameraClearFlags::Depth},
              {"Nothing", CameraClearFlags::Nothing})
DR_ENUM_NAMES(FogMode, {"Linear", FogMode::Linear}, {"Exponential", FogMode::Exponential},
              {"ExponentialSquared", FogMode::ExponentialSquared})
DR_ENUM_NAMES(ParticleShape, {"Point", ParticleShape::Point}, {"Sphere", ParticleShape::Sphere},
              {"Cone", ParticleShape::Cone})
DR_ENUM_NAMES(SimulationSpace, {"Local", SimulationSpace::Local}, {"World", SimulationSpace::World})
DR_ENUM_NAMES(ParticleStopAction, {"None", ParticleStopAction::None},
              {"Disable", ParticleStopAction::Disable}, {"Destroy", ParticleStopAction::Destroy})
DR_ENUM_NAMES(PrimitiveKind, {"Box", PrimitiveKind::Box}, {"Sphere", PrimitiveKind::Sphere},
              {"Capsule", PrimitiveKind::Capsule}, {"Cylinder", PrimitiveKind::Cylinder},
              {"Torus", PrimitiveKind::Torus}, {"Plane", PrimitiveKind::Plane}, {"Quad", PrimitiveKind::Quad})
DR_ENUM_NAMES(BlendMode, {"Opaque", BlendMode::Opaque}, {"Alpha", BlendMode::Alpha},
              {"Additive", BlendMode::Additive})

// A viewport rectangle: [x, y, width, height].
template <>
bool ReadValue<Rect>(const Json& j, Rect& out, ReadContext& ctx) {
    // The numbers are read into a local array first, so a failed read leaves `out` as it was.
    float v[4];
    if (!ContentDetail::ReadFloats(j, v, 4, ctx)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// A constant (5) or a range to pick from ([2, 4]).
template <>
bool ReadValue<MinMax>(const Json& j, MinMax& out, ReadContext& ctx) {
    // A plain number such as 5 goes through the float reader and the one-argument constructor. An
    // array must have exactly two entries: [2, 4] gives min 2 and max 4, while [2] or [2, 4, 6] is
    // an error.
    if (j.is_number()) {
        float v = 0;
        if (!ReadValue(j, v, ctx)) return false;
        out = MinMax(v);
        return true;
    }
    if (!j.is_array() || j.size() != 2)
        return ctx.Fail("a number or a range [min, max], got " + ContentDetail::Describe(j));
    float v[2];
    if (!ContentDetail::ReadFloats(j, v, 2, ctx)) return false;
    out = MinMax(v[0], v[1]);
    return true;
}

template <>
std::optional<Json> WriteValue<Rect>(const Rect& r, WriteContext&) {
    // Same order as the reader takes: x, y, width, height.
    return Json::array({double(r.x), double(r.y), double(r.width), double(r.height)});
}
template <>
std::optional<Json> WriteValue<MinMax>(const MinMax& m, WriteContext&) {
    // A range with equal ends is written as one number, so [3, 3] comes back out as 3. The reader
    // accepts both forms, and the value survives the round trip even though its spelling may
    // change.
    if (m.min == m.max) return Json(double(m.min));
    return Json::array({double(m.min), double(m.max)});
}

template <>
bool ReadValue<ParticleBurst>(const Json& j, ParticleBurst& out, ReadContext& ctx) {
    // The type check comes before the JsonReader is made, so a number or a list gets an error
    // naming the expected type. Entries of the particle system's "bursts" list take this form.
    if (!j.is_object()) return ctx.Fail("an object (ParticleBurst), got " + ContentDetail::Describe(j));
    JsonReader r(j, ctx, "ParticleBurst");
    r.Field("time", out.time)
        .Field("count", out.count)
        .Field("cycles", out.cycles)
        .Field("interval", out.interval);
    // Finish gives the final verdict on the object, so it has to come after the last Field call.
    return r.Finish();
}

namespace {
// Shared body of the three NamedValues readers below, which differ only in the value type. It
// checks the shape of the object and the type of its values; whether a shader knows the names is
// left to CheckNames, because the shader is not known here.
template <typename V>
bool ReadNamed(const Json& j, NamedValues<V>& out, ReadContext& ctx) {
    if (!j.is_object())
        return ctx.Fail("an object of property names to values, got " + ContentDetail::Describe(j));
    // Entries gather in a local list that replaces `out` at the end. One bad value therefore
    // leaves the earlier contents of `out` untouched instead of mixing old and new entries.
    NamedValues<V> result;
    for (auto& [key, value] : j.items()) {
        // The scope is open while the value is read, so an error is reported under that property's
        // name. It closes at the end of each turn, before the next key opens its own.
        PointerScope scope(ctx, key);
        V v{};
        if (!ReadValue(value, v, ctx)) return false;
        result.values.emplace_back(key, v);
    }
    out = std::move(result);
    return true;
}
} // namespace

// Explicit specialisations must be declared before a use that would instantiate the general
// template, so these stand ahead of the code that reads such fields. A new value type needs a
// forwarder of this kind too.
template <>
bool ReadValue<NamedValues<Color>>(const Json& j, NamedValues<Color>& out, ReadContext& ctx) {
    return ReadNamed(j, out, ctx);
}
template <>
bool ReadValue<NamedValues<float>>(const Json& j, NamedValues<float>& out, ReadContext& ctx) {
    return ReadNamed(j, out, ctx);
}
template <>
bool ReadValue<NamedValues<TexturePtr>>(const Json& j, NamedValues<TexturePtr>& out, ReadContext& ctx) {
    return ReadNamed(j, out, ctx);
}

namespace {
// Every name must be a property of that kind the shader declares.
template <typename V>
bool CheckNames(JsonReader& r, const ShaderInfo& shader, const NamedValues<V>& named, const char* key,
                MaterialValue::Kind kind, const char* what) {
    // Stops at the first bad name. A name fails both when the shader lacks it and when the shader
    // has it under another kind, for example a texture property listed under "floats".
    for (auto& [name, value] : named.values) {
        const MaterialValue* p = shader.defaults.Find(name);
        if (p && p->kind == kind) continue;
        // The list of valid names is built on failure alone, so correct materials do not pay for
        // it. It holds just the names of the wanted kind, and a shader with no such property gives
        // "none".
        std::string list;
        for (auto& [n, v] : shader.defaults.values())
            if (v.kind == kind) list += (list.empty() ? "" : ", ") + n;
        PointerScope k(r.context(), key);
        PointerScope n(r.context(), name);
        r.context().Fail(fmt::format("a {} property of shader {} (one of {}), got \"{}\"", what, shader.name,
                                     list.empty() ? "none" : list, name));
        return false;
    }
    return true;
}
} // namespace

void MaterialSpec::FromJson(JsonReader& r) {
    // The shader is read before the rest because its declared properties decide which colours,
    // numbers and textures are allowed.
    r.Field("shader", shader);
    const ShaderInfo* info = FindShader(shader);
    // If reading "shader" itself failed, that error stands and no second one about an unknown name
    // is added. In that case the code goes on with `info` possibly null, which is why it is tested
    // again before CheckNames uses it.
    if (r.ok() && !info) {
        std::string list;
        for (auto& n : BuiltInShaderNames())
            list += (list.empty() ? "" : ", ") + n;
        r.Fail("shader", fmt::format("a built-in shader (one of {}), got \"{}\"", list, shader));
        return;
    }
    r.Field("name", name)
        .Field("colors", colors)
        .Field("floats", floats)
        .Field("textures", textures)
        .Field("doubleSided", doubleSided)
        .Field("renderQueue", renderQueue);
    if (r.ok() && info) {
        // Colours are checked against the shader's Vector properties, as there is no separate kind
        // for them here. The && chain stops at the first group with a bad name, so one material
        // reports one such error. The last result is not needed, since no further group follows.
        if (CheckNames(r, *info, colors, "colors", MaterialValue::Kind::Vector, "colour") &&
            CheckNames(r, *info, floats, "floats", MaterialValue::Kind::Float, "number"))
            CheckNames(r, *info, textures, "textures", MaterialValue::Kind::Texture, "texture");
    }
    // -1 is let through along with 0 to 5000. The number matters to RenderQueue::Draw, which sorts
    // items from 2500 upwards far to near and those below it by material, then near to far.
    if (r.ok() && (renderQueue < -1 || renderQueue > 5000)) r.Fail("renderQueue", "a queue from 0 to 5000");
}

namespace {
// The field common to the mesh, skinned mesh, particle, trail and sprite renderers.
// RenderSystem::Render skips a renderer while `forceHidden` is set, even if it is active and
// enabled.
template <typename T>
void RendererFields(ComponentFields<T>& f) {
    f.Add("forceHidden", &T::forceHidden);
}
// The counterpart for the screen passes, called first in their registrations.
template <typename T>
void ScreenPassFields(ComponentFields<T>& f) {
    f.Add("curShader", &T::curShader);
}
} // namespace

// The macro's body gets `fields` to fill. The strings are the keys scenes and prefabs use, so they
// must stay stable even when a member is renamed. "rect" goes through the Rect reader above and
// "clearFlags" through its name table. Cameras with a lower "depth" are drawn first.
REGISTER_COMPONENT(Camera) {
    fields.Add("fieldOfView", &Camera::fieldOfView)
        .Add("nearClipPlane", &Camera::nearClipPlane)
        .Add("farClipPlane", &Camera::farClipPlane)
        .Add("rect", &Camera::rect)
        .Add("depth", &Camera::depth)
        .Add("clearFlags", &Camera::clearFlags)
        .Add("backgroundColor", &Camera::backgroundColor)
        .Add("cullingMask", &Camera::cullingMask);
}

// The direction is no field: RenderSystem::Lighting asks the light itself for it. Only the first
// active light in the order of registration reaches the frame's lighting.
REGISTER_COMPONENT(Light) { fields.Add("color", &Light::color).Add("intensity", &Light::intensity); }

namespace {
// Materials go through the getter and setter rather than a member pointer, so loading uses the
// same SetSharedMaterials call as code does. The setter receives the whole list at once, not
// single slots.
template <typename T>
void MaterialSlots(ComponentFields<T>& f) {
    f.AddProperty(
        "materials", [](const T& r) { return r.sharedMaterials(); },
        [](T& r, std::vector<MaterialPtr> m) { r.SetSharedMaterials(std::move(m)); });
}
} // namespace

REGISTER_COMPONENT(MeshRenderer) {
    RendererFields(fields);
    MaterialSlots(fields);
    // The mesh is a property for the same reason: SetMesh must see the change. `cutMaterial` is a
    // plain member and is written directly.
    fields.AddProperty(
        "mesh", [](const MeshRenderer& r) { return r.mesh(); },
        [](MeshRenderer& r, MeshPtr m) { r.SetMesh(std::move(m)); });
    fields.Add("cutMaterial", &MeshRenderer::cutMaterial);
}

REGISTER_COMPONENT(StaticBatchRoot) { fields.Add("cellSize", &StaticBatchRoot::cellSize); }

// Takes the same hidden flag and material slots as MeshRenderer but registers no "mesh" key.
REGISTER_COMPONENT(SkinnedMeshRenderer) {
    RendererFields(fields);
    MaterialSlots(fields);
    fields.Add("bones", &SkinnedMeshRenderer::bones)
        .Add("rootBone", &SkinnedMeshRenderer::rootBone)
        .Add("cutMaterial", &SkinnedMeshRenderer::cutMaterial);
}

// "bursts" uses the ParticleBurst reader above, and "simulationSpace", "stopAction" and "shape"
// take the words from the name tables at the top.
REGISTER_COMPONENT(ParticleSystem) {
    RendererFields(fields);
    fields.Add("duration", &ParticleSystem::duration)
        .Add("looping", &ParticleSystem::looping)
        .Add("playOnAwake", &ParticleSystem::playOnAwake)
        .Add("startLifetime", &ParticleSystem::startLifetime)
        .Add("startSpeed", &ParticleSystem::startSpeed)
        .Add("startSize", &ParticleSystem::startSize)
        .Add("startRotation", &ParticleSystem::startRotation)
        .Add("startColor", &ParticleSystem::startColor)
        .Add("startColor2", &ParticleSystem::startColor2)
        .Add("gravityModifier", &ParticleSystem::gravityModifier)
        .Add("drag", &ParticleSystem::drag)
        .Add("maxParticles", &ParticleSystem::maxParticles)
        .Add("simulationSpace", &ParticleSystem::simulationSpace)
        .Add("seed", &ParticleSystem::seed)
        .Add("stopAction", &ParticleSystem::stopAction)
        .Add("rateOverTime", &ParticleSystem::rateOverTime)
        .Add("bursts", &ParticleSystem::bursts)
        .Add("shape", &ParticleSystem::shape)
        .Add("shapeAngle", &ParticleSystem::shapeAngle)
        .Add("shapeRadius", &ParticleSystem::shapeRadius)
        .Add("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Add("sizeStart", &ParticleSystem::sizeStart)
        .Add("sizeEnd", &ParticleSystem::sizeEnd)
        .Add("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Add("colorStart", &ParticleSystem::colorStart)
        .Add("colorEnd", &ParticleSystem::colorEnd);
    // The wrappers give both methods a plain form without arguments and drop any result, so they
    // can be called by name.
    fields.MethodFn("Play", [](ParticleSystem& p) { p.Play(); }).MethodFn("Stop", [](ParticleSystem& p) {
        p.Stop();
    });
}

REGISTER_COMPONENT(TrailRenderer) {
    RendererFields(fields);
    fields.Add("time", &TrailRenderer::time)
        .Add("startWidth", &TrailRenderer::startWidth)
        .Add("endWidth", &TrailRenderer::endWidth)
        .Add("startColor", &TrailRenderer::startColor)
        .Add("endColor", &TrailRenderer::endColor)
        .Add("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Add("emitting", &TrailRenderer::emitting);
}

REGISTER_COMPONENT(SpriteRenderer) {
    RendererFields(fields);
    fields.Add("sprite", &SpriteRenderer::sprite)
        .Add("color", &SpriteRenderer::color)
        .Add("size", &SpriteRenderer::size)
        .Add("billboard", &SpriteRenderer::billboard)
        .Add("flipX", &SpriteRenderer::flipX)
        .Add("flipY", &SpriteRenderer::flipY);
}

// RenderSystem looks for screen passes on the camera's own game object. A pass placed on another
// object loads but is not run for that camera.
REGISTER_COMPONENT(BrightnessSaturationContrastPass) {
    ScreenPassFields(fields);
    fields.Add("brightness", &BrightnessSaturationContrastPass::brightness)
        .Add("saturation", &BrightnessSaturationContrastPass::saturation)
        .Add("contrast", &BrightnessSaturationContrastPass::contrast);
}

REGISTER_COMPONENT(DepthPass) {
    ScreenPassFields(fields);
    fields.Add("depthPower", &DepthPass::depthPower);
}

REGISTER_COMPONENT(GreyscalePass) {
    ScreenPassFields(fields);
    fields.Add("greyScaleAmount", &GreyscalePass::greyScaleAmount);
}

// The same shape parameters as PrimitiveRecord in RenderAssets.cpp, except that the shape is
// called "kind" here and "primitive" there. A new parameter has to be added in both places to be
// usable in both forms.
REGISTER_COMPONENT(PrimitiveMesh) {
    fields.Add("kind", &PrimitiveMesh::kind)
        .Add("size", &PrimitiveMesh::size)
        .Add("radius", &PrimitiveMesh::radius)
        .Add("height", &PrimitiveMesh::height)
        .Add("minorRadius", &PrimitiveMesh::minorRadius)
        .Add("segments", &PrimitiveMesh::segments)
        .Add("rings", &PrimitiveMesh::rings)
        .Add("materials", &PrimitiveMesh::materials);
}

REGISTER_COMPONENT(CharacterModel) {
    fields.Add("partsName", &CharacterModel::partsName)
        .Add("height", &CharacterModel::height)
        .Add("detail", &CharacterModel::detail)
        .Add("bodyColor", &CharacterModel::bodyColor)
        .Add("skinColor", &CharacterModel::skinColor);
}

REGISTER_COMPONENT(Figure) { fields.Add("figure", &Figure::figure); }

// These values reach the world when the component is enabled, so a later change to a field shows
// after another Apply. Apply also settles conflicts: "skybox" beats "sky", and "fogFromHorizon"
// beats "fogColor".
REGISTER_COMPONENT(RenderSettingsSetter) {
    fields.Add("skybox", &RenderSettingsSetter::skybox)
        .Add("sky", &RenderSettingsSetter::sky)
        .Add("skyColor", &RenderSettingsSetter::skyColor)
        .Add("horizonColor", &RenderSettingsSetter::horizonColor)
        .Add("skyExponent", &RenderSettingsSetter::skyExponent)
        .Add("fog", &RenderSettingsSetter::fog)
        .Add("fogMode", &RenderSettingsSetter::fogMode)
        .Add("fogFromHorizon", &RenderSettingsSetter::fogFromHorizon)
        .Add("fogColor", &RenderSettingsSetter::fogColor)
        .Add("fogStartDistance", &RenderSettingsSetter::fogStartDistance)
        .Add("fogEndDistance", &RenderSettingsSetter::fogEndDistance)
        .Add("fogDensity", &RenderSettingsSetter::fogDensity)
        .Add("ambientLight", &RenderSettingsSetter::ambientLight);
}

} // namespace Engine
