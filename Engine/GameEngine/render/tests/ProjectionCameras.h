#pragma once

#include <cstring>
#include <deque>

#include "core/math/Matrix4.h"
#include "core/seams/Seam.h"
#include "scene/tests/NeutralCamera.h"
#include "shell/seams/NavigationSeam.h"

namespace render_test {

// The navigation library's projection cache as the screen draws see it: one
// camera per projection (bit for bit), identity view, kept for the
// installer's lifetime.
class ProjectionCameras : public NavigationSeam {
public:
    Camera* CameraGetForProjection(const Matrix4& projection) override
    {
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
        Matrix4 mProjection;
    };

    std::deque<ProjectionCamera> mCameras;
    ScopedSeam<NavigationSeam> mInstall{this};
};

} // namespace render_test
