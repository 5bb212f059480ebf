// RenderDevice: render-state blocks to device states.
#include <bit>

#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"

namespace {

using Block = Z6RenderStateBlock;

// How the value stored in a block field is turned into the value the device takes.
enum Conversion : uint8_t {
    eAsStored,
    ePlusOne,   // stencil operations and function
    eCull,      // the cull mode, swapped by the invert field
    eDepthBias, // 0 or the engine's one bias, as float bits
};

// One row of the send table: a device state, the block field it comes from, and the word and bits
// to compare for changes.
struct DeviceState {
    GfxRenderState mState;
    int mField;
    Conversion mConversion;
    uint32_t mWord;
    uint32_t mMask; // the fields that feed the state, in place
};

// Evaluated at compile time. For the cull mode the invert field's bits join the mask, so a change
// of the invert field alone still resends the state. Only one word index is kept, so both cull
// fields have to lie in the same word.
constexpr DeviceState Entry(GfxRenderState state, int field, Conversion conversion = eAsStored)
{
    const Block::FieldLayout& layout = Block::kFieldTable[field];
    uint32_t mask = layout.mMask;
    if (conversion == eCull)
        mask |= Block::kFieldTable[Block::eRSCullInvert].mMask;
    return {state, field, conversion, layout.mWord, mask};
}

// The order in which states reach the device. The reserved field is never sent.
constexpr DeviceState kDeviceStates[] = {
    Entry(eRenderZEnable, Block::eRSZEnable),
    Entry(eRenderZFunc, Block::eRSZFunc),
    Entry(eRenderZWriteEnable, Block::eRSZWrite),
    Entry(eRenderAlphaBlendEnable, Block::eRSAlphaBlendEnable),
    Entry(eRenderBlendOp, Block::eRSBlendOp),
    Entry(eRenderSrcBlend, Block::eRSSrcBlend),
    Entry(eRenderDestBlend, Block::eRSDestBlend),
    Entry(eRenderColorWriteEnable, Block::eRSColorWriteMask),
    Entry(eRenderCullMode, Block::eRSCullMode, eCull),
    Entry(eRenderAlphaTestEnable, Block::eRSAlphaTestEnable),
    Entry(eRenderAlphaFunc, Block::eRSAlphaFunc),
    Entry(eRenderAlphaRef, Block::eRSAlphaRef),
    Entry(eRenderSeparateAlphaBlendEnable, Block::eRSSeparateAlphaBlend),
    Entry(eRenderBlendOpAlpha, Block::eRSBlendOpAlpha),
    Entry(eRenderSrcBlendAlpha, Block::eRSSrcBlendAlpha),
    Entry(eRenderDestBlendAlpha, Block::eRSDestBlendAlpha),
    Entry(eRenderStencilEnable, Block::eRSStencilEnable),
    Entry(eRenderStencilFail, Block::eRSStencilFail, ePlusOne),
    Entry(eRenderStencilZFail, Block::eRSStencilZFail, ePlusOne),
    Entry(eRenderStencilPass, Block::eRSStencilPass, ePlusOne),
    Entry(eRenderStencilFunc, Block::eRSStencilFunc, ePlusOne),
    Entry(eRenderStencilRef, Block::eRSStencilRef),
    Entry(eRenderStencilMask, Block::eRSStencilMask),
    Entry(eRenderStencilWriteMask, Block::eRSStencilWriteMask),
    Entry(eRenderDepthBias, Block::eRSDepthBias, eDepthBias),
};

// Sent as its bit pattern, because a render state takes a 32-bit integer.
constexpr float kDepthBias = 9.6e-07f;

uint32_t DeviceValue(const DeviceState& entry, const Block& block)
{
    uint32_t value = block.GetRenderState(entry.mField);
    switch (entry.mConversion) {
    case eAsStored: break;
    // A stored 0 goes out as 1.
    case ePlusOne: value += 1; break;
    case eCull:
        // Only the two winding modes are swapped; any other cull value passes through unchanged.
        if (block.GetRenderState(Block::eRSCullInvert) != 0 &&
            (value == eCullClockwise || value == eCullCounterClockwise))
            value = value == eCullClockwise ? eCullCounterClockwise : eCullClockwise;
        break;
    case eDepthBias: value = value != 0 ? std::bit_cast<uint32_t>(kDepthBias) : 0; break;
    }
    // Zero fields the device has no value for (the separate alpha blend of
    // the default block) are sent as the device's own default.
    if (!GfxIsValidRenderStateValue(entry.mState, value))
        value = GfxDefaultRenderStateValue(entry.mState);
    return value;
}

// Compares by content, so a cache that was assigned the unknown block is recognised.
bool IsUnknown(const Block& block)
{
    return block == RenderDeviceInternals::State().mUnknownRenderStateBlock;
}

} // namespace

// Sends the device only the states whose bits differ from the block applied last, or every state
// in the table while the cache is unknown.
void RenderDevice::ApplyRenderStateBlock(const Z6RenderStateBlock& block)
{
    if (sState.mDevice == nullptr)
        return;
    Z6RenderStateBlock& cache = sState.mRenderStateCache;
    bool forceAll = IsUnknown(cache);
    if (block == cache && !forceAll)
        return;
    for (const DeviceState& entry : kDeviceStates) {
        // The XOR leaves the differing bits. If the words are 0101 and 0111, the result is 0010: a
        // state with mask 0010 is sent, one with mask 0001 is not.
        if (forceAll || ((block.mData[entry.mWord] ^ cache.mData[entry.mWord]) & entry.mMask) != 0)
            sState.mDevice->SetRenderState(entry.mState, DeviceValue(entry, block));
    }
    // The whole block is kept, including bits no state uses, so applying the same block again ends
    // at the equality test above.
    cache = block;
}

void RenderDevice::SetSingleRenderState(int field, uint32_t value)
{
    // An unknown cache has all bits set, and changing one field of it would send those bits as
    // real values for the others. The default block is the base in that case.
    Z6RenderStateBlock block =
        IsUnknown(sState.mRenderStateCache) ? sState.mDefaultRenderStateBlock : sState.mRenderStateCache;
    block.SetRenderState(field, value);
    SetRenderStateBlock(block);
}
