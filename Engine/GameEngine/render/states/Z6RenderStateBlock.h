#pragma once

#include <array>
#include <cstdint>

class MetaClassDescription;

// The fixed-function state of a draw (depth, culling, alpha test, blending,
// colour writes, stencil, depth bias): 27 small fields packed into three
// words, so a state is copied, compared, merged and hashed as integers.
// Effect files store blocks as these three words, so the layout is part of
// their format (LayoutHash). Field values are the device's numbers
// (GfxCompare, GfxBlend, GfxBlendOp, GfxCull), except the stencil operations
// and function, stored one below the device's value.
class Z6RenderStateBlock {
public:
    enum RenderStateField : int {
        eRSReserved,
        eRSDepthBias, // 0: none, 1: the engine's one depth bias
        eRSZEnable,
        eRSZWrite,
        eRSZFunc,
        eRSCullMode,
        eRSCullInvert, // 1: clockwise and counter-clockwise swap when sent
        eRSAlphaTestEnable,
        eRSAlphaFunc,
        eRSAlphaRef,
        eRSAlphaBlendEnable,
        eRSBlendOp,
        eRSSrcBlend,
        eRSDestBlend,
        eRSColorWriteMask,
        eRSSeparateAlphaBlend,
        eRSBlendOpAlpha,
        eRSSrcBlendAlpha,
        eRSDestBlendAlpha,
        eRSStencilEnable,
        eRSStencilFail,
        eRSStencilZFail,
        eRSStencilPass,
        eRSStencilFunc,
        eRSStencilRef,
        eRSStencilMask,
        eRSStencilWriteMask,
        eRSFieldCount
    };

    struct FieldLayout {
        uint32_t mWord;
        uint32_t mShift;
        uint32_t mMask; // in place, within the word
    };

    static constexpr uint8_t kFieldWidths[eRSFieldCount] = {1, 1, 1, 1, 4, 2, 1, 1, 4, 8, 1, 3, 4, 4,
                                                            4, 1, 3, 4, 4, 1, 3, 3, 3, 3, 8, 8, 8};

    // Fields in table order, each starting where the previous one ended; a
    // field that would cross bit 32 starts the next word.
    static constexpr std::array<FieldLayout, eRSFieldCount> BuildFieldTable()
    {
        std::array<FieldLayout, eRSFieldCount> table{};
        uint32_t word = 0, bit = 0;
        for (int i = 0; i < eRSFieldCount; ++i) {
            uint32_t width = kFieldWidths[i];
            if (bit + width > 32) {
                ++word;
                bit = 0;
            }
            uint32_t mask = width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1) << bit;
            table[i] = {word, bit, mask};
            bit += width;
        }
        return table;
    }
    // Built by the compiler with the rule above (below the class), so blocks
    // work before start-up.
    static const std::array<FieldLayout, eRSFieldCount> kFieldTable;

    // Render-list flags of ComputeFlags.
    static constexpr uint32_t kFlagAlphaSorted = 0x80000;
    static constexpr uint32_t kFlagBlendedNotSrcAlpha = 0x20000;

    uint32_t mData[3] = {0, 0, 0};

    bool operator==(const Z6RenderStateBlock&) const = default;

    // The value is masked to the field's width, so a value too wide for its
    // field cannot spill into the next one.
    constexpr void SetRenderState(int field, uint32_t value)
    {
        const FieldLayout& f = kFieldTable[field];
        mData[f.mWord] = (mData[f.mWord] & ~f.mMask) | ((value << f.mShift) & f.mMask);
    }
    constexpr uint32_t GetRenderState(int field) const
    {
        const FieldLayout& f = kFieldTable[field];
        return (mData[f.mWord] & f.mMask) >> f.mShift;
    }
    // Sets every bit of the field: builds the mask blocks of Merge.
    constexpr void MarkField(int field)
    {
        const FieldLayout& f = kFieldTable[field];
        mData[f.mWord] |= f.mMask;
    }
    // out = this with the fields marked in `mask` taken from `other`.
    Z6RenderStateBlock& Merge(Z6RenderStateBlock& out, const Z6RenderStateBlock& other,
                              const Z6RenderStateBlock& mask) const
    {
        for (int i = 0; i < 3; ++i)
            out.mData[i] = (mData[i] & ~mask.mData[i]) | (other.mData[i] & mask.mData[i]);
        return out;
    }

    // Writes the alpha-test and blend fields of a RenderDevice::BlendMode
    // (-1: neither); values outside -1..9 write nothing. With forceAlphaBlend,
    // Normal, AlphaTest and Add become their alpha-blended forms first.
    void SetBlendMode(int blendMode, bool forceAlphaBlend);
    // kFlagAlphaSorted when the block alpha-tests, or alpha-blends with a
    // source or destination factor (colour or alpha) of src alpha or inv src
    // alpha; kFlagBlendedNotSrcAlpha when it alpha-blends with a source factor
    // other than src alpha.
    uint32_t ComputeFlags() const;

    // The fields' default values; every other bit 0.
    static constexpr Z6RenderStateBlock MakeDefault()
    {
        Z6RenderStateBlock block;
        block.SetRenderState(eRSReserved, 1);
        block.SetRenderState(eRSZEnable, 1);
        block.SetRenderState(eRSZFunc, 4);    // less-equal
        block.SetRenderState(eRSCullMode, 2); // clockwise
        block.SetRenderState(eRSAlphaFunc, 1);
        block.SetRenderState(eRSBlendOp, 1);   // add
        block.SetRenderState(eRSSrcBlend, 2);  // one
        block.SetRenderState(eRSDestBlend, 1); // zero
        block.SetRenderState(eRSColorWriteMask, 15);
        return block;
    }
    // Every bit set: "state unknown".
    static constexpr Z6RenderStateBlock MakeAllOnes()
    {
        Z6RenderStateBlock block;
        block.mData[0] = block.mData[1] = block.mData[2] = 0xFFFFFFFFu;
        return block;
    }

    // Engine start-up: puts RenderDevice's default and unknown blocks in place
    // and makes the next applied block set every state. The layout itself is
    // built at compile time.
    static void InitFieldTable();
    // h = (h * 16777619) ^ width for each field width in order: the last step
    // of the effect state hash, so saved effects follow the layout.
    static void LayoutHash(uint32_t& h);

    // Member "mData", stored as an SArray<unsigned long,3>; New and Construct
    // make the default block.
    static const char* GetMetaTypeName() { return "Z6RenderStateBlock"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

inline constexpr std::array<Z6RenderStateBlock::FieldLayout, Z6RenderStateBlock::eRSFieldCount>
    Z6RenderStateBlock::kFieldTable = Z6RenderStateBlock::BuildFieldTable();
