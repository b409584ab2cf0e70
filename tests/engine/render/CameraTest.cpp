// World-to-screen and screen-point-to-ray agree with each other for any camera pose.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

namespace {
// Removes the part of the offset that lies along the ray and measures the rest. The direction must
// have unit length. A point behind the origin can also give zero, so callers check the side
// separately.
float DistanceToRay(const Ray& r, Vector3 p) {
    Vector3 d = p - r.origin;
    return glm::length(d - r.direction * glm::dot(d, r.direction));
}

struct Pose {
    Vector3 position;
    Vector3 euler;
    float fov;
    // Fractions of the screen: {0.25, 0.5, 0.5, 0.5} on 1080 x 1920 covers x 270 to 810 and y 960
    // to 1920.
    Rect rect;
};
} // namespace

TEST(CameraTest, WorldToScreenAndScreenPointToRayRoundTrip) {
    TestWorld tw;
    Screen::SetSize(1080, 1920);
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}, 60, {0, 0, 1, 1}},
        {{3, 5, -8}, {25, -30, 0}, 45, {0, 0, 1, 1}},
        {{-2, 1, 4}, {-10, 170, 5}, 90, {0, 0, 1, 1}},
        {{0, 2, -6}, {15, 0, 0}, 60, {0.25f, 0.5f, 0.5f, 0.5f}}, // a camera drawing into a corner
    };
    // Points in the camera's own space, so z is the depth that WorldToScreenPoint should return.
    const Vector3 points[] = {{0, 0, 10}, {1.5f, -2, 6}, {-4, 3, 20}, {0.2f, 0.1f, 2}};
    for (const Pose& pose : poses) {
        GameObject* go = tw.Create("Camera");
        go->transform().SetPosition(pose.position);
        go->transform().SetEulerAngles(pose.euler);
        auto* cam = go->AddComponent<Camera>();
        cam->fieldOfView = pose.fov;
        cam->rect = pose.rect;
        for (Vector3 local : points) {
            Vector3 world = go->transform().TransformPoint(local); // in front of this camera
            Vector3 s = cam->WorldToScreenPoint(world);
            EXPECT_NEAR(s.z, local.z, 1e-3f);
            Ray ray = cam->ScreenPointToRay(Vector2(s));
            // The tolerance grows with depth, from 0.002 at z = 2 to 0.02 at z = 20, as a small
            // screen error spreads with distance.
            EXPECT_LT(DistanceToRay(ray, world), 1e-3f * local.z);
            EXPECT_GT(glm::dot(world - ray.origin, ray.direction), 0);
            // Unlike the ray, this uses the depth in s.z as well, so it must return the point
            // itself.
            Vector3 back = cam->ScreenToWorldPoint(s);
            EXPECT_LT(glm::length(back - world), 1e-3f * local.z);
        }
        tw.world().DestroyImmediate(go);
    }
}

TEST(CameraTest, LeftHandedScreenAxesAndCentreRay) {
    TestWorld tw;
    Screen::SetSize(540, 960);
    auto* cam = tw.CreateWith<Camera>("Camera");
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(centre.x, 270, 1e-3f);
    EXPECT_NEAR(centre.y, 480, 1e-3f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, centre.x); // +X is to the right
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}).y, centre.y); // +Y is up, origin bottom-left
    Ray r = cam->ScreenPointToRay(Vector2(270, 480));
    EXPECT_NEAR(r.direction.z, 1, 1e-5f);
    // Rays start on the near plane, not at the camera's position.
    EXPECT_NEAR(r.origin.z, cam->nearClipPlane, 1e-4f);
    // The top edge of a 60 degree view looks 30 degrees up.
    Ray top = cam->ScreenPointToRay(Vector2(270, 960));
    // Half of 60 degrees; asin gives the angle because the direction has unit length.
    EXPECT_NEAR(glm::degrees(std::asin(top.direction.y)), 30, 1e-3f);
}

TEST(CameraTest, MainIsTheTaggedCameraElseTheFirstEnabled) {
    TestWorld tw;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* first = tw.CreateWith<Camera>("First");
    EXPECT_EQ(Camera::main(), first);
    GameObject* tagged = tw.Create("Tagged");
    tagged->SetTag("MainCamera");
    auto* main = tagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), main);
    // The tag stays on the object, so this shows that an inactive tagged camera is passed over.
    tagged->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
}

} // namespace Test
