#include "render/effects/params/Z6EffectShadowsInterface.h"

#include "core/memory/LinearHeap.h"
#include "render/device/RenderDevice.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/shadows/ShadowManager.h"
#include "render/targets/Z6RenderTarget.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightInstance.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"

namespace {

// Parameters of shadow map m are the first one's id + m.
static_assert(eShaderParam_sLightDirShadow7Intensity == eShaderParam_sLightDirShadow0Intensity + 7);
static_assert(eShaderParam_sLightDirShadow7Direction == eShaderParam_sLightDirShadow0Direction + 7);
static_assert(eShaderParam_sLightDirShadow7Matrix == eShaderParam_sLightDirShadow0Matrix + 7);
static_assert(eShaderParam_sLightDirShadow7ViewMatrix == eShaderParam_sLightDirShadow0ViewMatrix + 7);
static_assert(eShaderParam_sShadowMap7 == eShaderParam_sShadowMap + 7);

// By the number of maps used, 1 to 7.
constexpr uint32_t kShadowedLightVariance[] = {
    0u,
    eEffectVariance_1SL,
    eEffectVariance_2SL,
    eEffectVariance_3SL,
    eEffectVariance_4SL,
    eEffectVariance_5SL,
    eEffectVariance_6SL,
    eEffectVariance_7SL,
};

} // namespace

bool Z6EffectShadowsInterface::SetupShadows(Agent* receiver, const Transform& world, Camera* drawCamera, bool allValid)
{
    camera = drawCamera;
    agent = receiver;
    worldRotation = world.mRot;
    worldPosition = world.mTrans;
    recordCount = 0;
    for (Record& record : records)
        record = Record();
    Scene* scene = receiver ? receiver->GetScene() : nullptr;
    ShadowManager* manager = scene ? scene->mpShadowManager : nullptr;
    if (!manager)
        return false;
    // The manager's entries in order, as GetShadowLights and GetLightTargets
    // give them, without a list per draw.
    for (const Z6ShadowLight& entry : manager->shadowLights) {
        LightInstance* light = entry.light.get();
        if (!light)
            continue;
        if (recordCount == kMaxRecords)
            break;
        Record& record = records[recordCount++];
        record.light = light;
        record.count = int(entry.targets.size()) < kMaxMaps ? int(entry.targets.size()) : kMaxMaps;
        for (int i = 0; i < record.count; ++i) {
            Z6RenderTarget* target = entry.targets[size_t(i)];
            record.targets[i] = target ? &target->GetTexture() : nullptr;
            record.valid[i] = allValid || light->IsShadowCameraValid(uint32_t(i)) ? 1 : 0;
        }
    }
    return recordCount > 0;
}

int Z6EffectShadowsInterface::CountUsedMaps() const
{
    int used = 0;
    for (int r = 0; r < recordCount; ++r)
        for (int i = 0; i < records[r].count; ++i)
            used += records[r].valid[i] ? 1 : 0;
    return used;
}

void Z6EffectShadowsInterface::ComputeHash()
{
    const int used = CountUsedMaps();
    mFlags = used >= 1 && used <= 7 ? kShadowedLightVariance[used] : 0u;
    if (RenderDevice::State().mShadowRenderingMode == 1)
        mFlags |= eEffectVariance_ShadowLQ;

    EffectParameterHash hash;
    hash.FoldAddress(agent);
    hash.FoldAddress(camera);
    hash.Fold(uint32_t(recordCount));
    hash.FoldQuaternion(worldRotation);
    hash.FoldVector(worldPosition);
    for (const Record& record : records) {
        hash.Fold(uint32_t(record.count));
        for (int i = 0; i < record.count; ++i) {
            // Serials, not addresses: stable between runs, never equal by truncation.
            hash.Fold(record.targets[i] ? record.targets[i]->GetSerial() : 0u);
            hash.Fold(record.valid[i]);
        }
    }
    mHash = hash.GetValue();
}

void Z6EffectShadowsInterface::Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
                                     const RenderInstParameterBlock* /*previous*/) const
{
    if (!agent)
        return;
    static const Matrix4 kIdentity;
    Matrix4 inverseView;
    bool haveInverseView = false;
    const Quaternion toReceiver = worldRotation.Conjugate();
    int m = 0;
    for (int r = 0; r < recordCount && m < kMaxMaps; ++r) {
        const Record& record = records[r];
        LightInstance* light = record.light;
        for (int j = 0; light && j < record.count && m < kMaxMaps; ++j) {
            Camera* shadowCamera = record.valid[j] ? light->GetShadowCamera(uint32_t(j)) : nullptr;
            if (!shadowCamera)
                continue;
            const Matrix4& shadowView = shadowCamera->GetViewMatrix();
            if (parameters.Contains(eShaderParam_sLightDirShadow0Matrix + m)) {
                if (!haveInverseView) {
                    const Matrix4& view = camera ? camera->GetViewMatrix() : kIdentity;
                    view.Inverse(inverseView);
                    haveInverseView = true;
                }
                const Matrix4 toMap = inverseView * shadowView * shadowCamera->GetProjectionMatrix();
                effect.SetMatrix(eShaderParam_sLightDirShadow0Matrix + m, &toMap.m[0][0]);
            }
            effect.SetMatrix(eShaderParam_sLightDirShadow0ViewMatrix + m, &shadowView.m[0][0]);
            effect.SetFloat(eShaderParam_sLightDirShadow0Intensity + m,
                            light->mIntensity * shadowCamera->GetShadowFactor());
            effect.SetTextureIfAny(eShaderParam_sShadowMap + m, record.targets[j]);
            Quaternion shadowRotation;
            if (Ptr<Agent> cameraAgent = shadowCamera->GetAgent())
                if (Node* node = cameraAgent->GetNode())
                    shadowRotation = node->GetWorldTransform().mRot;
            const Vector3 direction = toReceiver.Rotate(shadowRotation.Rotate(Vector3(0.0f, 0.0f, 1.0f)));
            effect.SetVector3(eShaderParam_sLightDirShadow0Direction + m, direction, 1.0f);
            ++m;
        }
    }
    // Eight used maps set no count bit, like none: that variant reads all
    // eight, and the maps past the used ones must not shadow with what an
    // earlier draw left in their registers.
    for (; m < kMaxMaps; ++m)
        effect.SetFloat(eShaderParam_sLightDirShadow0Intensity + m, 0.0f);
}

Z6EffectShadowsInterface* Z6EffectShadowsInterface::New(LinearHeap& heap)
{
    return heap.New<Z6EffectShadowsInterface>();
}
