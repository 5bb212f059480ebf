// RenderDevice: the after-effect table, the per-scene selection, the queues
// and the run instances the frame driver runs.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "render/aftereffects/AfterEffectNode.h"
#include "render/aftereffects/Z6AfterEffect.h"
#include "render/device/RenderDevice.h"
#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "render/effects/selection/EffectSelection.h"
#include "scene/cameras/Camera.h"
#include "scene/render/SceneAfterEffects.h"

namespace {

// Only the first inputCount inputs count. The unused ones are zero, which is also a real slot, so
// a wrong count would add reads of slot 0.
struct TableRow {
    int id;
    int inputs[4];
    int inputCount;
    int output;
};

// In creation order; every entry writes one slot. Input 35 names no slot.
constexpr TableRow kTable[] = {
    {36, {0}, 1, 0},           {32, {0, 35}, 2, 1},   {33, {1, 35}, 2, 2},   {34, {2, 35}, 2, 3},  {35, {3, 35}, 2, 4},
    {30, {23, 0, 2, 1}, 4, 0}, {29, {0, 4}, 2, 0},    {31, {6, 0}, 2, 0},    {27, {7, 3}, 2, 8},   {28, {0, 8}, 2, 0},
    {19, {0, 35}, 2, 11},      {20, {0, 35}, 2, 12},  {21, {0, 35}, 2, 13},  {22, {0, 35}, 2, 14}, {23, {0, 35}, 2, 15},
    {24, {0, 35}, 2, 16},      {25, {0, 35}, 2, 17},  {26, {0, 35}, 2, 18},  {38, {0}, 1, 0},      {39, {0}, 1, 0},
    {45, {0, 21}, 2, 20},      {47, {20, 35}, 2, 20}, {46, {0, 20}, 2, 0},   {56, {0, 22}, 2, 0},  {58, {0, 23}, 2, 26},
    {59, {26}, 1, 27},         {57, {0, 27}, 2, 0},   {66, {0}, 1, 0},       {60, {0}, 1, 0},      {61, {0}, 1, 0},
    {64, {23, 35}, 2, 25},     {65, {24, 35}, 2, 31}, {68, {31, 23}, 2, 30}, {67, {23}, 1, 24},
};
constexpr int kAntiAliasingEffect = 57;
constexpr int kCameraFXEffect = 61;

// The nodes live in the frame heap: only the pointers go.
void DestroyInstances(AfterEffectNode** instances, int& count)
{
    // Clears every place, not just the first count, because RunAfterEffect tests the pointer and
    // not the count.
    for (int i = 0; i < RenderDevice::kMaxAfterEffectInstances; ++i)
        instances[i] = nullptr;
    count = 0;
}

// The first kMaxAfterEffectInstances definitions in queue order become
// instances; later ones are dropped with one console line per run, since
// several scenes with after effects can queue more.
// The queue is emptied only up to a failed entry, as popping it one by one did.
bool BuildInstances(std::vector<Z6AfterEffect*>& queue, AfterEffectNode** instances, int& count)
{
    DestroyInstances(instances, count);
    static bool sWarned = false;
    for (size_t i = 0; i < queue.size(); ++i) {
        Z6AfterEffect* entry = queue[i];
        if (!entry)
            continue;
        // The loop goes on past the limit so that the queue still ends up empty. The flag is
        // shared by both queues, so one message serves them together.
        if (count == RenderDevice::kMaxAfterEffectInstances) {
            if (!sWarned) {
                sWarned = true;
                ConsolePrintf(0, "Render", "Too many after effects queued; only the first %d run\n",
                              RenderDevice::kMaxAfterEffectInstances);
            }
            continue;
        }
        // One instance stands for a whole tree. Effect 29 reads slots 0 and 4: slot 0 comes from
        // the scene, slot 4 from 35, which needs 34, then 33, then 32, so four nodes hang in a
        // chain below it.
        AfterEffectNode* node = AfterEffectNode::Create(entry);
        if (!node || !node->BuildTree()) {
            // The failed entry goes too: a failure at i = 2 removes three entries and leaves the
            // fourth at the front for the next build. Instances made before the failure stay.
            queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(i + 1));
            return false;
        }
        instances[count++] = node;
    }
    queue.clear();
    return true;
}

// The screen-space passes read the after-effect camera's values; a camera
// that cannot tell (none, or no effects of its own) leaves the last ones.
void PublishCameraValues(Camera* camera, const SceneAfterEffects& effects)
{
    ScreenSpaceFrameValues& values = ScreenSpaceFrameValues::Get();
    values.mAfterEffects = effects;
    values.mAmbientOcclusionParams[0] = effects.mAmbientOcclusionRadius;
    values.mAmbientOcclusionParams[1] = 0.0f;
    values.mAmbientOcclusionParams[2] = 0.0f;
    values.mAmbientOcclusionParams[3] = 0.0f;
    if (camera)
        camera->GetAspectAndFOV(values.mCameraAngles[0], values.mCameraAngles[1]);
    if (effects.mbCameraValues) {
        std::copy(std::begin(effects.mDepthOfField), std::end(effects.mDepthOfField), values.mDepthOfField);
        values.mMotionBlurIntensity = effects.mMotionBlurIntensity;
    }
}

} // namespace

