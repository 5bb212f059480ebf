// RenderDevice: the render-target slots of the frame's passes, the
// back-buffer target and the display placeholders.
#include <vector>

#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/shadows/ShadowManager.h"
#include "render/targets/RenderTargetPool.h"
#include "render/targets/RenderTargetSlotTable.h"
#include "render/targets/Z6RenderTarget.h"
#include "scene/Scene.h"

namespace {

constexpr int kSceneSlot = 0;
constexpr int kOutlineSlot = 20;

// The record of `id` when there is one (no record inserted).
RenderTargetSlot* FindSlot(int id)
{
    auto found = RenderDeviceInternals::State().mRenderTargetSlots.find(id);
    return found != RenderDeviceInternals::State().mRenderTargetSlots.end() ? &found->second : nullptr;
}

bool IsSlotId(int id)
{
    return id >= 0 && id < RenderTargetSlot::kSlotCount;
}

// Records 0..33 with their sizes for the current back buffer, where missing.
void EnsureSlotRecords()
{
    for (int id = 0; id < RenderTargetSlot::kSlotCount; ++id) {
        if (FindSlot(id))
            continue;
        // Records already present keep their old sizes, so a new back-buffer size reaches the
        // slots only after the table has been cleared.
        RenderTargetSlot& slot = RenderDeviceInternals::State().mRenderTargetSlots[id];
        slot.mId = id;
        SlotSizeOf(id, RenderDeviceInternals::State().mBackbufferWidth,
                   RenderDeviceInternals::State().mBackbufferHeight, slot.mWidth, slot.mHeight);
    }
}

// Clamped on U and V, sRGB: how the back buffer and what stands for it are sampled.
Z6SamplerStateBlock BackBufferSampling()
{
    return Z6RenderTarget::SamplerStateOf(Z6RenderTarget::eKindColorSRGB);
}

} // namespace

void RenderDevice::ResetResolutionState()
{
    // Targets a slot still holds go back first, so none stays in use for ever.
    ReleaseAllSlotTargets();
    sState.mRenderTargetSlots.clear();
    EnsureSlotRecords();
}

void RenderDevice::ReleaseResolutionTargets()
{
    // The slots must let go before ReleaseAll deletes the targets: freeing a slot afterwards would
    // call MarkFree on a destroyed object.
    ReleaseAllSlotTargets();
    RenderTargetPool::ReleaseAll();
    sState.mRenderTargetSlots.clear();
}

RenderTargetSlot& RenderDevice::GetSlot(int id)
{
    // Indexing inserts a missing record, with id 34 and size 0 x 0. The pool does not create that
    // size, so EnsureSlotRecords has to run before a slot can get a target.
    return sState.mRenderTargetSlots[id];
}

bool RenderDevice::AcquireSlotTarget(int id)
{
    // Ids that are no slot have no size to ask the pool for.
    if (!IsSlotId(id))
        return false;
    RenderTargetSlot& slot = GetSlot(id);
    if (slot.mTarget)
        return true;
    const int32_t kind = SlotKindOf(id, sState.mSoftShadows);
    // Outlines are tried at twice the slot's size first: 1920 x 1080 asks for 3840 x 2160. If that
    // fails, for instance above the device's largest texture, mTarget is still null and the plain
    // size is requested below.
    if (id == kOutlineSlot && sState.mPixelShaderLevel > 2 &&
        (sState.mPostProcessingQuality == ePostProcessingHigh ||
         sState.mPostProcessingQuality == ePostProcessingMedium))
        slot.mTarget = RenderTargetPool::Acquire(slot.mWidth * 2, slot.mHeight * 2, kind);
    if (!slot.mTarget)
        slot.mTarget = RenderTargetPool::Acquire(slot.mWidth, slot.mHeight, kind);
    return slot.mTarget != nullptr;
}

void RenderDevice::ReleaseAllSlotTargets()
{
    for (int id = 0; id < RenderTargetSlot::kSlotCount; ++id) {
        RenderTargetSlot* slot = FindSlot(id);
        if (!slot)
            continue;
        // A second target still held goes back too, rather than staying in
        // use with the pair forgotten.
        if (slot->mSecondTarget)
            slot->ReleaseSecond();
        if (slot->mTarget) {
            RenderTargetPool::ReleaseTarget(slot->mTarget);
            slot->mTarget = nullptr;
        }
    }
}

void RenderDevice::ReleaseTransientSlots()
{
    for (int id = 0; id < RenderTargetSlot::kSlotCount; ++id) {
        if (!IsTransientSlot(id))
            continue;
        RenderTargetSlot* slot = FindSlot(id);
        if (!slot || !slot->mTarget)
            continue;
        RenderTargetPool::ReleaseTarget(slot->mTarget);
        slot->mTarget = nullptr;
        slot->mbRendered = false;
    }
}

// The swap makes the slot's current target its other one, which GetSlotInput prefers, so the next
// step reads this step's result while drawing into the former input. Without a second target Swap
// changes nothing.
void RenderDevice::EndAfterEffectStep(bool swapSlot0)
{
    if (swapSlot0)
        GetSlot(kSceneSlot).Swap();
    ReleaseTransientSlots();
}

