/*
 * Merges the bounds, skinning flags and texture counts of the set-up mesh instances into the
 * object, and separately projects a box held in the agent's properties onto the viewport to dim
 * the rectangle it covers. UpdateBounds rebuilds its totals from nothing on each call.
 * GetScreenExtents does not use those totals: it needs an agent, a selectable module, both extents
 * properties, a node and an active camera, and gives up when one is absent.
 */
#include <algorithm>
#include <cmath>

#include "core/math/Rect.h"
#include "core/math/SaturatingConversion.h"
#include "render/aftereffects/AfterEffect.h"
#include "render/device/RenderDevice.h"
#include "render/screenspace/ScreenSpaceDraws.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"

namespace {

constexpr float kFloatMax = 3.4028235e38f;

// The smallest sphere holding both, where a radius of 0 is a point (the
// shared union treats it as empty): the object's sphere starts as the point
// at the agent's origin and must keep holding it.
Sphere UnionHoldingPoints(const Sphere& a, const Sphere& b)
{
    const Vector3 delta = b.mCenter - a.mCenter;
    const float d = delta.Length();
    if (d + b.mRadius <= a.mRadius)
        return a;
    if (d + a.mRadius <= b.mRadius)
        return b;
    // Distance d is above 0 here, since at d = 0 one of the two tests above has already returned.
    // For radius 1 at x = 0 and radius 3 at x = 10, k is 0.6, giving centre 6 and radius 7, which
    // spans -1 to 13.
    const float k = ((d + b.mRadius - a.mRadius) * 0.5f) / d;
    return Sphere(a.mCenter + delta * k, (d + a.mRadius + b.mRadius) * 0.5f);
}

} // namespace

void RenderObject_Mesh::UpdateBounds()
{
    Sphere sphere;
    // The box starts inside out so that the first instance replaces both corners. With no instance
    // set up it stays inside out.
    BoundingBox box(Vector3(kFloatMax, kFloatMax, kFloatMax), Vector3(-kFloatMax, -kFloatMax, -kFloatMax));
    mbAnyDeformable = mbAnyTriangleSetSkinning = false;
    mTextureInstanceCount = mLightMapInstanceCount = 0;
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        const MeshInstance& instance = GetMeshInstance(i);
        if (!instance.mbSetUp)
            continue;
        mbAnyDeformable = mbAnyDeformable || instance.mbDeformable;
        mbAnyTriangleSetSkinning = mbAnyTriangleSetSkinning || instance.mbTriangleSetSkinning;
        for (int axis = 0; axis < 3; ++axis) {
            box.mMin[axis] = std::min(box.mMin[axis], instance.mBoundingBox.mMin[axis]);
            box.mMax[axis] = std::max(box.mMax[axis], instance.mBoundingBox.mMax[axis]);
        }
        // A single mesh of radius 1 at x = 5 gives centre 3 and radius 3, because the origin has
        // to stay inside.
        sphere = UnionHoldingPoints(sphere, instance.mBoundingSphere);
        mTextureInstanceCount += instance.mTextureInstances.GetSize();
        mLightMapInstanceCount += instance.mLightMapTextureInstances.GetSize();
    }
    mBoundingSphere = sphere;
    mBoundingBox = box;
    SetDirty(eDirtyAll);
}

// Returns true only after the rectangle has gone to RenderDimSelection.
bool RenderObject_Mesh::GetScreenExtents()
{
    static const Symbol kExtentsMin("Extents Min");
    static const Symbol kExtentsMax("Extents Max");
    if (!mpAgent)
        return false;
    AfterEffect* module = AfterEffect::GetFor(*mpAgent);
    if (!module || !module->IsSelectable())
        return false;
    PropertySet* props = GetAgentPropertySet();
    if (!props || !props->ExistKey(kExtentsMin, true) || !props->ExistKey(kExtentsMax, true))
        return false;
    Vector3 min, max;
    if (!props->GetKeyValue(kExtentsMin, min, 1) || !props->GetKeyValue(kExtentsMax, max, 1))
        return false;
    Node* node = mpAgent->GetNode();
    Scene* scene = mpAgent->GetScene();
    Camera* camera = scene ? scene->GetActiveCamera() : nullptr;
    if (!node || !camera)
        return false;
    const Transform place = node->GetWorldTransform();
    const BoundingBox box(min, max);
    // Inverted start values, replaced as corners are projected. One corner that is not in front of
    // the camera abandons the whole box.
    float minX = 9999.0f, minY = 9999.0f, maxX = -9999.0f, maxY = -9999.0f;
    for (int i = 0; i < 8; ++i) {
        Vector3 corner;
        box.GetCorner(i, corner);
        const Vector3 screen = camera->WorldToScreen(place.TransformPoint(corner));
        // Not a number counts as behind the camera too.
        if (!(screen.z > 0.0f))
            return false;
        minX = std::min(minX, screen.x);
        minY = std::min(minY, screen.y);
        maxX = std::max(maxX, screen.x);
        maxY = std::max(maxY, screen.y);
    }
    Rect viewport;
    RenderDevice::GetCurrentViewportRect(viewport);
    const float width = float(viewport.Width());
    const float height = float(viewport.Height());
    // Far off-screen corners stop at a bound no screen reaches, well inside
    // the integers, so the sizes and the sums the dimming makes of them
    // cannot overflow.
    static constexpr int32_t kFarOff = 1 << 24;
    // Screen positions are fractions of the viewport, so 0.25 of a width of 1280 becomes 320.
    auto truncate = [](float value) { return std::clamp(SaturatingToInt(double(value)), -kFarOff, kFarOff); };
    const int32_t x0 = truncate(width * minX), y0 = truncate(height * minY);
    const int32_t x1 = truncate(width * maxX), y1 = truncate(height * maxY);
    // Corners that land on the same integer leave no area to dim.
    if (!(x1 - x0 > 0 && y1 - y0 > 0))
        return false;
    RenderDimSelection(x0, y0, x1 - x0, y1 - y0);
    return true;
}
