#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/instances/RenderInstDrawEntry.h"
#include "render/states/Z6RenderStateBlock.h"

class LinearHeap;
class Z6Effect;
class RenderInstParameterBlock;
class Z6VertexArray;

// One draw of a render object for one frame: the effect that draws it, its
// parameter blocks, its state block, its vertices and its draw ranges, filed
// into a layer of a render list. Lives in the frame heap until the rewind
// after Present.
class Z6RenderInst {
public:
    enum ParameterSlot : int {
        eParamMatrices,
        eParamSkinning,
        eParamMaterial,
        eParamTextures,
        eParamLights,
        eParamShadows,
        eParamSpotLight,
        eParamScreenSpace,
        eParamCount
    };

    Z6RenderInst();

    // A new instance in the frame heap (or the given heap), whose destructor
    // runs at the heap's rewind; null when the heap has no room.
    static Z6RenderInst* Create();
    static Z6RenderInst* Create(LinearHeap& heap);

    uint64_t SetSortKey(int group, int renderLayer, int sequence, float depth, bool farFirst);
    // The vertices the draws' indices reach, first to last.
    void SetIndexRange(uint32_t minIndex, uint32_t maxIndex)
    {
        mMinIndex = minIndex;
        mMaxIndex = maxIndex;
    }
    // Entries are drawn newest first. False, and nothing pushed, when the
    // heap has no room.
    bool PushDrawEntry(uint16_t primitiveType, uint32_t start, uint32_t count);
    bool PushDrawEntry(LinearHeap& heap, uint16_t primitiveType, uint32_t start, uint32_t count);
    // The instance's feature flags (state block and parameter blocks); null
    // slots then point at the shared empty block.
    uint32_t ResolveDefaults();

    uint64_t mKey = 0;
    Z6Effect* mpEffect = nullptr;
    std::array<RenderInstParameterBlock*, eParamCount> mpParams{};
    Z6RenderStateBlock mState;
    RenderInstDrawEntry* mpDrawEntries = nullptr;
    Z6VertexArray* mpVertices = nullptr;
    uint32_t mMinIndex = 0;
    uint32_t mMaxIndex = 65535;
    Z6RenderInst* mpNext = nullptr;
    // Filing order within its layer (set by RenderList::AddInstance): breaks
    // the ties of every order, so a frame sorts the same way in every run.
    uint32_t mSerial = 0;
};

// The full order: key, effect (by serial), state words, vertices (by
// serial), then the hashes of the first five parameter blocks, then the
// filing serial.
bool RenderInstLess(const Z6RenderInst& a, const Z6RenderInst& b);
// The key, then the filing serial.
inline bool RenderInstKeyLess(const Z6RenderInst& a, const Z6RenderInst& b)
{
    return a.mKey != b.mKey ? a.mKey < b.mKey : a.mSerial < b.mSerial;
}
