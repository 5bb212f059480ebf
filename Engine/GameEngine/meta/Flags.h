#pragma once

#include <cstdint>

#include "meta/GetMetaClassDescription.h"

// A 32-bit set of bits. Stored as its one int member, without a size block.
struct Flags {
    uint32_t mFlags = 0;

    Flags() = default;
    explicit Flags(uint32_t bits) : mFlags(bits) {}

    bool Test(uint32_t bits) const { return (mFlags & bits) != 0; }
    void Set(uint32_t bits) { mFlags |= bits; }
    void Clear(uint32_t bits) { mFlags &= ~bits; }
    void Set(uint32_t bits, bool on) { on ? Set(bits) : Clear(bits); }

    static const char* GetMetaTypeName() { return "Flags"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
