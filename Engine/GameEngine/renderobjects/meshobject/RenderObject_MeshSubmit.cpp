// Submitting a mesh object: whether it is seen, the per-object state every
// draw shares (lights, matrices with the previous frame's, the cartoon
// outline values, bones), then every triangle set of every mesh instance.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/math/Quaternion.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/TempHeap.h"
#include "render/device/RenderDevice.h"
#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "render/effects/params/Z6EffectAEScreenSpaceInterface.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/instances/Z6RenderInst.h"
#include "render/lights/LightSelection.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "renderobjects/mesh/CameraFacing.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow.h"

namespace {

// The shift needs a layer from 0 to 31; Layer(4), for example, is 0x10.
constexpr uint32_t Layer(int layer)
{
    return 1u << layer;
}

// This is 0x30. A submission with either bit runs the motion history test and writes
// previous-frame matrices into the matrix block; other submissions do neither.
constexpr uint32_t kMotionLayers = Layer(4) | Layer(5);
constexpr uint32_t kReceiveShadowLayers = Layer(11) | Layer(12);
// Submissions after a camera change, move or turn that draw no motion.
constexpr int32_t kMotionSettleSubmissions = 40;
constexpr float kDegreesToRadians = 3.14159274f / 180.0f;
// More bones than any skeleton has: a larger count is a broken skeleton.
constexpr int kMaxBones = 4096;

// When the camera gives no after-effects, the short circuit returns false without reading fx.
bool CameraFXEnabled(Camera& camera)
{
    CameraAfterEffects fx;
    return camera.GetAfterEffects(fx) && fx.mbFXEnabled;
}

// Without a camera, or an agent on it, the origin stands in, so lights can still be chosen for a
// submission that has no camera.
Vector3 CameraPosition(Camera* camera)
{
    Ptr<Agent> agent = camera ? camera->GetAgent() : Ptr<Agent>();
    return agent ? agent->GetWorldPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

// The fallback is no rotation, which leaves the forward axis at plain +Z.
Quaternion CameraRotation(Camera* camera)
{
    Ptr<Agent> agent = camera ? camera->GetAgent() : Ptr<Agent>();
    return agent ? agent->GetWorldRotation() : Quaternion::Identity;
}

// Both the current frame and the recorded history take their product from here, so the two stay
// comparable.
Matrix4 ViewProjection(Camera& camera)
{
    return camera.GetViewMatrix() * camera.GetProjectionMatrix();
}

// The camera turned by more than its threshold. The threshold is an angle,
// so the turn is measured as the angle between the two forward axes (not
// compared with their dot product, which is a cosine).
bool TurnedBeyond(Camera& camera, const Vector3& forward, const Vector3& previous)
{
    // acos gives 0 to pi, so the threshold is first brought into 0 to 180 degrees: 5 becomes about
    // 0.087 radians, -5 counts as 5 and 400 as 180.
    const float threshold = std::clamp(std::fabs(camera.GetRotateThreshold()), 0.0f, 180.0f) * kDegreesToRadians;
    const float lengths = forward.Length() * previous.Length();
    // A zero-length axis has no direction and counts as not turned. The clamp is needed because
    // rounding can push the quotient just past 1, where acos gives NaN.
    const float cosine = lengths > 1e-20f ? std::clamp(forward.Dot(previous) / lengths, -1.0f, 1.0f) : 1.0f;
    return std::acos(cosine) > threshold;
}

} // namespace

// A shared skeleton's agent is looked up by name on each call, so no pointer to it is kept. If no
// such agent is found the result is null, not the object's own skeleton, and the submission goes
// on without bone arrays.
SkinningSkeleton* RenderObject_Mesh::GetSkeletonInstance() const
{
    Ptr<Agent> agent = mbShareSkeleton ? Agent::FindAgent(Symbol(mSharedSkeletonAgentName)) : mpAgent;
    return agent ? MeshAnimationSeam::Get().GetSkeletonInstance(*agent) : nullptr;
}

// Derives the outline values from the object's pixel scale and its depth. They are shared frame
// values, so the last cartoon object to get through here decides them; an object that fails one of
// the tests leaves the earlier values as they were.
void RenderObject_Mesh::UpdateCartoonValues(Camera& camera)
{
    Scene* scene = mpAgent->GetScene();
    const int halfWidth = RenderDevice::State().mBackbufferWidth / 2;
    if (!scene || halfWidth <= 0)
        return;
    const Vector3 p = mpAgent->GetWorldPosition();
    const float k = camera.GetPixelScale(p);
    const float f = 1024.0f / float(halfWidth);
    const float a = std::clamp(scene->mLook.mFXCartoonSize, 0.0f, 1.0f);
    const float b = std::clamp(scene->mLook.mFXCartoonColorSize, 0.0f, 1.0f);
    // With a backbuffer 2048 wide, f is 1. At k = 1 a setting of 0 gives a size of 10.1 and a
    // fader of about 0.1, and a setting of 1 gives 0.1 and a fader of 10. The added 0.01 keeps a
    // setting of 1 from giving zero.
    const float size = f * k * 10.0f * (1.0f - a + 0.01f);
    const float colorSize = f * k * 10.0f * (1.0f - b + 0.01f);
    // A camera with no pixel scale here would give an infinite fader.
    if (!(size > 0.0f) || !(colorSize > 0.0f) || !std::isfinite(size) || !std::isfinite(colorSize))
        return;
    ScreenSpaceFrameValues& values = ScreenSpaceFrameValues::Get();
    values.mOutlineDistFader = 1.0f / size;
    values.mOutlineDistFaderColors = 1.0f / colorSize;
    values.mOutlineAlpha = 1.0f;
    // The conjugate rotation brings the offset into the camera's own axes, so z is the depth along
    // its forward axis, not the straight-line distance.
    const float z = CameraRotation(&camera).Conjugate().Rotate(p - CameraPosition(&camera)).z;
    // The band is three units deep: depth 10 gives 8.5 to 11.5, while depth 1 is held at the lower
    // limit and gives 0.01 to 3.01.
    const float nearZ = std::max(z - 1.5f, 0.01f);
    values.mCartoonNearZ = nearZ;
    values.mCartoonFarZ = nearZ + 3.0f;
}

// Recomputes the lights of the groups that need it and returns whether any lighting changed. The
// caller clears the lightsChanged flags only on true, and only after the instances have been
// submitted.
bool RenderObject_Mesh::UpdateLightGroups(Camera* camera)
{
    bool changed = (mRenderDirty & eDirtyLighting) != 0;
    const Transform world = mpAgent->GetWorldTransform();
    const Vector3 eye = CameraPosition(camera);
    for (LightGroupInstance& instance : mLightGroupInstances) {
        if (!(mRenderDirty & eDirtyLighting) && !instance.lightsChanged)
            continue;
        UpdateInstanceLights(instance, mpScene, world, eye, mbAnyDeformable);
        // A refresh caused by eDirtyLighting alone sets the flag too, so that ReflagTriangleSets
        // marks the sets of this group.
        instance.lightsChanged = 1;
        changed = true;
    }
    // Any dirty bit, not just lighting, has to reach the triangle sets here, before the submission
    // ends with ClearDirty.
    if (changed || mRenderDirty != 0)
        ReflagTriangleSets();
    return changed;
}

// Decides whether the recorded placement may serve as the previous frame. Each call also lowers
// the countdown, so it should run once per motion submission. True implies that the camera is the
// one in mPrevCamera.
bool RenderObject_Mesh::UseMotionHistory(Camera* camera)
{
    bool useHistory = false;
    if (camera) {
        useHistory = CameraFXEnabled(*camera);
        // A move beyond the threshold skips the turn test.
        bool settled = camera == mPrevCamera;
        if (settled && camera->GetUseMoveThreshold() &&
            (CameraPosition(camera) - mPrevCameraPosition).Length() > camera->GetMoveThreshold())
            settled = false;
        else if (settled && camera->GetUseRotateThreshold())
            settled =
                !TurnedBeyond(*camera, CameraRotation(camera).Rotate(Vector3(0.0f, 0.0f, 1.0f)), mPrevCameraForward);
        // The countdown is set and lowered in the same call. A change sets 40 and leaves 39, the
        // next 39 calls bring it to 0, and the one after can use history again. Another change on
        // the way starts it over.
        if (!settled) {
            useHistory = false;
            mMoveCountdown = kMotionSettleSubmissions;
        }
    }
    if (mMoveCountdown > 0) {
        --mMoveCountdown;
        useHistory = false;
    }
    return useHistory;
}

// Fills one transform and one matrix per bone, relative to the skeleton's agent, in temp memory
// that the caller releases through its mark. On a bad bone count or a failed allocation both
// pointers end up null, so the caller gets both arrays or neither.
void RenderObject_Mesh::ComputeBones(SkinningSkeleton& skeleton, Transform*& transforms, Matrix4*& matrices)
{
    const int count = skeleton.GetBoneCount();
    if (count <= 0 || count > kMaxBones)
        return;
    transforms = static_cast<Transform*>(TempHeap::Alloc(sizeof(Transform) * size_t(count)));
    matrices = static_cast<Matrix4*>(TempHeap::Alloc(sizeof(Matrix4) * size_t(count)));
    if (!transforms || !matrices) {
        transforms = nullptr;
        matrices = nullptr;
        return;
    }
    for (int i = 0; i < GetMeshInstanceCount(); ++i)
        if (D3DMesh* mesh = GetMeshInstance(i).mhD3DMesh.GetObject())
            mesh->BindBonePalettes(skeleton);
    skeleton.Update();
    // The inverse takes the agent's placement out of each bone: without rotation, an agent at x =
    // 3 and a bone at x = 5 give x = 2.
    const Transform toAgent = skeleton.GetAgentWorldTransform().Inverse();
    for (int bone = 0; bone < count; ++bone) {
        const Transform relative = toAgent * skeleton.GetBoneWorldTransform(bone);
        // Temp memory is raw, so each element is constructed in place before use. No destructor is
        // run for them here; the heap is simply rewound.
        new (&transforms[bone]) Transform(relative);
        new (&matrices[bone]) Matrix4();
        Matrix4::FromRotationTranslation(matrices[bone], relative.mRot, relative.mTrans);
    }
}

// Has to run after the matrices are built, because they still need the older values. Without a
// camera the old view values stay behind, but mPrevCamera becomes null, so the next motion
// submission with a camera counts as a camera change and does not use them.
void RenderObject_Mesh::RecordMotionHistory(Camera* camera)
{
    mPrevAgentTransform = mpAgent->GetWorldTransform();
    mPrevCamera = camera;
    mPrevObjectScale = mObjectScale;
    mPrevAxisScale = mAxisScale;
    if (!camera)
        return;
    mPrevViewProjection = ViewProjection(*camera);
    mPrevCameraPosition = CameraPosition(camera);
    mPrevCameraForward = CameraRotation(camera).Rotate(Vector3(0.0f, 0.0f, 1.0f));
}

// Culling can end the submission before any lights or matrices are worked out. Dirty flags and
// motion history are taken over only at the end, so a submission that returns early does not reach
// those steps and the changes wait for a later one.
void RenderObject_Mesh::SubmitToRenderLists(const RenderSubmitContext& context)
{
    // Nothing can be shown without a window; an object without an agent has
    // no place in the world.
    if (!mbDraw || !GameWindow::GetInstance() || !context.mpRenderList || !mpAgent)
        return;
    // A mesh attached to a bone of another agent follows this frame's pose.
    if (Node* node = mpAgent->GetNode(); node && node->GetParent() && node->GetParent()->GetAgent())
        if (SkinningSkeleton* parent = MeshAnimationSeam::Get().GetSkeletonInstance(*node->GetParent()->GetAgent()))
            parent->Update();
    PrepareInstances();
    Camera* camera = context.mpCamera;
    if (mbCulling && context.mpCullingMode && !context.mpCullingMode->IsObjectVisible(*this, camera))
        return;
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        MeshInstance& instance = GetMeshInstance(i);
        if (instance.mbVisible && instance.mhD3DMesh.GetObject())
            if (HandleObjectInfo* record = instance.mhD3DMesh.GetHandleObjectInfo())
                record->MarkDrawnThisFrame();
    }
    // No path returns between this mark and the SetMark at the end, which releases the bone
    // arrays. A new early return in between would have to rewind the heap as well.
    const uint32_t tempMark = TempHeap::GetMark();
    const uint32_t mask = context.mLayerMask;

