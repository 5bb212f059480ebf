#pragma once

#include "scene/cameras/Camera.h"

namespace scene_test {

// The renderer's side of a test camera: identity matrices, everything in
// view, every point at the screen's centre. Test cameras derive from it and
// answer what their test watches.
class NeutralCamera : public Camera {
public:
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

} // namespace scene_test