bool RenderDevice::BuildConfigurationTable()
{
    ClearConfigurationTable();
    for (const TableRow& row : kTable) {
        // Rows are created in table order because FindProducing prefers the oldest entry. If one
        // cannot be allocated, those already made stay listed until the table is next cleared.
        Z6AfterEffect* entry = CreateAfterEffect(row.id);
        if (!entry)
            return false;
        for (int i = 0; i < row.inputCount; ++i)
            entry->AddInputSlot(row.inputs[i]);
        entry->AddOutputSlot(row.output);
        // Without ping-pong, AfterEffectNode::Run clears only before the first pass and swaps no
        // targets between passes; as the chain's last effect, all its passes draw into the back
        // buffer.
        if (row.id == kAntiAliasingEffect)
            entry->mbPingPong = false;
    }
    DestroyInstances(sState.mAfterEffectInstances, sState.mAfterEffectInstanceCount);
    DestroyInstances(sState.mImmediateAfterEffectInstances, sState.mImmediateAfterEffectInstanceCount);
    sState.mRenderFeatures = 0;
    return true;
}

void RenderDevice::ClearConfigurationTable()
{
    // Queued pointers would outlive their entries.
    sState.mAfterEffectQueue.clear();
    sState.mImmediateAfterEffectQueue.clear();
    // The nodes hold entry pointers as well, so they are dropped before DeleteAll frees the
    // entries.
    DestroyInstances(sState.mAfterEffectInstances, sState.mAfterEffectInstanceCount);
    DestroyInstances(sState.mImmediateAfterEffectInstances, sState.mImmediateAfterEffectInstanceCount);
    Z6AfterEffect::DeleteAll();
}

Z6AfterEffect* RenderDevice::CreateAfterEffect(int id)
{
    // Keeps one entry per id. The old one is deleted, so no queue or instance may still point at
    // it; the table build empties both first. The result is null when memory runs out.
    delete Z6AfterEffect::Find(id);
    return new (std::nothrow) Z6AfterEffect(id);
}

Z6AfterEffect* RenderDevice::FindAfterEffectProducing(int slot)
{
    return Z6AfterEffect::FindProducing(slot);
}

// Immediate effects are run by id through RunAfterEffectById, the others by index through
// RunAfterEffect. Duplicates are not filtered: an id queued twice gets two instances.
bool RenderDevice::QueueAfterEffect(int id, bool immediate)
{
    Z6AfterEffect* entry = Z6AfterEffect::Find(id);
    if (!entry)
        return false;
    entry->mbQueued = true;
    (immediate ? sState.mImmediateAfterEffectQueue : sState.mAfterEffectQueue).push_back(entry);
    return true;
}

void RenderDevice::SetRenderFeature(uint32_t mask, bool on)
{
    if (on)
        sState.mRenderFeatures |= mask;
    else if (sState.mRenderFeatures & mask)
        sState.mRenderFeatures &= ~mask;
}

// The order of the calls below is the order of the instances, so moving one changes which effect
// works on whose result. The queues are added to, not emptied, so the picks of several scenes pile
// up until the next build. At level 3, a scene with both colour and levels enabled gets 38 but not
// 39.
void RenderDevice::SelectAfterEffects(const SceneAfterEffects& scene, Camera* camera)
{
    const int level = GetEffectQualityLevel();
    const bool full = level == 0;
    const bool lowest = level == 3;
    const bool on = sState.mAfterEffectsOn;

    sState.mAfterEffectCamera = camera;
    sState.mAmbientOcclusionRadius = scene.mAmbientOcclusionRadius;
    sState.mFXCartoonEnabled = scene.mbCartoonEnabled;
    sState.mRenderFeatures = 0;
    PublishCameraValues(camera, scene);
    // Unlike the dim, the 2D shadow and the glow, this depends on neither the quality level nor
    // mAfterEffectsOn.
    if (scene.mbSortedAlpha) {
        sState.mRenderFeatures = eFeatureSortedAlpha;
        QueueAfterEffect(56, false);
    }
    const bool dim = sState.mSelectDimAmount > 0.0f && full && on;
    if (dim)
        QueueAfterEffect(31, false);
    SetRenderFeature(eFeatureSelectDim, dim);
    const bool shadow2D = scene.mb2DShadow && full && on;
    if (shadow2D)
        QueueAfterEffect(28, false);
    SetRenderFeature(eFeature2DShadow, shadow2D);
    // The glow gives way to the select dim, so the dim's feature bit has to be set before this
    // line reads it.
    const bool glow = !HasRenderFeature(eFeatureSelectDim) && full && on;
    if (glow)
        QueueAfterEffect(29, false);
    SetRenderFeature(eFeatureGlow, glow);
    if (full && scene.mbDepthOfField && on)
        QueueAfterEffect(30, false);
    bool levels = false;
    bool radialBlur = false;
    if (lowest) {
        if (scene.mbColor)
            QueueAfterEffect(38, false);
    } else {
        levels = scene.mbLevels;
        radialBlur = scene.mbRadialBlur;
    }
    // Goes to the immediate queue. Its tree is 68, then 65 for slot 31, then 67 for slot 24; slot
    // 23 is drawn by the scene passes.
    if (full && scene.mbAmbientOcclusion)
        QueueAfterEffect(68, true);
    if (levels)
        QueueAfterEffect(39, false);
    if (full && radialBlur && on)
        QueueAfterEffect(60, false);
    const bool cameraFX = full && scene.mbCameraFX && on;
    if (cameraFX)
        QueueAfterEffect(kCameraFXEffect, false);
    SetRenderFeature(eFeatureCameraFX, cameraFX);
    // 46 reads slot 20, which 45 writes, but IsScenePassSlot counts slot 20 as the scene's, so
    // BuildTree makes no child for it. 45 must therefore be queued itself, and before 46.
    if (!lowest && sState.mFXCartoonEnabled && sState.mPostProcessingQuality != ePostProcessingOff) {
        QueueAfterEffect(45, false);
        QueueAfterEffect(46, false);
    }
    // Level 0 with type 0 gives 57; level 0 with another type, or a level between 0 and 3, gives
    // 66; level 3 gives neither.
    if (sState.mFXAntiAliasing) {
        if (full && sState.mFXAntiAliasingType == 0)
            QueueAfterEffect(kAntiAliasingEffect, false);
        else if (!lowest)
            QueueAfterEffect(66, false);
    }
}