    // Stays null unless nothing deforms, the object receives shadows, the mask has a shadow layer
    // and the shadow mode sees the object. The result is handed down to each triangle set, null
    // included.
    Z6CullingModeInterface* shadowCulling = nullptr;
    if (!mbAnyDeformable && mbReceiveShadowsNew && (mask & kReceiveShadowLayers)) {
        shadowCulling = Z6CullingModeInterface::GetCullingMode(Z6CullingModeInterface::eShadows);
        if (shadowCulling && !shadowCulling->IsObjectVisible(*this, camera))
            shadowCulling = nullptr;
    }
    if (mbFXCartoon && camera)
        UpdateCartoonValues(*camera);
    SkinningSkeleton* skeleton = GetSkeletonInstance();
    const bool lightsChanged = UpdateLightGroups(camera);
    // Called only for motion layers, because each call uses up one step of the settling countdown.
    const bool useHistory = (mask & kMotionLayers) ? UseMotionHistory(camera) : false;

    // The two parameter blocks come from the frame heap, so rewinding the temp heap at the end
    // does not release them while draws still point to them.
    LinearHeap& heap = GameEngine::GetFrameHeap();
    Z6EffectMatricesInterface* matrices = Z6EffectMatricesInterface::New(heap);
    Z6EffectAEScreenSpaceInterface* screenSpace = heap.New<Z6EffectAEScreenSpaceInterface>();
    const Transform world = mpAgent->GetWorldTransform();
    float distance = 0.0f;
    if (matrices && screenSpace) {
        const int32_t facingType = mCamFacingType.mCameraFacingType;
        ComputeCameraFacingMatrix(*matrices, world, camera, mAxisScale, mObjectScale, Transform(), mbCameraFacing,
                                  facingType);
        // The sign is turned because points in front of the camera have negative z in view space:
        // a sphere centre at z = -12 is at distance 12. Without a camera the distance stays 0.
        if (camera)
            distance = -camera->GetViewMatrix().TransformPoint(world.TransformPoint(mBoundingSphere.mCenter)).z;
        ApplyFog(*matrices, distance);
        if (mask & kMotionLayers) {
            // With history, mPrevCamera is the current camera, so the stored pointer is not a
            // stale one. Without it, the current placement and camera stand in for the previous
            // ones, which leaves no movement between the two.
            if (useHistory)
                ComputeCameraFacingTransform(*matrices, mPrevAgentTransform, mPrevCamera, mPrevAxisScale,
                                             mPrevObjectScale, Transform(), mbCameraFacing, facingType,
                                             mPrevViewProjection);
            else
                ComputeCameraFacingTransform(*matrices, world, camera, mAxisScale, mObjectScale, Transform(),
                                             mbCameraFacing, facingType, camera ? ViewProjection(*camera) : Matrix4());
        }
        // The hash comes after the facing, fog and previous-frame values; a later write to the
        // block would leave it out of date.
        matrices->ComputeHash();

        Transform* boneTransforms = nullptr;
        Matrix4* boneMatrices = nullptr;
        if (mbAnyTriangleSetSkinning && skeleton)
            ComputeBones(*skeleton, boneTransforms, boneMatrices);
        screenSpace->ComputeHash();

        Z6RenderInst templateInstance;
        templateInstance.mpParams[Z6RenderInst::eParamMatrices] = matrices;
        templateInstance.mpParams[Z6RenderInst::eParamScreenSpace] = screenSpace;
        templateInstance.mState = RenderDevice::State().mDefaultRenderStateBlock;
        templateInstance.SetIndexRange(0, 65535);
        for (int i = 0; i < GetMeshInstanceCount(); ++i)
            RenderMeshInstance(GetMeshInstance(i), context, templateInstance, distance, skeleton, boneTransforms,
                               boneMatrices, shadowCulling, useHistory);
    }
    // Out of frame memory nothing is filed, but the changes are taken over
    // all the same, as a drawn frame would.
    if (lightsChanged)
        for (LightGroupInstance& instance : mLightGroupInstances)
            instance.lightsChanged = 0;
    ClearDirty();
    // Submissions without this layer leave the history alone, so several of them can be measured
    // against the same earlier state.
    if (mask & Layer(3))
        RecordMotionHistory(camera);
    TempHeap::SetMark(tempMark);
}

