#pragma once

#include <cstdint>

#include "meta/GetMetaClassDescription.h"

// How a texture is sampled, packed into one word (a texture's `mSamplerState`;
// effect files store blocks and masks of it).
class Z6SamplerStateBlock {
public:
    enum SamplerStateField : int {
        eSSAddressU,    // 0 clamp, 1 wrap, 2 border
        eSSAddressV,    // as U
        eSSFiltered,    // 1: the device's filters; 0: point sampling
        eSSBorderColor, // 0 transparent black, 1 opaque white
        eSSSRGB,        // the texels are sRGB-encoded
        eSSFieldCount
    };
    enum AddressMode : uint32_t { eSSClamp = 0, eSSWrap = 1, eSSBorder = 2 };

    struct FieldLayout {
        uint32_t mShift;
        uint32_t mMask; // in place
    };
    static constexpr FieldLayout kFieldTable[eSSFieldCount] = {
        {0, 0xFu << 0}, {4, 0xFu << 4}, {8, 0x1u << 8}, {9, 0xFu << 9}, {13, 0x1u << 13}};

    uint32_t mData = 0;

    bool operator==(const Z6SamplerStateBlock&) const = default;

    // Masked to the field's width.
    constexpr void SetSamplerState(int field, uint32_t value)
    {
        const FieldLayout& f = kFieldTable[field];
        mData = (mData & ~f.mMask) | ((value << f.mShift) & f.mMask);
    }
    constexpr uint32_t GetSamplerState(int field) const
    {
        const FieldLayout& f = kFieldTable[field];
        return (mData & f.mMask) >> f.mShift;
    }
    constexpr void MarkField(int field) { mData |= kFieldTable[field].mMask; }
    // out = this with the fields marked in `mask` taken from `other`.
    Z6SamplerStateBlock& Merge(Z6SamplerStateBlock& out, const Z6SamplerStateBlock& other,
                               const Z6SamplerStateBlock& mask) const
    {
        out.mData = (mData & ~mask.mData) | (other.mData & mask.mData);
        return out;
    }

    // Wrap on U and V, filtered, border 0, not sRGB; every other bit 0.
    static constexpr Z6SamplerStateBlock MakeDefault()
    {
        Z6SamplerStateBlock block;
        block.SetSamplerState(eSSAddressU, eSSWrap);
        block.SetSamplerState(eSSAddressV, eSSWrap);
        block.SetSamplerState(eSSFiltered, 1);
        return block;
    }
    // The engine's default block, which new textures take.
    static const Z6SamplerStateBlock& GetDefaultBlock() { return sDefaultBlock; }

    // Engine start-up, before any texture exists: puts the default block in
    // place (the layout is fixed at compile time).
    static void InitFieldTable() { sDefaultBlock = MakeDefault(); }

    // Stored as its one word, "mData" ("unsigned long"), in a size block.
    static const char* GetMetaTypeName() { return "Z6SamplerStateBlock"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    static Z6SamplerStateBlock sDefaultBlock;
};

inline Z6SamplerStateBlock Z6SamplerStateBlock::sDefaultBlock = Z6SamplerStateBlock::MakeDefault();
