#include "render/screenspace/ProjectionCameras.h"

#include <cstring>

#include "render/device/RenderDevice.h"

namespace {

// The field of view and far clip of a camera no setting has reached.
constexpr float kUnsetFieldOfView = -1.0f;
constexpr float kUnsetFarClip = -1.0f;

class ProjectionCamera final : public Camera {
public:
    explicit ProjectionCamera(const Matrix4& projection) : mProjection(projection) {}

    Ptr<Agent> GetAgent() const override { return {}; }
    Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y); }
    Vector3 ScreenToWorld(float, float) override { return Vector3(0.0f, 0.0f, 1.0f); }
    // Locked: the projection never changes.
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
    const Matrix4& GetViewMatrix() override { return mView; }
    const Matrix4& GetProjectionMatrix() override { return mProjection; }
    bool IsSphereVisible(const Sphere&, const Transform&, const Vector3&) override { return true; }
    bool IsBoxInside(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
    void SetLocalFrustum(const Transform&) override {}
    bool IsLocalBoxVisible(const BoundingBox&, const Vector3&) override { return true; }
    bool IsLocalBoxInside(const BoundingBox&, const Vector3&) override { return true; }
    Vector3 WorldToScreen(const Vector3&) override { return Vector3(0.5f, 0.5f, 1.0f); }
    float GetPixelScale(const Vector3&) override { return 1.0f; }
    float GetFarClip() const override { return kUnsetFarClip; }
    // The view angles of the unset field of view; both left as they are
    // without a game window.
    void GetAspectAndFOV(float& horizontal, float& vertical) const override
    {
        RenderDevice::GetCameraViewAngles(kUnsetFieldOfView, horizontal, vertical);
    }

    Matrix4 mProjection;
    Matrix4 mView;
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
