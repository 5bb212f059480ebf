/*
 * Turns the scene's shadow lights into the maps, matrices and intensities that one receiving draw
 * reads. SetupShadows copies the manager's lights into fixed records, ComputeHash derives the
 * variance bits and the hash from them, and Apply sends the used maps to the effect. Apply and
 * GetDarkeningMaps both walk the records through ForEachUsedMap, so they see the same maps in the
 * same order. The records hold bare pointers to lights and textures, so a block must not be used
 * after those are gone.
 */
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

void InverseViewOf(Camera* camera, Matrix4& out)
{
    // A default Matrix4 serves as the identity: without a camera, view space is taken to be world
    // space.
    static const Matrix4 kIdentity;
    (camera ? camera->GetViewMatrix() : kIdentity).Inverse(out);
}

float Intensity(const LightInstance& light, const Camera& shadowCamera)
{
    return light.mIntensity * shadowCamera.GetShadowFactor();
}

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
    // The old records are cleared by now, so a false return leaves a block without maps. If there
    // is a receiver, Apply on such a block still sends eight intensities of 0.
    if (!manager)
        return false;
    // The manager's entries in order, as GetShadowLights and GetLightTargets
    // give them, without a list per draw.
    for (const Z6ShadowLight& entry : manager->shadowLights) {
        LightInstance* light = entry.light.get();
        if (!light)
            continue;
        // Entries without a light were skipped above, so they use up none of the eight records.
        if (recordCount == kMaxRecords)
            break;
        Record& record = records[recordCount++];
        record.light = light;
        record.count = int(entry.targets.size()) < kMaxMaps ? int(entry.targets.size()) : kMaxMaps;
        for (int i = 0; i < record.count; ++i) {
            Z6RenderTarget* target = entry.targets[size_t(i)];
            record.targets[i] = target ? &target->GetTexture() : nullptr;
            // With `allValid` the light is not asked at all. The byte does not depend on the
            // target, so a map with a null texture can still count as used.
            record.valid[i] = allValid || light->IsShadowCameraValid(uint32_t(i)) ? 1 : 0;
        }
    }
    return recordCount > 0;
}

int Z6EffectShadowsInterface::CountUsedMaps() const
{
    // The sum is not capped: three lights with three valid maps each give 9, while ForEachUsedMap
    // stops at eight.
    int used = 0;
    for (int r = 0; r < recordCount; ++r)
        for (int i = 0; i < records[r].count; ++i)
            used += records[r].valid[i] ? 1 : 0;
    return used;
}

