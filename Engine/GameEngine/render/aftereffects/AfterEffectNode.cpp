#include "render/aftereffects/AfterEffectNode.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "render/aftereffects/AfterEffectPass.h"
#include "render/aftereffects/PointSampledInputs.h"
#include "render/aftereffects/Z6AfterEffect.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "render/effects/types/EffectTypes.h"
#include "render/targets/FullTargetViewport.h"
#include "render/targets/Z6RenderTarget.h"
#include "shell/GameEngine.h"

namespace {

// Entries made by hand could read what they write through others; the
// fixed table nests four deep.
constexpr int kMaxTreeDepth = 16;

constexpr int kGlowEffect = 29;
constexpr int k2DShadowEffect = 28;
constexpr int kBlurXEffect = 32;
constexpr int kFirstShadowBlur = 19;
constexpr int kLastShadowBlur = 26;

void ClearPassRouting()
{
    for (bool& flag : RenderDeviceInternals::State().mSlotInputRedirect)
        flag = false;
}

// Which input the first pass of `effectId` reads as slot 0. All flags are
// cleared first, so that one left by an earlier effect redirects nothing.
void SetPassRouting(int effectId)
{
    ClearPassRouting();
    if (effectId == kBlurXEffect && RenderDevice::State().mRunningAfterEffectId == kGlowEffect)
        RenderDeviceInternals::State().mSlotInputRedirect[0] = true;
    else if (effectId == kBlurXEffect && RenderDevice::State().mRunningAfterEffectId == k2DShadowEffect)
        RenderDeviceInternals::State().mSlotInputRedirect[1] = true;
    else if (effectId >= kFirstShadowBlur && effectId <= kLastShadowBlur)
        RenderDeviceInternals::State().mSlotInputRedirect[2 + effectId - kFirstShadowBlur] = true;
}

bool IsSlotId(int slot)
{
    return slot >= 0 && slot < RenderTargetSlot::kSlotCount;
}

// The blur steps: each pixel a weighted mean of the pixels of the one map
// they sample (step k samples slot k - 1, the first step slot 0 as routed),
// the weights summing to one, so a map of one colour gives that colour.
int BlurredSlot(int effectId)
{
    return effectId >= kBlurXEffect && effectId <= kBlurXEffect + 3 ? effectId - kBlurXEffect : -1;
}

// Whether the map a blur step samples holds nothing but one clear's colour, and which.
bool BlurInputHoldsOneColor(int effectId, uint32_t& color)
{
    RenderDeviceState& state = RenderDeviceInternals::State();
    const int slot = BlurredSlot(effectId);
    // sRGB reads and writes would round each value twice.
    if (slot < 0 || state.mGammaCorrect)
        return false;
    Z6RenderTarget* input = RenderDevice::GetSlotInput(slot);
    GfxTexture* texture = input ? input->GetTexture().GetD3DTexture() : nullptr;
    GfxSurface* surface = nullptr;
    if (!texture || GfxFailed(texture->GetSurfaceLevel(0, &surface)) || !surface)
        return false;
    const bool one = state.mClearedTargets.HoldsOneColor(surface, color);
    surface->Release();
    return one;
}

// The glow pass adds its blurred map's colour to the frame's and keeps the
// frame's alpha: when that map holds one colour without red, green or blue
// the pass's picture is the frame's, which a copy draws with one fetch a
// pixel instead of two.
bool GlowAddsNothing(const Z6AfterEffect& entry)
{
    RenderDeviceState& state = RenderDeviceInternals::State();
    const std::vector<int>& inputs = entry.GetInputSlots();
    // sRGB reads and writes would round each value twice.
    if (entry.GetEffectId() != kGlowEffect || inputs.size() != 2 || inputs[0] != 0 || state.mGammaCorrect)
        return false;
    Z6RenderTarget* input = RenderDevice::GetSlotInput(inputs[1]);
    GfxTexture* texture = input ? input->GetTexture().GetD3DTexture() : nullptr;
    GfxSurface* surface = nullptr;
    if (!texture || GfxFailed(texture->GetSurfaceLevel(0, &surface)) || !surface)
        return false;
    uint32_t color = 0;
    const bool one = state.mClearedTargets.HoldsOneColor(surface, color);
    surface->Release();
    return one && (color & 0x00FFFFFFu) == 0;
}

// The pass's picture without drawing it: `target` cleared to `color`.
void FillTarget(Z6RenderTarget* target, uint32_t color)
{
    RenderDeviceState& state = RenderDeviceInternals::State();
    if (!state.mDevice)
        return;
    FullTargetViewport full(*target);
    RenderDevice::SetRenderTarget(target, false, false, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    state.mClearedTargets.Clear(*state.mDevice, 0, nullptr, eClearTarget, color, 1.0f, 0);
}

// Whether a pass of `entry` samples `target` (null: the back buffer, which
// no pass reads) through one of its inputs.
bool ReadsTarget(Z6AfterEffect& entry, const Z6RenderTarget* target)
{
    if (!target)
        return false;
    for (int slot : entry.GetInputSlots())
        if (IsSlotId(slot) && RenderDevice::GetSlotInput(slot) == target)
            return true;
    return false;
}

} // namespace

bool AfterEffectNode::IsScenePassSlot(int slot)
{
    switch (slot) {
    case 0:
    case 6:
    case 7:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 28:
    case 35: return true;
    default: return false;
    }
}

bool AfterEffectNode::WritesBackBuffer() const
{
    return mpEntry && mpEntry->mbWritesBackBuffer;
}

AfterEffectNode* AfterEffectNode::Create(Z6AfterEffect* entry)
{
    static_assert(std::is_trivially_destructible_v<AfterEffectNode>, "the heap's rewind runs no destructor");
    void* memory = GameEngine::GetFrameHeap().Allocate(sizeof(AfterEffectNode), alignof(AfterEffectNode));
    return memory ? new (memory) AfterEffectNode(entry) : nullptr;
}

AfterEffectNode& AfterEffectNode::GetChild(int index)
{
    AfterEffectNode* child = mpFirstChild;
    while (index-- > 0)
        child = child->mpNextSibling;
    return *child;
}

bool AfterEffectNode::BuildTree()
{
    Destroy();
    return BuildTreeAt(0);
}

bool AfterEffectNode::BuildTreeAt(int depth)
{
    if (!mpEntry || depth > kMaxTreeDepth)
        return false;
    AfterEffectNode** link = &mpFirstChild;
    for (int slot : mpEntry->GetInputSlots()) {
        if (IsScenePassSlot(slot))
            continue;
        Z6AfterEffect* writer = Z6AfterEffect::FindProducing(slot);
        if (!writer)
            return false;
        AfterEffectNode* child = Create(writer);
        if (!child || !child->BuildTreeAt(depth + 1))
            return false;
        *link = child;
        link = &child->mpNextSibling;
        ++mChildCount;
    }
    return true;
}

bool AfterEffectNode::Run(bool lastInChain)
{
    if (!mpEntry || mpEntry->GetOutputSlots().empty())
        return false;
    for (AfterEffectNode* child = mpFirstChild; child; child = child->mpNextSibling) {
        if (child->mpEntry->HasRenderedOutput())
            continue;
        if (!child->Run(false))
            return false;
    }
    const int n = mpEntry->GetPassCount();
    const bool ping = mpEntry->mbPingPong;
    const int out = mpEntry->GetOutputSlots().front();
    const bool pairs = n > 1 && ping && out != 0 && IsSlotId(out);
    if (pairs)
        RenderDevice::AllocateSlotSecondTarget(out, uint32_t(n));
    RenderDeviceInternals::State().mCurrentOutputSlot = out;
    // sTempTextureMap reads the output slot: a pass after the first reads
    // what the one before wrote.
    int& tempSlot = ScreenSpaceFrameValues::Get().mTempTextureSlot;
    const int outerTempSlot = tempSlot;
    tempSlot = out;
    const EffectTypeInfo* type = GetEffectTypeInfo(mpEntry->GetEffectId());
    for (int p = 0; p < n; ++p) {
        RenderDevice::MarkPass(type ? type->mName : "AfterEffect", p);
        if (n == 1)
            RenderDevice::SetFullBackBufferViewport();
        const bool last = p == n - 1;
        if (p == 0)
            SetPassRouting(mpEntry->GetEffectId());
        else
            ClearPassRouting();
        Z6RenderTarget* target = nullptr;
        if (lastInChain && (last || !ping)) {
            RenderDevice::SetCurrentTargetSlot(-1);
        } else {
            target = RenderDevice::GetSlotRenderTarget(out);
            RenderDevice::SetCurrentTargetSlot(out);
        }
        const bool clear = ping || p == 0;
        uint32_t color = 0;
        const bool alone = n == 1 && target && !ReadsTarget(*mpEntry, target);
        if (alone && BlurInputHoldsOneColor(mpEntry->GetEffectId(), color))
            FillTarget(target, color);
        else {
            const PointSampledInputs points(*mpEntry, target);
            DrawAfterEffectPass(target, clear,
                                n == 1 && GlowAddsNothing(*mpEntry) && mpEntry->GetCopyEffectBinary().HasObject()
                                    ? mpEntry->GetCopyEffectBinary()
                                    : mpEntry->GetEffectBinary(),
                                RenderDevice::State().mAfterEffectCamera, p, ReadsTarget(*mpEntry, target));
        }
        if (n > 1 && !last && ping && IsSlotId(out))
            RenderDevice::GetSlot(out).Swap();
    }
    tempSlot = outerTempSlot;
    if (IsSlotId(out))
        RenderDevice::GetSlot(out).mbRendered = true;
    if (pairs)
        RenderDevice::ReleaseSlotSecondTarget(out);
    return true;
}
