#include "renderobjects/mesh/CameraFacing.h"

#include <cmath>
#include <numbers>

#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"

namespace {

// A half turn about Y: a camera looks down its own -z, so the piece's +z
// must point back at it.
const Quaternion& HalfTurn()
{
    static const Quaternion sHalfTurn = [] {
        const float half = std::numbers::pi_v<float> * 0.5f;
        Quaternion q(0.0f, std::sin(half), 0.0f, std::cos(half));
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return Quaternion(q.x / length, q.y / length, q.z / length, q.w / length);
    }();
    return sHalfTurn;
}

Ptr<Agent> CameraAgent(Camera* camera)
{
    return camera ? camera->GetAgent() : Ptr<Agent>();
}

// The camera node's world rotation, brought up to date; identity without one.
Quaternion CameraRotation(Camera* camera)
{
    const Ptr<Agent> agent = CameraAgent(camera);
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!node)
        return Quaternion();
    node->UpdateGlobalTransform();
    return node->GetWorldTransform().mRot;
}

// S(axis scale) x rotation x T(turned local translation) x K, where K scales
// uniformly and carries the node position.
Matrix4 FacingMatrix(const Matrix4& rotation, const Transform& node, const Vector3& axisScale, float scale,
                     const Transform& local)
{
    Matrix4 s;
    Matrix4::Scale(s, axisScale.x, axisScale.y, axisScale.z);
    Matrix4 t;
    Matrix4::Translation(t, node.mRot.Rotate(local.mTrans));
    Matrix4 k;
    Matrix4::UniformScale(k, scale);
    k.m[3][0] = node.mTrans.x;
    k.m[3][1] = node.mTrans.y;
    k.m[3][2] = node.mTrans.z;
    return s * rotation * t * k;
}

// False when facing is on with an unknown type: nothing is computed then.
bool ComputeWorld(Matrix4& out, const Transform& node, Camera* camera, const Vector3& axisScale, float scale,
                  const Transform& local, bool facing, int32_t facingType)
{
    if (!facing) {
        const Vector3 s(axisScale.x * scale, axisScale.y * scale, axisScale.z * scale);
        Matrix4::Compose(out, s, node.mRot * local.mRot, node.mTrans + node.mRot.Rotate(local.mTrans));
        return true;
    }
    if (facingType == eCameraFacingFull) {
        Matrix4 rotation;
        Matrix4::FromQuaternion(rotation, CameraRotation(camera) * HalfTurn());
        out = FacingMatrix(rotation, node, axisScale, scale, local);
        return true;
    }
    if (facingType == eCameraFacingUpright) {
        const Quaternion c = CameraRotation(camera);
        const Vector3 up = c.Rotate(Vector3(0.0f, 1.0f, 0.0f));
        const Vector3 forward = c.Rotate(Vector3(0.0f, 0.0f, 1.0f));
        // Normalize leaves a vector shorter than 1e-20 as it is.
        Vector3 right = forward.Cross(up);
        right.Normalize();
        Vector3 z = right.Cross(Vector3(0.0f, 1.0f, 0.0f));
        z.Normalize();
        Matrix4 rotation;
        rotation.m[0][0] = right.x;
        rotation.m[0][1] = right.y;
        rotation.m[0][2] = right.z;
        rotation.m[2][0] = z.x;
        rotation.m[2][1] = z.y;
        rotation.m[2][2] = z.z;
        out = FacingMatrix(rotation, node, axisScale, scale, local);
        return true;
    }
    return false;
}

} // namespace

void ComputeCameraFacingMatrix(Z6EffectMatricesInterface& block, const Transform& node, Camera* camera,
                               const Vector3& axisScale, float scale, const Transform& local, bool facing,
                               int32_t facingType)
{
    block.mpCamera = camera;
    ComputeWorld(block.mWorld, node, camera, axisScale, scale, local, facing, facingType);
    const Quaternion inverse = node.mRot.Conjugate();
    block.mEnvAxisX = inverse.Rotate(Vector3(1.0f, 0.0f, 0.0f));
    block.mEnvAxisY = inverse.Rotate(Vector3(0.0f, 1.0f, 0.0f));
    // A camera without an agent or scene leaves the range as it was.
    const Ptr<Agent> agent = CameraAgent(camera);
    if (Scene* scene = agent ? agent->GetScene() : nullptr) {
        block.m2DShadowNear = scene->mLook.m2DShadowZMin;
        block.m2DShadowFar = scene->mLook.m2DShadowZMax;
    }
}

const Matrix4& ComputeCameraFacingTransform(Z6EffectMatricesInterface& block, const Transform& node, Camera* camera,
                                            const Vector3& axisScale, float scale, const Transform& local, bool facing,
                                            int32_t facingType, const Matrix4& viewProjection)
{
    block.mPreviousViewProjection = viewProjection;
    block.mpPreviousCamera = camera;
    ComputeWorld(block.mPreviousWorld, node, camera, axisScale, scale, local, facing, facingType);
    return block.mPreviousWorld;
}
