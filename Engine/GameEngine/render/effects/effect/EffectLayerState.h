#pragma once

#include <cstdint>

#include "render/effects/binaries/EffectVariantValidation.h"
#include "render/states/Z6SamplerStateBlock.h"

class GfxTexture;
class RenderInstParameterBlock;

// What every effect shares on the device (one instance, main thread): the
// two shadow constant files that parameter writes land in until a group
// commits them, the texture and sampler block last bound per sampler stage,
// the vertex source last bound, and the parameter block last applied per
// instance slot within the current pass.
class EffectLayerState {
public:
    static constexpr int kRegisters = 512;
    static constexpr int kParameterSlots = 8;
    // "Unknown": every bit set, so the next block sets every sampler state.
    static constexpr uint32_t kUnknownSamplerBlock = 0xFFFFFFFFu;

    struct StageCache {
        GfxTexture* mpTexture = nullptr;
        Z6SamplerStateBlock mBlock{kUnknownSamplerBlock};
    };
    struct BlockCache {
        bool mbValid = false; // false: the next block of the slot applies whatever its hash
        uint32_t mHash = 0;
        const RenderInstParameterBlock* mpBlock = nullptr;
    };

    static EffectLayerState& Get();

    float mVertexFile[kRegisters][4] = {};
    float mPixelFile[kRegisters][4] = {};
    bool mbVertexDirty = false;
    bool mbPixelDirty = false;

    // Indexed by SamplerStageSlot: pixel stages 0-15, vertex stages 257-260.
    StageCache mStages[kSamplerStageSlots];
    void ResetStage(int slot) { mStages[slot] = StageCache(); }
    void ResetStages();

    // The vertex source last bound, by serial (0: none), and its stream flags.
    uint64_t mLastVertexSource = 0;
    uint32_t mLastStreamFlags = 0;
    void ForgetVertexSource(uint64_t serial)
    {
        if (mLastVertexSource == serial)
            mLastVertexSource = 0;
    }

    BlockCache mBlocks[kParameterSlots];
    void ForgetBlocks();

    // Everything as a new process has it (tests and device shutdown).
    void Reset();
};
