/*
 * Turns camera settings into matrices and converts points between world, viewport and screen.
 * Screen conversions go through viewport space, using pixelRect for the pixel part, and rays are
 * built from ViewportToWorldPoint. State gathers the results into one snapshot. Enabling registers
 * the camera with the RenderSystem, whose list is what main() searches.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

Camera* Camera::main() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    auto* rs = w->FindSubsystem<RenderSystem>();
    if (!rs) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : rs->cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        // A tagged camera ends the search at once; an untagged one met earlier is only the
        // fallback.
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Rect Camera::pixelRect() const {
    float w = float(Screen::width()), h = float(Screen::height());
    // Size is kept to at least one pixel, so aspect() and ScreenToViewportPoint never divide by
    // zero. On a 1920x1080 screen, rect {0.5, 0, 0.5, 1} gives {960, 0, 960, 1080}.
    return {rect.x * w, rect.y * h, std::max(1.0f, rect.width * w), std::max(1.0f, rect.height * h)};
}
int Camera::pixelWidth() const { return int(pixelRect().width); }
int Camera::pixelHeight() const { return int(pixelRect().height); }
float Camera::aspect() const {
    Rect r = pixelRect();
    return r.width / r.height;
}

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    Vector3 p = t.position();
    return glm::lookAtLH(p, p + t.forward(), t.up());
}

Matrix4 Camera::projectionMatrix() const {
    float n = std::max(1e-4f, nearClipPlane);
    // Far stays just beyond near so the depth range cannot collapse: near 0.3 with far 0.1 gives
    // 0.3003.
    float f = std::max(n * 1.001f, farClipPlane);
    return glm::perspectiveLH_NO(glm::radians(Math::Clamp(fieldOfView, 0.01f, 179.0f)), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
    Vector4 clip = projectionMatrix() * view;
    float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    Rect r = pixelRect();
    return {(s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    // Half the view's height at distance 1. At 60 degrees it is about 0.577, so viewport y = 1 at
    // z = 10 lies about 5.77 above the axis.
    float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    Vector3 local((v.x * 2 - 1) * t * aspect() * v.z, (v.y * 2 - 1) * t * v.z, v.z);
    const Transform& tr = transform();
    return tr.position() + tr.rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

Ray Camera::ViewportPointToRay(const Vector2& v) const {
    Vector3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    // The same viewport point one unit deeper; the difference of the two gives the ray's
    // direction.
    Vector3 farPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane + 1});
    return {nearPoint, Math::Normalized(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(const Vector2& s) const {
    Vector3 v = ScreenToViewportPoint({s.x, s.y, 0});
    return ViewportPointToRay({v.x, v.y});
}

CameraState Camera::State() const {
    CameraState s;
    s.view = worldToCameraMatrix();
    s.projection = projectionMatrix();
    s.position = transform().position();
    s.viewport = pixelRect();
    // Depth clears only the depth buffer, keeping the colours already drawn; Nothing clears
    // neither.
    s.clearColor = clearFlags == CameraClearFlags::Skybox || clearFlags == CameraClearFlags::SolidColor;
    s.clearDepth = clearFlags != CameraClearFlags::Nothing;
    s.background = backgroundColor;
    s.nearClip = nearClipPlane;
    s.farClip = farClipPlane;
    return s;
}

void Camera::OnEnable() {
    world().GetSubsystem<RenderSystem>().Register(*this);
    _registered = true;
}

void Camera::OnDisable() {
    // Unregisters only after a matching OnEnable, and the lookup may find no render system,
    // leaving nothing to do.
    if (_registered)
        if (auto* rs = world().FindSubsystem<RenderSystem>()) rs->Unregister(*this);
    _registered = false;
}

} // namespace Engine
