// Authored fields of the visual styling components and the palette assets.
#include "engine/content/ComponentRegistry.h"
#include "engine/tween/EaseNames.h"
#include "game/visuals/MaterialBlockSetters.h"
#include "game/visuals/Ornaments.h"
#include "game/visuals/OutlineBlinker.h"
#include "game/visuals/PaletteSetters.h"
#include "game/visuals/ScreenPasses.h"

namespace Vantor {

// Fields shared by the palette setters, added to each concrete type's own table because the base
// is abstract and is not registered itself. The template body lives in this source file, so a
// setter registered in another file could not instantiate it from the header alone.
template <class T>
void RendererPaletteBase::BaseFields(Engine::ComponentFields<T>& f) {
    f.Add("colorKey", &T::colorKey);
    // The call is virtual, so the one lambda reaches each setter's own SetPaletteColor.
    f.MethodFn("SetPaletteColor", [](T& s) { s.SetPaletteColor(); });
}

// The quoted names are separate from the C++ members: renaming a member leaves them alone, while
// changing a string changes the name under which the field is registered.
REGISTER_COMPONENT(RendererPaletteSetter) {
    BaseFields(fields);
    fields.Add("materialIndex", &RendererPaletteSetter::materialIndex)
        .Add("shaderProperty", &RendererPaletteSetter::shaderProperty);
}

REGISTER_COMPONENT(SkyboxPaletteSetter) {
    BaseFields(fields);
    fields.Add("shaderProperty", &SkyboxPaletteSetter::shaderProperty);
}

// The colour key is enough here, since the fog is reached through the world's render settings.
REGISTER_COMPONENT(FogPaletteSetter) { BaseFields(fields); }

REGISTER_COMPONENT(UIColorPaletteSetter) { BaseFields(fields); }

// The chosen palette is left out because Start works it out at run time.
REGISTER_COMPONENT(RandomPalettePicker) { fields.Add("palettes", &RandomPalettePicker::palettes); }

// Unlike the palette base, this class is also registered in its own right, so a field added here
// appears on both the plain and the outline setter.
template <class T>
void ToonMaterialBlockSetter::BaseFields(Engine::ComponentFields<T>& f) {
    f.Add("materialIndex", &T::materialIndex)
        .Add("color", &T::color)
        .Add("highlightColor", &T::highlightColor)
        .Add("shadowColor", &T::shadowColor)
        .Add("mainTexture", &T::mainTexture);
    f.MethodFn("SetPropertyBlock", [](T& s) {
         s.SetPropertyBlock();
     }).MethodFn("GetPropertiesFromShader", [](T& s) { s.GetPropertiesFromShader(); });
}

REGISTER_COMPONENT(ToonMaterialBlockSetter) { BaseFields(fields); }

REGISTER_COMPONENT(ToonOutlineMaterialBlockSetter) {
    BaseFields(fields);
    fields.Add("outlineColor", &ToonOutlineMaterialBlockSetter::outlineColor)
        .Add("outlineWidth", &ToonOutlineMaterialBlockSetter::outlineWidth);
}

// The delay is the length of one fade, not a wait before blinking: at 0.5 the outline is half
// faded after 0.25 seconds and jumps back to full at 0.5. Awake reads the outline colour once from
// the slot in matIndex, so changing the slot later keeps the colour captured from the old one.
REGISTER_COMPONENT(OutlineBlinker) {
    fields.Add("meshRenderer", &OutlineBlinker::meshRenderer)
        .Add("matIndex", &OutlineBlinker::matIndex)
        .Add("delay", &OutlineBlinker::delay)
        .Add("dummySprite", &OutlineBlinker::dummySprite)
        .Method("StartBlinking", &OutlineBlinker::StartBlinking)
        .Method("StopBlinking", &OutlineBlinker::StopBlinking);
}

// RenderBSC declares no fields of its own; these are inherited from the engine pass, so renaming
// one there breaks this registration.
REGISTER_COMPONENT(RenderBSC) {
    fields.Add("curShader", &RenderBSC::curShader)
        .Add("brightness", &RenderBSC::brightness)
        .Add("saturation", &RenderBSC::saturation)
        .Add("contrast", &RenderBSC::contrast);
}

REGISTER_COMPONENT(RenderDepth) {
    fields.Add("curShader", &RenderDepth::curShader).Add("depthPower", &RenderDepth::depthPower);
}

REGISTER_COMPONENT(TestRenderImage) {
    fields.Add("curShader", &TestRenderImage::curShader)
        .Add("greyScaleAmount", &TestRenderImage::greyScaleAmount);
}

REGISTER_COMPONENT(SkyboxSetter) {
    fields.Add("skyboxMat", &SkyboxSetter::skyboxMat).Method("SetSkybox", &SkyboxSetter::SetSkybox);
}

REGISTER_COMPONENT(FogSetter) { fields.Add("fogColor", &FogSetter::fogColor); }

REGISTER_COMPONENT(AutoScale) {
    fields.Add("toScale", &AutoScale::toScale)
        .Add("useScaleFactor", &AutoScale::useScaleFactor)
        .Add("scaleFactor", &AutoScale::scaleFactor)
        .Add("duration", &AutoScale::duration)
        .Add("scaleEase", &AutoScale::scaleEase);
}

REGISTER_COMPONENT(MoveLoop) {
    fields.Add("moveOffset", &MoveLoop::moveOffset).Add("duration", &MoveLoop::duration);
}

REGISTER_COMPONENT(ScalePuncher) {
    fields.Add("root", &ScalePuncher::root)
        .Add("scalePunchAmount", &ScalePuncher::scalePunchAmount)
        .Add("punchTime", &ScalePuncher::punchTime)
        .Method("PunchScale", &ScalePuncher::PunchScale);
}

REGISTER_COMPONENT(RandomRotation) {
    fields.Add("rotateSpeed", &RandomRotation::rotateSpeed)
        .Add("lerpEase", &RandomRotation::lerpEase)
        .Add("yRot", &RandomRotation::yRot)
        .Method("StopRotation", &RandomRotation::StopRotation);
}

REGISTER_COMPONENT(CustomGravity) {
    fields.Add("thisRigid", &CustomGravity::thisRigid).Add("g", &CustomGravity::g);
}

// An empty body still registers the type; it just exposes no fields or methods.
REGISTER_COMPONENT(FixRotation) {}

REGISTER_COMPONENT(MeshBounds) { fields.Method("LogBounds", &MeshBounds::LogBounds); }

REGISTER_COMPONENT(WaterTag) {}

} // namespace Vantor
