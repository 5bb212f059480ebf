/*
 * Gives screen drawing code a camera for any projection matrix by installing itself as the
 * navigation seam and creating cameras on demand, each of which simply reports the matrix it was
 * made for.
 */
#pragma once

#include <cstring>
#include <deque>

#include "core/math/Matrix4.h"
#include "core/seams/Seam.h"
#include "scene/tests/NeutralCamera.h"
#include "shell/seams/NavigationSeam.h"

namespace screenspace_test {

// The navigation library's projection cache as the screen draws see it: one
// camera per projection (bit for bit), identity view, kept for the
// installer's lifetime.
class ProjectionCameras : public NavigationSeam {
public:
    Camera* CameraGetForProjection(const Matrix4& projection) override
    {
        // Comparing bytes means that 0.0 and -0.0 count as different projections and get separate
        // cameras.
        for (ProjectionCamera& camera : mCameras)
            if (std::memcmp(camera.mProjection.m, projection.m, sizeof(projection.m)) == 0)
                return &camera;
        mCameras.emplace_back().mProjection = projection;
        return &mCameras.back();
    }

private:
    class ProjectionCamera : public scene_test::NeutralCamera {
    public:
        const Matrix4& GetProjectionMatrix() override { return mProjection; }
        Ptr<Agent> GetAgent() const override { return {}; }
        Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y); }
        Vector3 ScreenToWorld(float, float) override { return Vector3(0.0f, 0.0f, 1.0f); }
        void SetFOV(float) override {}
        void SetOrthographic(bool) override {}
        bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
        Matrix4 mProjection;
    };

    // A deque, so pointers already handed out stay valid when another camera is added.
    std::deque<ProjectionCamera> mCameras;
    // Declared last, so it is constructed after the cameras and destroyed before them.
    ScopedSeam<NavigationSeam> mInstall{this};
};

} // namespace screenspace_test
