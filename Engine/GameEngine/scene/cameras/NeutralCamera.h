#pragma once

#include "core/math/Matrix4.h"
#include "scene/cameras/Camera.h"

// A camera with no agent and identity matrices that sees everything and puts
// every point at the screen's centre: the base of cameras that only answer
// a projection, and of the tests' cameras.
class NeutralCamera : public Camera {
public:
    Ptr<Agent> GetAgent() const override { return {}; }
    Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y); }
    Vector3 ScreenToWorld(float, float) override { return Vector3(0.0f, 0.0f, 1.0f); }
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
    const Matrix4& GetViewMatrix() override { return mIdentity; }
    const Matrix4& GetProjectionMatrix() override { return mIdentity; }
    bool IsSphereVisible(const Sphere&, const Transform&, const Vector3&) override { return true; }
    bool IsBoxInside(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
    void SetLocalFrustum(const Transform&) override {}
    bool IsLocalBoxVisible(const BoundingBox&, const Vector3&) override { return true; }
    bool IsLocalBoxInside(const BoundingBox&, const Vector3&) override { return true; }
    Vector3 WorldToScreen(const Vector3&) override { return Vector3(0.5f, 0.5f, 1.0f); }
    float GetPixelScale(const Vector3&) override { return 1.0f; }

private:
    Matrix4 mIdentity;
};
