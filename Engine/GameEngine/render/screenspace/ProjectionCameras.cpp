#include "render/screenspace/ProjectionCameras.h"

#include <cstring>

#include "render/device/RenderDevice.h"
#include "scene/cameras/NeutralCamera.h"

namespace {

// The field of view and far clip of a camera no setting has reached.
constexpr float kUnsetFieldOfView = -1.0f;
constexpr float kUnsetFarClip = -1.0f;

// Locked: the projection never changes (the neutral camera's SetFOV and
// SetOrthographic do nothing).
class ProjectionCamera final : public NeutralCamera {
public:
    explicit ProjectionCamera(const Matrix4& projection) : mProjection(projection) {}

    const Matrix4& GetProjectionMatrix() override { return mProjection; }
    float GetFarClip() const override { return kUnsetFarClip; }
    // The view angles of the unset field of view; both left as they are
    // without a game window.
    void GetAspectAndFOV(float& horizontal, float& vertical) const override
    {
        RenderDevice::GetCameraViewAngles(kUnsetFieldOfView, horizontal, vertical);
    }

    Matrix4 mProjection;
    ProjectionCamera* mpNext = nullptr;
};

// A plain pointer, never destroyed: the cameras stay reachable until Clear.
ProjectionCamera* spFirst = nullptr;

} // namespace

Camera* ProjectionCameras::ForProjection(const Matrix4& projection)
{
    ProjectionCamera** link = &spFirst;
    for (; *link; link = &(*link)->mpNext)
        if (std::memcmp((*link)->mProjection.m, projection.m, sizeof(projection.m)) == 0)
            return *link;
    *link = new ProjectionCamera(projection);
    return *link;
}

void ProjectionCameras::Clear()
{
    while (ProjectionCamera* camera = spFirst) {
        spFirst = camera->mpNext;
        delete camera;
    }
}

int ProjectionCameras::GetCount()
{
    int count = 0;
    for (const ProjectionCamera* camera = spFirst; camera; camera = camera->mpNext)
        ++count;
    return count;
}