void Z6EffectShadowsInterface::ComputeHash()
{
    const int used = CountUsedMaps();
    // The range test keeps the index inside the table; 0 maps and 8 or more both end up without a
    // count bit.
    mFlags = used >= 1 && used <= 7 ? kShadowedLightVariance[used] : 0u;
    if (RenderDevice::State().mShadowRenderingMode == 1)
        mFlags |= eEffectVariance_ShadowLQ;

    EffectParameterHash hash;
    hash.FoldAddress(agent);
    hash.FoldAddress(camera);
    hash.Fold(uint32_t(recordCount));
    hash.FoldQuaternion(worldRotation);
    hash.FoldVector(worldPosition);
    // All eight records go in, filled or not; an unfilled one adds just its count of 0.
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

// Calls visit(m, light, shadow camera, map) for each used map m (0 to 7),
// in the order the maps take the program's registers; returns how many.
template <class Visit>
int Z6EffectShadowsInterface::ForEachUsedMap(Visit visit) const
{
    // m runs on across the lights, so the registers fill without gaps. With valid bytes {1, 0, 1}
    // for the first light and {1} for the second, and a camera for each, m = 0 and 1 are the first
    // light's maps 0 and 2, and m = 2 is the second light's map 0.
    int m = 0;
    for (int r = 0; r < recordCount && m < kMaxMaps; ++r) {
        const Record& record = records[r];
        LightInstance* light = record.light;
        for (int j = 0; light && j < record.count && m < kMaxMaps; ++j) {
            Camera* shadowCamera = record.valid[j] ? light->GetShadowCamera(uint32_t(j)) : nullptr;
            if (!shadowCamera)
                continue;
            visit(m, *light, *shadowCamera, record.targets[j]);
            ++m;
        }
    }
    return m;
}

void Z6EffectShadowsInterface::Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
                                     const RenderInstParameterBlock* /*previous*/) const
{
    if (!agent)
        return;
    Matrix4 inverseView;
    bool haveInverseView = false;
    // For a unit quaternion the conjugate is the inverse, so this turns world directions into the
    // receiver's space.
    const Quaternion toReceiver = worldRotation.Conjugate();
    int m = ForEachUsedMap([&](int map, LightInstance& light, Camera& shadowCamera, Z6Texture* target) {
        const Matrix4& shadowView = shadowCamera.GetViewMatrix();
        if (parameters.Contains(eShaderParam_sLightDirShadow0Matrix + map)) {
            // The inverse is computed at the first map that needs it and reused for the rest.
            // Vectors are rows, so the product below reads left to right: drawing view space to
            // world, to the shadow camera's view, to its projection.
            if (!haveInverseView) {
                InverseViewOf(camera, inverseView);
                haveInverseView = true;
            }
            const Matrix4 toMap = inverseView * shadowView * shadowCamera.GetProjectionMatrix();
            effect.SetMatrix(eShaderParam_sLightDirShadow0Matrix + map, &toMap.m[0][0]);
        }
        effect.SetMatrix(eShaderParam_sLightDirShadow0ViewMatrix + map, &shadowView.m[0][0]);
        effect.SetFloat(eShaderParam_sLightDirShadow0Intensity + map, Intensity(light, shadowCamera));
        effect.SetTextureIfAny(eShaderParam_sShadowMap + map, target);
        Quaternion shadowRotation;
        if (Ptr<Agent> cameraAgent = shadowCamera.GetAgent())
            if (Node* node = cameraAgent->GetNode())
                shadowRotation = node->GetWorldTransform().mRot;
        // Views look down -z, so the shadow camera's +z axis points back from what it sees,
        // against the way it looks.
        const Vector3 direction = toReceiver.Rotate(shadowRotation.Rotate(Vector3(0.0f, 0.0f, 1.0f)));
        effect.SetVector3(eShaderParam_sLightDirShadow0Direction + map, direction, 1.0f);
    });
    // Eight used maps set no count bit, like none: that variant reads all
    // eight, and the maps past the used ones must not shadow with what an
    // earlier draw left in their registers.
    for (; m < kMaxMaps; ++m)
        effect.SetFloat(eShaderParam_sLightDirShadow0Intensity + m, 0.0f);
}

int Z6EffectShadowsInterface::GetDarkeningMaps(Matrix4 (&viewToMaps)[kMaxMaps]) const
{
    if (!agent)
        return 0;
    Matrix4 inverseView;
    InverseViewOf(camera, inverseView);
    // Matrices are packed, so an index here is not a register number: intensities 0.5, 0 and 0.8
    // give the matrices of maps 0 and 2 at indices 0 and 1. ForEachUsedMap visits at most eight
    // maps, which bounds the array.
    int count = 0;
    ForEachUsedMap([&](int, LightInstance& light, Camera& shadowCamera, Z6Texture*) {
        // The program passes a map of intensity 0 or less by (not one of NaN).
        if (!(Intensity(light, shadowCamera) <= 0.0f))
            viewToMaps[count++] = inverseView * shadowCamera.GetViewMatrix() * shadowCamera.GetProjectionMatrix();
    });
    return count;
}

Z6EffectShadowsInterface* Z6EffectShadowsInterface::New(LinearHeap& heap)
{
    return heap.New<Z6EffectShadowsInterface>();
}