// The nodes come from the frame heap, so this has to run after the heap's rewind and before the
// first RunAfterEffect or RunAfterEffectById of the frame.
bool RenderDevice::BuildAfterEffectInstances()
{
    if (!BuildInstances(sState.mAfterEffectQueue, sState.mAfterEffectInstances, sState.mAfterEffectInstanceCount))
        return false;
    return BuildInstances(sState.mImmediateAfterEffectQueue, sState.mImmediateAfterEffectInstances,
                          sState.mImmediateAfterEffectInstanceCount);
}

// True means that an instance stood at `index`, not that its passes were drawn: the result of Run
// is not passed on. `swapSlot0` tells the caller whether the entry writes slot 0.
bool RenderDevice::RunAfterEffect(int index, bool isLast, bool& swapSlot0)
{
    AfterEffectNode* node =
        index >= 0 && index < kMaxAfterEffectInstances ? sState.mAfterEffectInstances[index] : nullptr;
    if (!node) {
        swapSlot0 = false;
        return false;
    }
    // Set before Run, since SetPassRouting looks at it: blur 32 sets redirect flag 0 when run
    // under 29 and flag 1 under 28.
    sState.mRunningAfterEffectId = node->GetEntry()->GetEffectId();
    ScreenSpaceFrameValues::Get().mRunningAfterEffectId = sState.mRunningAfterEffectId;
    swapSlot0 = node->GetEntry()->mbWritesBackBuffer;
    if (sState.mRunningAfterEffectId == kCameraFXEffect)
        ClearLetterboxBars(0);
    node->Run(isLast);
    return true;
}

bool RenderDevice::RunAfterEffectById(int id, bool lastInChain)
{
    for (int i = 0; i < sState.mImmediateAfterEffectInstanceCount; ++i) {
        AfterEffectNode* node = sState.mImmediateAfterEffectInstances[i];
        if (!node || node->GetEntry()->GetEffectId() != id)
            continue;
        // The letterbox is off only while the passes run, and the saved state comes back whether
        // or not Run succeeds.
        const bool letterbox = sState.mLetterboxActive;
        sState.mLetterboxActive = false;
        sState.mRunningAfterEffectId = id;
        ScreenSpaceFrameValues::Get().mRunningAfterEffectId = id;
        node->Run(lastInChain);
        sState.mLetterboxActive = letterbox;
        return true;
    }
    return false;
}

// Drops the picks and the camera but keeps the table's entries, so the same ids can be queued
// again without a rebuild.
void RenderDevice::ClearAfterEffectQueues()
{
    sState.mAfterEffectCamera = nullptr;
    sState.mAfterEffectQueue.clear();
    sState.mImmediateAfterEffectQueue.clear();
    DestroyInstances(sState.mAfterEffectInstances, sState.mAfterEffectInstanceCount);
    DestroyInstances(sState.mImmediateAfterEffectInstances, sState.mImmediateAfterEffectInstanceCount);
}

void RenderDevice::SetCurrentTargetSlot(int id)
{
    sState.mCurrentTargetSlot = id;
    // AfterEffectNode::Run passes -1 for the back buffer, which has no slot to take a size from;
    // the texel size is then left as it was.
    if (id >= 0)
        SetTexelSizeFromSlot(id);
}
