#pragma once

#include <cmath>

#include "core/math/Matrix4.h"
#include "core/math/Sphere.h"
#include "core/math/Vector3.h"
#include "scene/tests/ModuleTestSupport.h"

namespace shadow_test {

// A shadow camera as the cameras' subsystem places one: orthographic,
// framing the sphere from 1.1 radii back along the direction, looking down
// it (right-handed view, depth 0..1 from 0.1 to 50 units).
class OrthoShadowCamera : public scene_test::FakeCamera {
public:
    using FakeCamera::FakeCamera;

    bool FitOrthoToSphere(const Sphere& bounds, const Vector3& direction) override
    {
        const float radius = bounds.mRadius;
        const Vector3 eye = bounds.mCenter - direction * (1.1f * radius);
        const Vector3 up = std::abs(direction.y) > 0.9f ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 1.0f, 0.0f);
        Matrix4::LookAt(mView, eye, bounds.mCenter, up);
        Matrix4::OrthographicOffCenterRH(mProjection, -radius, radius, -radius, radius, 0.1f, 50.0f);
        return true;
    }
    const Matrix4& GetViewMatrix() override { return mView; }
    const Matrix4& GetProjectionMatrix() override { return mProjection; }

    Matrix4 mView;
    Matrix4 mProjection;
};

} // namespace shadow_test
