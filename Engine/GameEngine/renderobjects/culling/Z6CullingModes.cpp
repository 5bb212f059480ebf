/*
 * Decides whether a render object or one of its parts should be seen, by testing its bounds
 * against cameras. A caller picks a mode by number and gets a shared object; the helpers supply
 * the combined scale, the world placement and the part's sphere. The default mode asks the list's
 * camera, while the shadow mode walks the scene's shadow lights and asks their cameras, so the
 * shadow manager's light list has to be filled beforehand. The shadow mode's part test also writes
 * a valid flag per shadow camera, which its object test leaves alone.
 */
#include "renderobjects/culling/Z6CullingModes.h"

#include <algorithm>

#include "render/shadows/ShadowManager.h"
#include "renderobjects/culling/RenderObjectPart.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightInstance.h"
#include "scene/Scene.h"

namespace {

// The per-axis scale times the uniform one: axis (1, 2, 1) with scale 3 gives (3, 6, 3).
Vector3 ScaleOf(RenderObjectInterface& object)
{
    Vector3 axis;
    object.GetAxisScale(axis);
    const float scale = object.GetScale();
    return Vector3(axis.x * scale, axis.y * scale, axis.z * scale);
}

// Compares the squared distance from (1, 1, 1), so a scale within about 0.0001 of it counts as
// unscaled.
bool IsUnitScale(const Vector3& scale)
{
    const Vector3 d = scale - Vector3(1.0f, 1.0f, 1.0f);
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-8f;
}

Transform AgentWorldTransform(RenderObjectInterface& object)
{
    return object.mpAgent ? object.mpAgent->GetWorldTransform() : Transform();
}

// Where an object's box sits: a skinned mesh's box follows its root bone's
// displacement from the rest pose (the agent's placement when the skeleton
// has no root bone), anything else sits on the agent.
Transform BoxPlacement(RenderObjectInterface& object)
{
    auto* mesh = dynamic_cast<RenderObject_Mesh*>(&object);
    if (mesh && object.mpAgent) {
        const D3DMesh* resource = mesh->GetD3DMesh().GetObject();
        if (resource && (resource->mFlags.mFlags & D3DMesh::eFlagBlendIndex))
            return object.mpAgent->GetRootTransform();
    }
    return AgentWorldTransform(object);
}

// The part's sphere, centred on its scaled box when the object is scaled.
Sphere PartSphere(const RenderObjectPart& part, const Vector3& scale)
{
    Sphere sphere = part.mBoundingSphere;
    if (!IsUnitScale(scale)) {
        const Vector3& lo = part.mBoundingBox.mMin;
        const Vector3& hi = part.mBoundingBox.mMax;
        const Vector3 min(lo.x * scale.x, lo.y * scale.y, lo.z * scale.z);
        const Vector3 max(hi.x * scale.x, hi.y * scale.y, hi.z * scale.z);
        // Scaling moves the centre too: a box from -1 to 3 on x at scale 2 spans -2 to 6, so its
        // centre is 2. The radius is left as stored.
        sphere.mCenter = (min + max) * 0.5f;
    }
    return sphere;
}

// The lights whose shadows the scene draws (ShadowManager::GetShadowLights,
// walked in place: this runs per part of every receiver).
template <class Visit>
void ForEachShadowLight(RenderObjectInterface& object, Visit visit)
{
    // Without a scene or a shadow manager no light is visited, so both shadow tests answer false.
    Scene* scene = object.mpScene ? object.mpScene : (object.mpAgent ? object.mpAgent->GetScene() : nullptr);
    if (!scene || !scene->mpShadowManager)
        return;
    for (const Z6ShadowLight& entry : scene->mpShadowManager->shadowLights)
        if (LightInstance* light = entry.light.get())
            visit(*light);
}

} // namespace

Z6CullingModeInterface* Z6CullingModeInterface::GetCullingMode(int kind)
{
    static Z6CullingModeDefault sDefault;
    static Z6CullingModeNone sNone;
    static Z6CullingModeShadows sShadows;
    switch (kind) {
    case eDefault: return &sDefault;
    case eNone: return &sNone;
    case eShadows: return &sShadows;
    default: return nullptr;
    }
}

bool Z6CullingModeDefault::IsPartVisible(RenderObjectInterface& object, const RenderObjectPart& part, Camera* camera)
{
    if (!camera)
        return true;
    const Vector3 scale = ScaleOf(object);
    const Sphere sphere = PartSphere(part, scale);
    Transform place = AgentWorldTransform(object);
    if (part.mbHasLocalTransform)
        place = place * part.mLocalTransform;
    return camera->IsSphereVisible(sphere, place, scale);
}

bool Z6CullingModeDefault::IsObjectVisible(RenderObjectInterface& object, Camera* camera)
{
    if (!camera)
        return true;
    const BoundingBox* box = object.GetLocalBoundingBox();
    if (!box)
        return false;
    // A box whose diagonal is shorter than 0.0001 counts as empty and hides the object, but only
    // when there is a camera to test against.
    const Vector3 size = box->mMax - box->mMin;
    if (size.x * size.x + size.y * size.y + size.z * size.z < 1e-8f)
        return false;
    return camera->IsBoundingBoxVisible(*box, BoxPlacement(object), ScaleOf(object));
}

bool Z6CullingModeShadows::IsPartVisible(RenderObjectInterface& object, const RenderObjectPart& part, Camera*)
{
    const Vector3 scale = ScaleOf(object);
    Sphere sphere = PartSphere(part, scale);
    // The largest axis keeps the sphere round: radius 1 at scale (1, 2, 3) becomes 3, and the
    // doubling below makes it 6.
    if (!IsUnitScale(scale))
        sphere.mRadius *= std::max({scale.x, scale.y, scale.z});
    sphere.mRadius *= 2.0f;
    const Transform place = AgentWorldTransform(object);
    bool any = false;
    ForEachShadowLight(object, [&](LightInstance& light) {
        for (int32_t i = 0; i < light.GetShadowCameraCount(); ++i) {
            Camera* shadowCamera = light.GetShadowCamera(uint32_t(i));
            const bool visible = shadowCamera && shadowCamera->IsSphereVisible(sphere, place, scale);
            // Set for each camera even after an earlier hit, which is why this loop has no early
            // exit, unlike IsObjectVisible; a null camera gets false.
            light.SetShadowCameraValid(uint32_t(i), visible);
            any = any || visible;
        }
    });
    return any;
}

bool Z6CullingModeShadows::IsObjectVisible(RenderObjectInterface& object, Camera*)
{
    const BoundingBox* box = object.GetLocalBoundingBox();
    if (!box)
        return false;
    const Vector3 scale = ScaleOf(object);
    const Transform place = AgentWorldTransform(object);
    bool any = false;
    ForEachShadowLight(object, [&](LightInstance& light) {
        // One hit settles the answer and no flags are written here, so the loop stops; for later
        // lights it does not start.
        for (int32_t i = 0; i < light.GetShadowCameraCount() && !any; ++i) {
            Camera* shadowCamera = light.GetShadowCamera(uint32_t(i));
            any = shadowCamera && shadowCamera->IsBoundingBoxVisible(*box, place, scale);
        }
    });
    return any;
}
