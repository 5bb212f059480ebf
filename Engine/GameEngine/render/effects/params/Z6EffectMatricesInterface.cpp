/*
 * Holds the transforms, camera, fog and 2D shadow range of one draw and turns them into shader
 * constants. The setters only store values; ComputeHash then folds the fields and sets the fog
 * flag, so it belongs after them. Apply derives the combined and inverse matrices when it is
 * called, reading the camera's matrices and the device's resolution and viewport at that moment.
 * The costlier groups are computed only if the effect's parameter set contains one of the
 * parameters they are tested for.
 */
#include "render/effects/params/Z6EffectMatricesInterface.h"

#include <algorithm>
#include <cmath>

#include "core/memory/LinearHeap.h"
#include "render/device/RenderDevice.h"
#include "render/device/ViewportRect.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/types/EffectFeatures.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"

namespace {

// An empty list gives false.
bool UsesAny(const Z6EffectParameters& parameters, std::initializer_list<int> ids)
{
    return std::any_of(ids.begin(), ids.end(), [&](int id) { return parameters.Contains(id); });
}

// 0 rather than an infinity for an empty size.
float Reciprocal(float value)
{
    return value != 0.0f ? 1.0f / value : 0.0f;
}

} // namespace

void Z6EffectMatricesInterface::ComputeHash()
{
    EffectParameterHash hash;
    hash.FoldMatrix(mWorld);
    // Both cameras count by address, not by content, so the hash stays the same when the same
    // camera object moves.
    hash.FoldAddress(mpCamera);
    hash.FoldVector(mEnvAxisX);
    hash.FoldVector(mEnvAxisY);
    hash.FoldFloat(m2DShadowNear);
    hash.FoldFloat(m2DShadowFar);
    hash.Fold(mbFogOn ? 1u : 0u);
    hash.FoldColor(mFogColor);
    hash.FoldFloat(mFogNear);
    hash.FoldFloat(mFogFar);
    hash.FoldAddress(mpPreviousCamera);
    hash.FoldMatrix(mPreviousWorld);
    hash.FoldMatrix(mPreviousViewProjection);
    mHash = hash.GetValue();
    mFlags = mbFogOn ? eEffectVariance_FOG : 0u;
}

