/*
 * Gathers render instances into one linked list per layer, turns each list into a sorted pointer
 * array, and draws that array in runs that share an effect. Objects reached through Submit file
 * with AddInstance; SortLayers, DrawLayers and Clear follow in that order. DrawLayer pairs the
 * current count with the array built earlier, so nothing may be filed into a layer between its
 * sort and its draw.
 */
#include "renderobjects/lists/RenderList.h"

#include <algorithm>

#include "core/memory/LinearHeap.h"
#include "render/device/RenderDevice.h"
#include "render/effects/effect/Z6Effect.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "scene/render/RenderObjectInterface.h"
#include "shell/GameEngine.h"

RenderList::RenderList() = default;

void RenderList::Submit(RenderObjectInterface& object, Camera* camera, int cullingMode, uint32_t layerMask,
                        bool viewport)
{
    const RenderSubmitContext context{this, layerMask, camera, Z6CullingModeInterface::GetCullingMode(cullingMode),
                                      viewport};
    object.SubmitToRenderLists(context);
}

bool RenderList::AddInstance(int layer, Z6RenderInst* instance)
{
    // A layer out of range would write past the arrays: refused.
    if (layer < 0 || layer >= kLayerCount || !instance)
        return false;
    const size_t i = size_t(layer);
    // The serial is the count before this add, so the third instance filed in a layer gets 2.
    instance->mSerial = uint32_t(mCounts[i]);
    instance->mpNext = mpLayerHeads[i];
    mpLayerHeads[i] = instance;
    ++mCounts[i];
    return true;
}

void RenderList::SortLayer(int layer)
{
    SortLayer(GameEngine::GetFrameHeap(), layer);
}

void RenderList::SortLayer(LinearHeap& heap, int layer)
{
    const size_t i = size_t(layer);
    const int count = mCounts[i];
    if (count == 0)
        return;
    // The extra slot holds the end marker: three instances take four pointers.
    auto** sorted =
        static_cast<Z6RenderInst**>(heap.Allocate(sizeof(Z6RenderInst*) * (size_t(count) + 1), alignof(Z6RenderInst*)));
    // Without room the layer stays unsorted, and so undrawn, this frame.
    mpSortedLayers[i] = sorted;
    if (!sorted)
        return;
    sorted[count] = &mEndMarker;
    // The list is newest first: fill from the back so element 0 is the first filed.
    int n = count;
    // With three instances the head, serial 2, lands in sorted[2] and serial 0 in sorted[0].
    for (Z6RenderInst* instance = mpLayerHeads[i]; instance && n > 0; instance = instance->mpNext)
        sorted[--n] = instance;

    auto byKey = [](const Z6RenderInst* a, const Z6RenderInst* b) { return RenderInstKeyLess(*a, *b); };
    auto full = [](const Z6RenderInst* a, const Z6RenderInst* b) { return RenderInstLess(*a, *b); };
    // std::sort is not stable, so instances with equal keys may change places in the layers
    // compared by key alone.
    if (layer == kLayerPreZ)
        std::sort(sorted, sorted + count, byKey);
    else if (layer == kLayerAlpha) {
        if (RenderDevice::State().mAutomaticAlphaSort)
            std::sort(sorted, sorted + count, byKey);
    } else
        std::sort(sorted, sorted + count, full);
}

void RenderList::SortLayers(uint32_t layerMask)
{
    SortLayers(GameEngine::GetFrameHeap(), layerMask);
}

void RenderList::SortLayers(LinearHeap& heap, uint32_t layerMask)
{
    // Bit n selects layer n: mask 0x4001 sorts layers 0 and 14.
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (layerMask & (1u << layer))
            SortLayer(heap, layer);
}

void RenderList::DrawLayer(int layer)
{
    const size_t i = size_t(layer);
    const int count = mCounts[i];
    Z6RenderInst* const* sorted = mpSortedLayers[i];
    if (count == 0 || !sorted)
        return;
    // The walk ends at the count; the end marker only keeps the array's shape.
    int index = 0;
    while (index < count) {
        Z6Effect* effect = sorted[index]->mpEffect;
        int runEnd = index + 1;
        // Only neighbours merge: effects A, A, B, A make three runs, and A begins its passes
        // twice.
        while (runEnd < count && sorted[runEnd]->mpEffect == effect)
            ++runEnd;
        // An effect without passes draws nothing, but its run still ends.
        if (effect) {
            const int passes = effect->GetPassCount();
            for (int pass = 0; pass < passes; ++pass) {
                effect->BeginPass(pass);
                for (int k = index; k < runEnd; ++k)
                    effect->RenderInstance(*sorted[k], layer);
                effect->EndPass();
            }
            effect->End();
        }
        index = runEnd;
    }
    // Instances apply their own state blocks, so the default is restored for whatever draws next.
    // An empty or unsorted layer returned earlier and changed no state.
    RenderDevice::SetRenderStateBlock(RenderDevice::State().mDefaultRenderStateBlock);
}

void RenderList::DrawLayers(uint32_t layerMask)
{
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (layerMask & (1u << layer))
            DrawLayer(layer);
}

int RenderList::CountInstances(uint32_t layerMask) const
{
    int total = 0;
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (layerMask & (1u << layer))
            total += mCounts[size_t(layer)];
    return total;
}

void RenderList::Clear()
{
    // Drops the pointers without freeing, as the heap owns the memory. The sorted arrays are reset
    // too because SortLayer leaves an empty layer's old pointer in place.
    mpLayerHeads.fill(nullptr);
    mpSortedLayers.fill(nullptr);
    mCounts.fill(0);
}
