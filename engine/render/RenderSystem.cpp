/*
 * Draws a world's frame: active cameras run in order of depth, and for each the visible renderers
 * fill the shared queue, which is then drawn between BeginCamera and EndCamera. The camera's
 * screen passes follow. Renderers, cameras and lights are held as plain pointers, so they must
 * unregister before they die. The queue and the frame lists are members reused from camera to
 * camera.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/SmallSort.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/NullDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenPass.h"

namespace Engine {

RenderSettings& RenderSettings::Get() { return World::Current().GetSubsystem<RenderSystem>().settings(); }

// `_device` starts out as the null device, so `_null` has to be initialised before it.
RenderSystem::RenderSystem(World& world)
    : _world(world), _null(std::make_unique<NullDevice>()), _device(_null.get()) {}

RenderSystem::~RenderSystem() = default;

// Passing null returns to the null device, so `_device` can be used without a check. The caller
// keeps ownership and must keep the device alive while it is set.
void RenderSystem::SetDevice(GraphicsDevice* device) { _device = device ? device : _null.get(); }

namespace {
template <typename T>
void AddOnce(std::vector<T*>& v, T* x) {
    // Registering twice has no effect; otherwise a renderer would be collected twice per camera.
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <typename T>
void RemoveAll(std::vector<T*>& v, T* x) {
    std::erase(v, x);
}
} // namespace

void RenderSystem::Register(Renderer& r) { AddOnce(_renderers, &r); }
void RenderSystem::Unregister(Renderer& r) { RemoveAll(_renderers, &r); }
void RenderSystem::Register(Camera& c) { AddOnce(_cameras, &c); }
void RenderSystem::Unregister(Camera& c) { RemoveAll(_cameras, &c); }
void RenderSystem::Register(Light& l) { AddOnce(_lights, &l); }
void RenderSystem::Unregister(Light& l) { RemoveAll(_lights, &l); }

FrameLighting RenderSystem::Lighting() const {
    FrameLighting L;
    // The first active light wins. With none, FrameLighting's own defaults stand.
    for (Light* l : _lights)
        if (l->isActiveAndEnabled()) {
            L.lightDirection = l->direction();
            L.lightColor = l->color;
            L.lightIntensity = l->intensity;
            break;
        }
    L.ambient = _settings.ambientLight;
    L.fog = _settings.fog;
    L.fogMode = _settings.fogMode;
    L.fogColor = _settings.fogColor;
    L.fogStart = _settings.fogStartDistance;
    L.fogEnd = _settings.fogEndDistance;
    L.fogDensity = _settings.fogDensity;
    L.time = static_cast<float>(_world.time().time);
    return L;
}

void RenderSystem::OnRender() {
    if (enabled) Render();
}

void RenderSystem::Render() {
    GraphicsDevice& dev = *_device;
    dev.BeginFrame(Screen::width(), Screen::height());
    std::vector<Camera*>& cams = _frameCameras;
    cams.clear();
    for (Camera* c : _cameras)
        if (c->isActiveAndEnabled()) cams.push_back(c);
    // Stable, so cameras of equal depth keep their order of registration.
    SmallStableSort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    FrameLighting lighting = Lighting();
    for (Camera* cam : cams) {
        CameraView view;
        view.state = cam->State();
        const Transform& t = cam->transform();
        view.forward = t.forward();
        view.right = t.right();
        view.up = t.up();
        // The view matrix applies first, then the projection.
        view.viewProjection = view.state.projection * view.state.view;
        view.cullingMask = cam->cullingMask;
        _queue.Reset(view);
        // Collect may create or destroy nothing, but be safe against a renderer unregistering.
        for (size_t i = 0; i < _renderers.size(); ++i) {
            Renderer* r = _renderers[i];
            if (r->forceHidden || !r->isActiveAndEnabled()) continue;
            int layer = r->gameObject().layer();
            // Layer 3 tests bit 8 of the mask. The & 31 keeps the shift within an int's 32 bits.
            if (!(view.cullingMask & (1 << (layer & 31)))) continue;
            r->Collect(_queue);
        }
        dev.BeginCamera(view.state, lighting);
        // Without a skybox material the flag alone draws no sky.
        const bool sky = cam->clearFlags == CameraClearFlags::Skybox && _settings.skybox;
        _queue.Draw(dev, sky ? _settings.skybox.get() : nullptr);
        dev.EndCamera();
        _framePasses.clear();
        // Passes run after EndCamera, in the order they are appended.
        cam->gameObject().AppendComponents(_framePasses);
        for (ScreenPass* pass : _framePasses)
            if (pass->isActiveAndEnabled()) pass->Render(dev);
    }
}

} // namespace Engine
