#pragma once
// Draws the world once a frame in the OnRender phase: every enabled camera in depth order, each
// with the sky, the renderers its culling mask lets through, then the screen passes on the
// camera's object. The interface layer draws after it (a subsystem with a higher Order, calling
// device().Draw2D), so screen passes never tint the interface. Without a device set, a null
// device stands in, so headless worlds run the same code.
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderSettings.h"

namespace Engine {

class Renderer;
class Camera;
class Light;

class RenderSystem final : public Subsystem {
public:
    static constexpr int kOrder = 1000;
    explicit RenderSystem(World& world);
    ~RenderSystem() override;
    int Order() const override { return kOrder; }

    // Not owned; must outlive the world's rendering. Null restores the null device.
    void SetDevice(GraphicsDevice* device);
    GraphicsDevice& device() { return *_device; }
    RenderSettings& settings() { return _settings; }

    // Off: OnRender draws nothing (a backgrounded app).
    bool enabled = true;

    void OnRender() override;
    // Draws one frame of Screen::width() x Screen::height() pixels now.
    void Render();

    void Register(Renderer& r);
    void Unregister(Renderer& r);
    void Register(Camera& c);
    void Unregister(Camera& c);
    void Register(Light& l);
    void Unregister(Light& l);
    const std::vector<Camera*>& cameras() const { return _cameras; }
    const std::vector<Renderer*>& renderers() const { return _renderers; }

    FrameLighting Lighting() const;

private:
    World& _world;
    std::unique_ptr<GraphicsDevice> _null;
    GraphicsDevice* _device;
    RenderSettings _settings;
    std::vector<Renderer*> _renderers;
    std::vector<Camera*> _cameras;
    std::vector<Light*> _lights;
    RenderQueue _queue;
    // Kept between frames so a steady frame allocates nothing.
    std::vector<Camera*> _frameCameras;
    std::vector<class ScreenPass*> _framePasses;
};

} // namespace Engine