// The object's own fog values count only when it overrides; otherwise the scene's do. With no
// override and no scene, SetFog is not called.
void RenderObject_Mesh::ApplyFog(Z6EffectMatricesInterface& block, float distance) const
{
    bool enabled = mbFogEnabled;
    float fogNear = mFogNear;
    float fogFar = mFogFar;
    Color color = mFogColor;
    if (!mbFogOverride) {
        Scene* scene = mpAgent->GetScene();
        if (!scene)
            return;
        enabled = scene->mLook.mbFogEnabled;
        fogNear = scene->mLook.mFogNearPlane;
        fogFar = scene->mLook.mFogFarPlane;
        color = scene->mLook.mFogColor;
    }
    // Radius plus distance is the depth of the sphere's far side. With fog starting at 50 and a
    // distance of 45, a radius of 6 reaches 51 and gets fog, while a radius of 4 ends at 49 and
    // does not.
    if (enabled && fogNear <= mBoundingSphere.mRadius + distance)
        block.SetFog(fogNear, fogFar, color);
}

// Brings the instance's vertex arrays and animated vertices up to date before any of its sets is
// filed. Its own temp mark lies above the bone arrays, so rewinding to it keeps them for the next
// instance.
void RenderObject_Mesh::RenderMeshInstance(MeshInstance& instance, const RenderSubmitContext& context,
                                           const Z6RenderInst& templateInstance, float distance,
                                           SkinningSkeleton* skeleton, const Transform* boneTransforms,
                                           const Matrix4* boneMatrices, Z6CullingModeInterface* shadowCulling,
                                           bool useHistory)
{
    if (!instance.mbVisible || !context.mpRenderList)
        return;
    D3DMesh* mesh = instance.mhD3DMesh.GetObject();
    if (!mesh)
        return;
    const uint32_t tempMark = TempHeap::GetMark();
    mesh->RefreshEffects();
    // BuildVertexArrays clears the flag itself, so the arrays are built again only after something
    // sets it.
    if (instance.mbArraysDirty)
        BuildVertexArrays(instance, *mesh);
    if (mesh->mbDeformable)
        ApplyVertexAnimation(instance);
    // A set whose triangle-set instance is missing (a mesh changed under
    // the object) is left out rather than read past the end.
    const int count = std::min(mesh->mTriangleSets.GetSize(), instance.mTriangleSets.GetSize());
    RenderList& list = *context.mpRenderList;
    int sequence = 0;
    // Every set starts from the mesh's template: what one set puts into its
    // copy (its own matrices, its draw entries) must not reach the next.
    auto fileSet = [&](uint32_t mask, int i, int setSequence, float setDistance) {
        Z6RenderInst setTemplate = templateInstance;
        RenderTriangleSet(mask, instance, setTemplate, context.mpCamera, skeleton, setSequence, setDistance,
                          mesh->mTriangleSets[i], instance.mTriangleSets[i], boneTransforms, boneMatrices, list,
                          context.mpCullingMode, shadowCulling, useHistory);
    };
    // The pre-pass files its sets under layer 13 alone, whatever else the mask holds. Sets that
    // override 3D alpha are left out here but still filed in the loop below.
    if ((context.mLayerMask & Layer(14)) && NeedsAlphaPrePass()) {
        const float prePassDistance = mesh->mbManualSort ? 0.0f : distance;
        for (int i = 0; i < count; ++i)
            if (!mesh->mTriangleSets[i].mOverride3DAlpha)
                fileSet(Layer(13), i, sequence++, prePassDistance);
    }
    // Numbering carries on from the pre-pass, so none repeats within the instance: three sets with
    // one left out take 0 and 1 first, then 2, 3 and 4.
    for (int i = 0; i < count; ++i)
        fileSet(context.mLayerMask, i, sequence + i, distance);
    TempHeap::SetMark(tempMark);
}

// A constant alpha of 0 counts and 1 does not: 0.5 times 0.5 gives 0.25 and needs the pass, while
// 1 times 1 needs it only if some set is alpha blended.
bool RenderObject_Mesh::NeedsAlphaPrePass()
{
    if (!mbZ3DAlpha)
        return false;
    const float alpha = mAlphaMultiply * mAlphaStreamValue;
    return HasAlphaBlendedTriangleSet() || (mbConstantAlpha && alpha >= 0.0f && alpha < 1.0f);
}

// Bits are added rather than replaced, so marks still pending on a set survive. A set with a group
// index outside the list, such as -1, gets just the object's own bits. This has to run while the
// lightsChanged flags are still up.
void RenderObject_Mesh::ReflagTriangleSets()
{
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        for (TriangleSetInstance& set : GetMeshInstance(i).mTriangleSets) {
            set.mDirty |= mRenderDirty;
            const int group = set.mLightGroupIndex;
            if (group >= 0 && group < mLightGroupInstances.GetSize() && mLightGroupInstances[group].lightsChanged)
                set.mDirty |= eDirtyLighting;
        }
    }
}
