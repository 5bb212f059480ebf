/*
 * Creates render instances, attaches their draws and defines their full sorting order. Instances
 * and draw entries are placed in a linear heap, so nothing here frees them singly and their
 * pointers must not outlive its rewind. ResolveDefaults gathers the feature flags and fills the
 * null parameter slots, while RenderInstLess works on instances before or after that step.
 */
#include "render/instances/Z6RenderInst.h"

#include <new>

#include "core/memory/LinearHeap.h"
#include "render/buffers/Z6VertexArray.h"
#include "render/device/RenderDevice.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/instances/RenderSortKey.h"
#include "shell/GameEngine.h"

Z6RenderInst::Z6RenderInst() : mState(RenderDevice::State().mDefaultRenderStateBlock) {}

Z6RenderInst* Z6RenderInst::Create()
{
    return Create(GameEngine::GetFrameHeap());
}

Z6RenderInst* Z6RenderInst::Create(LinearHeap& heap)
{
    return heap.New<Z6RenderInst>();
}

uint64_t Z6RenderInst::SetSortKey(int group, int renderLayer, int sequence, float depth, bool farFirst)
{
    mKey = MakeRenderSortKey(group, renderLayer, sequence, depth, farFirst);
    return mKey;
}

bool Z6RenderInst::PushDrawEntry(uint16_t primitiveType, uint32_t start, uint32_t count)
{
    return PushDrawEntry(GameEngine::GetFrameHeap(), primitiveType, start, count);
}

bool Z6RenderInst::PushDrawEntry(LinearHeap& heap, uint16_t primitiveType, uint32_t start, uint32_t count)
{
    void* memory = heap.Allocate(sizeof(RenderInstDrawEntry), alignof(RenderInstDrawEntry));
    if (!memory)
        return false;
    // Initialised by position, so the values must follow the field order of RenderInstDrawEntry.
    // The entry links to the old head before replacing it: pushing A, then B leaves B followed by
    // A.
    auto* entry = new (memory) RenderInstDrawEntry{start, count, primitiveType, mpDrawEntries};
    mpDrawEntries = entry;
    return true;
}

uint32_t Z6RenderInst::ResolveDefaults()
{
    uint32_t flags = mState.ComputeFlags();
    // Bound by reference to the pointer so a null slot is replaced in place. The empty block has
    // no flags, so a second call returns the same result.
    for (RenderInstParameterBlock*& block : mpParams) {
        if (block)
            flags |= block->mFlags;
        else
            block = &RenderInstParameterBlock::GetEmpty();
    }
    return flags;
}

bool RenderInstLess(const Z6RenderInst& a, const Z6RenderInst& b)
{
    if (a.mKey != b.mKey)
        return a.mKey < b.mKey;
    if (a.mpEffect != b.mpEffect) {
        // A null effect (never drawn) first; others by their serial, not address.
        if (!a.mpEffect || !b.mpEffect)
            return !a.mpEffect;
        return a.mpEffect->GetSortSerial() < b.mpEffect->GetSortSerial();
    }
    // State words come before vertices and parameters, so under one key and effect, draws with
    // equal state end up next to each other.
    for (int i = 0; i < 3; ++i)
        if (a.mState.mData[i] != b.mState.mData[i])
            return a.mState.mData[i] < b.mState.mData[i];
    // Null vertices first, others by their serial, not address, so frames
    // sort alike in every run.
    if (a.mpVertices != b.mpVertices) {
        if (!a.mpVertices || !b.mpVertices)
            return !a.mpVertices;
        return a.mpVertices->GetSerial() < b.mpVertices->GetSerial();
    }
    for (int slot = Z6RenderInst::eParamMatrices; slot <= Z6RenderInst::eParamLights; ++slot) {
        // A null slot counts as hash 0, the same as the empty block, so ResolveDefaults does not
        // change the order. Slots after eParamLights are not compared; instances that differ only
        // there fall through to the filing serial.
        const uint32_t ha = a.mpParams[size_t(slot)] ? a.mpParams[size_t(slot)]->mHash : 0;
        const uint32_t hb = b.mpParams[size_t(slot)] ? b.mpParams[size_t(slot)]->mHash : 0;
        if (ha != hb)
            return ha < hb;
    }
    return a.mSerial < b.mSerial;
}