void Z6EffectMatricesInterface::Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
                                      const RenderInstParameterBlock* /*previous*/) const
{
    // Without a camera, view and projection both become this matrix. It is static so that the
    // references bound to it stay valid for the whole call.
    static const Matrix4 kIdentity;
    const Matrix4& view = mpCamera ? mpCamera->GetViewMatrix() : kIdentity;
    const Matrix4& projection = mpCamera ? mpCamera->GetProjectionMatrix() : kIdentity;
    const Matrix4& world = mWorld;

    if (UsesAny(parameters, {eShaderParam_sWorldViewMatrix, eShaderParam_sWorldViewProjectionMatrix,
                             eShaderParam_sTransposeWorldViewZ})) {
        // Vectors are rows here, with the translation in row 3, so products read from left to
        // right: world first, then view, then projection.
        const Matrix4 worldView = world * view;
        effect.SetMatrix(eShaderParam_sWorldViewMatrix, &worldView.m[0][0]);
        // The third column, laid out as a vector: its dot product with (x, y, z, 1) gives the
        // view-space depth of an object-space point without a full matrix multiply.
        const float column[4] = {worldView.m[0][2], worldView.m[1][2], worldView.m[2][2], worldView.m[3][2]};
        effect.SetVector(eShaderParam_sTransposeWorldViewZ, column);
        const Matrix4 worldViewProjection = worldView * projection;
        effect.SetMatrix(eShaderParam_sWorldViewProjectionMatrix, &worldViewProjection.m[0][0]);
        const Matrix4 previous = mPreviousWorld * mPreviousViewProjection;
        effect.SetMatrix(eShaderParam_sWorldViewProjectionMatrixPrev, &previous.m[0][0]);
    }
    if (parameters.Contains(eShaderParam_sEnvMapMatrix0)) {
        Matrix4 rotation = world;
        // Directions must not shift with the object's position, so the translation is dropped; any
        // scale in the world matrix remains.
        rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
        Matrix4 toTexture;
        Matrix4::Scale(toTexture, 0.5f, -0.5f, 0.0f);
        // Together with the scale this maps -1..1 to 0..1 with y flipped: x = 0 lands on 0.5 and y
        // = 1 on 0. The two columns are then sent as vectors, one for each texture coordinate.
        toTexture.m[3][0] = 0.5f;
        toTexture.m[3][1] = 0.5f;
        const Matrix4 env = rotation * toTexture;
        const float row0[4] = {env.m[0][0], env.m[1][0], env.m[2][0], env.m[3][0]};
        const float row1[4] = {env.m[0][1], env.m[1][1], env.m[2][1], env.m[3][1]};
        effect.SetVector(eShaderParam_sEnvMapMatrix0, row0);
        effect.SetVector(eShaderParam_sEnvMapMatrix1, row1);
    }
    effect.SetMatrix(eShaderParam_sWorldMatrix, &world.m[0][0]);
    if (UsesAny(parameters, {eShaderParam_sInvWorldMatrix, eShaderParam_sCameraPosition})) {
        // Also needed for the eye, which is sent in object space rather than world space.
        const Matrix4 inverse = world.Inverse();
        effect.SetMatrix(eShaderParam_sInvWorldMatrix, &inverse.m[0][0]);
        Vector3 eye;
        Ptr<Agent> agent = mpCamera ? mpCamera->GetAgent() : Ptr<Agent>();
        if (agent) {
            eye = agent->GetWorldPosition();
        } else {
            // Without an agent the view matrix still places the eye.
            const Matrix4 inverseView = view.Inverse();
            eye = Vector3(inverseView.m[3][0], inverseView.m[3][1], inverseView.m[3][2]);
        }
        effect.SetVector3(eShaderParam_sCameraPosition, inverse.TransformPoint(eye), 1.0f);
    }
    effect.SetMatrix(eShaderParam_sViewMatrix, &view.m[0][0]);
    if (parameters.Contains(eShaderParam_sInvViewMatrix)) {
        const Matrix4 inverseView = view.Inverse();
        effect.SetMatrix(eShaderParam_sInvViewMatrix, &inverseView.m[0][0]);
    }
    effect.SetMatrix(eShaderParam_sProjectionMatrix, &projection.m[0][0]);

    if (UsesAny(parameters, {eShaderParam_sBackbufferParams, eShaderParam_sCameraParams, eShaderParam_sViewport})) {
        int width = 0;
        int height = 0;
        RenderDevice::GetResolution(width, height);
        // A width or height of zero yields 0 here, so the viewport fractions and back-buffer
        // values stay finite.
        const float invWidth = Reciprocal(float(width));
        const float invHeight = Reciprocal(float(height));
        float horizontal = 0.0f;
        float vertical = 0.0f;
        float farClip = 0.0f;
        if (mpCamera) {
            mpCamera->GetAspectAndFOV(horizontal, vertical);
            farClip = mpCamera->GetFarClip();
        }
        // Twice the tangent of the half angle is the extent of the view at distance 1: an angle of
        // 90 degrees, in radians, gives 2. Without a camera all four values are 0.
        const float cameraParams[4] = {2.0f * std::tan(horizontal / 2.0f), 2.0f * std::tan(vertical / 2.0f), farClip,
                                       Reciprocal(farClip)};
        effect.SetVector(eShaderParam_sCameraParams, cameraParams);
        ViewportRect viewport;
        RenderDevice::GetViewport(viewport);
        // Size and origin as fractions of the resolution: a viewport 640 wide at x = 320 on a
        // width of 1280 gives 0.5 and 0.25.
        const float viewportParams[4] = {float(viewport.width) * invWidth, float(viewport.height) * invHeight,
                                         float(viewport.x) * invWidth, float(viewport.y) * invHeight};
        effect.SetVector(eShaderParam_sViewport, viewportParams);
        const float backbuffer[4] = {invWidth, invHeight, 0.0f, 0.0f};
        effect.SetVector(eShaderParam_sBackbufferParams, backbuffer);
    }
    // The reciprocal of the range lets a shader replace a division with a multiply: near 10 and
    // far 60 give 0.02. If far does not exceed near, the bound keeps the result positive and
    // finite, at about 1e6.
    const float fog[4] = {mFogNear, 1.0f / std::max(mFogFar - mFogNear, 1e-6f), 0.0f, 0.0f};
    effect.SetVector(eShaderParam_sFogParams, fog);
    effect.SetColor(eShaderParam_sFogColor, mFogColor, false);
    if (UsesAny(parameters, {eShaderParam_sEnvMapX, eShaderParam_sEnvMapY})) {
        // Sent with w = 0 as directions, unlike the eye position above, which has w = 1.
        effect.SetVector3(eShaderParam_sEnvMapX, mEnvAxisX, 0.0f);
        effect.SetVector3(eShaderParam_sEnvMapY, mEnvAxisY, 0.0f);
    }
    effect.SetFloat(eShaderParam_s2DShadowNear, m2DShadowNear);
    effect.SetFloat(eShaderParam_s2DShadowFar, m2DShadowFar);
}

// Replaces only the current world matrix; the previous one, which Apply uses for the last frame's
// projection, has to be set separately.
void Z6EffectMatricesInterface::SetWorldTransform(const Vector3& position, const Quaternion& rotation,
                                                  const Vector3& scale)
{
    Matrix4::Compose(mWorld, scale, rotation, position);
}

// Also switches fog on, which raises the FOG flag at the next ComputeHash.
void Z6EffectMatricesInterface::SetFog(float fogNear, float fogFar, const Color& colour)
{
    mbFogOn = true;
    mFogNear = fogNear;
    mFogFar = fogFar;
    mFogColor = colour;
}

// Copies the switch too, so a source without fog turns it off here. Hash and flags are not copied.
void Z6EffectMatricesInterface::CopyFog(const Z6EffectMatricesInterface& other)
{
    mbFogOn = other.mbFogOn;
    mFogColor = other.mFogColor;
    mFogNear = other.mFogNear;
    mFogFar = other.mFogFar;
}

Z6EffectMatricesInterface* Z6EffectMatricesInterface::New(LinearHeap& heap)
{
    return heap.New<Z6EffectMatricesInterface>();
}
