#pragma once
// A perspective camera. Screen points are pixels of the frame with the origin at the bottom-left
// (as Screen and Input count them); viewport points are 0..1 over the camera's rect; z of a screen
// or viewport point is the distance in front of the camera along its forward axis. The world is
// left-handed, so the view looks down +Z and front faces are clockwise on screen.
#include "engine/core/Component.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine {

enum class CameraClearFlags : uint8_t { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
    DR_COMPONENT(Camera)
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1}; // normalised viewport
    float depth = 0;       // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    int cullingMask = ~0;

    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main();

    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point.
    Ray ScreenPointToRay(const Vector2& screen) const;
    Ray ScreenPointToRay(const Vector3& screen) const { return ScreenPointToRay(Vector2(screen)); }
    Ray ViewportPointToRay(const Vector2& viewport) const;

    CameraState State() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool _registered = false;
};

} // namespace Engine