Z6RenderTarget* RenderDevice::GetSlotRenderTarget(int id)
{
    if (!IsSlotId(id) || !AcquireSlotTarget(id))
        return nullptr;
    return GetSlot(id).GetCurrent();
}

// For the scene slot the first redirect set wins: entry 0 reads slot 6, entry 1 slot 7, and
// entries 2 to 9 shadow maps 0 to 7. A redirect whose target is missing gives null rather than the
// scene. With no redirect the pair's other target is preferred, then the current one; nothing is
// acquired here, so the result can be null.
Z6RenderTarget* RenderDevice::GetSlotInput(int id)
{
    if (id == kSceneSlot) {
        if (sState.mSlotInputRedirect[0])
            return GetSlot(6).GetCurrent();
        if (sState.mSlotInputRedirect[1])
            return GetSlot(7).GetCurrent();
        for (int k = 0; k < 8; ++k)
            if (sState.mSlotInputRedirect[2 + k])
                return GetShadowLightMap(k);
    }
    const RenderTargetSlot& slot = GetSlot(id);
    return slot.mOther ? slot.mOther : slot.GetCurrent();
}

void RenderDevice::SetTexelSizeFromSlot(int id)
{
    if (!IsSlotId(id))
        return;
    const Z6RenderTarget* target = GetSlot(id).GetCurrent();
    if (!target || target->GetWidth() <= 0 || target->GetHeight() <= 0)
        return;
    // A 1920 x 1080 target gives (1/1920, 1/1080), while slots 1 to 4 and 11 to 18 use 1/width
    // twice. The returns above leave the previous texel size in place and keep zero out of the
    // divisions.
    const float u = 1.0f / float(target->GetWidth());
    sState.mTexelSize = Vector2(u, HasSquareTexels(id) ? u : 1.0f / float(target->GetHeight()));
}

void RenderDevice::AllocateSlotSecondTarget(int id, uint32_t flags)
{
    // The primary comes first because AllocateSecond copies mTarget into the pair; a null primary
    // would become one half of it.
    AcquireSlotTarget(id);
    GetSlot(id).AllocateSecond(flags);
}

void RenderDevice::ReleaseSlotSecondTarget(int id)
{
    GetSlot(id).ReleaseSecond();
}

bool RenderDevice::BeginSceneTarget()
{
    EnsureSlotRecords();
    RenderTargetSlot& slot = GetSlot(kSceneSlot);
    if (!slot.mTarget)
        slot.mTarget = RenderTargetPool::Acquire(slot.mWidth, slot.mHeight, Z6RenderTarget::eKindColorSRGB);
    // Flag value 2 has bit 0 clear, so the second target starts as current and the primary as the
    // other.
    slot.AllocateSecond(2);
    return true;
}

void RenderDevice::SwapSceneTarget(bool afterEffectsQueued)
{
    if (afterEffectsQueued)
        GetSlot(kSceneSlot).Swap();
}

void RenderDevice::EndSceneTarget()
{
    GetSlot(kSceneSlot).ReleaseSecond();
    ReleaseAllSlotTargets();
}

void RenderDevice::GetShadowMapSize(int& width, int& height)
{
    width = height = ShadowSlotSize(sState.mBackbufferWidth, sState.mBackbufferHeight);
}

// The index counts within a single scene and does not run on across scenes. With one map in the
// first visible scene and three in the next, k = 1 passes over the first and returns the second
// map of the next.
Z6RenderTarget* RenderDevice::GetShadowLightMap(int k)
{
    if (k < 0)
        return nullptr;
    std::vector<Z6RenderTarget*> maps;
    for (Scene* scene = Scene::GetSceneList().GetHead(); scene; scene = Scene::SceneList::Next(scene)) {
        if (scene->IsHidden() || !scene->mpShadowManager)
            continue;
        maps.clear();
        scene->mpShadowManager->GetShadowTargets(maps);
        if (int(maps.size()) > k)
            return maps[size_t(k)];
    }
    return nullptr;
}

Z6RenderTarget* RenderDevice::GetBackBufferTarget()
{
    if (RenderTargetPool::spBackBufferTarget)
        return RenderTargetPool::spBackBufferTarget;
    auto* target = new Z6RenderTarget();
    // Without a back buffer to view there is nothing to keep: the next
    // request tries again.
    if (!target->mTexture.ShareBackBufferSurface()) {
        delete target;
        return nullptr;
    }
    target->mTexture.mSamplerState = BackBufferSampling();
    // Kind 0 keeps Acquire and ReleaseUnusedTargets away from this object, although its sampling
    // is that of kind 1. The constructor has linked it into the pool's list, so ReleaseAll deletes
    // it.
    target->mKind = Z6RenderTarget::eKindColor;
    RenderTargetPool::spBackBufferTarget = target;
    return target;
}

Z6RenderTarget* RenderDevice::GetDisplayTarget(int index)
{
    if (index < 0 || index > 1)
        return nullptr;
    if (!RenderTargetPool::spDisplayTargets[index]) {
        auto* placeholder = new Z6RenderTarget();
        placeholder->mTexture.mSamplerState = BackBufferSampling();
        placeholder->mKind = Z6RenderTarget::eKindColor;
        RenderTargetPool::spDisplayTargets[index] = placeholder;
    }
    return nullptr;
}
