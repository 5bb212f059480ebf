#pragma once

#include <cstdint>
#include <initializer_list>

#include "containers/SArray.h"
#include "meta/Long32.h"
#include "render/effects/parameters/ShaderParameters.h"

class MetaClassDescription;

// A set of shader parameter ids: id n is bit n % 32 of word n / 32. Add and
// Remove ignore ids outside the table (0-228), and Contains never reports one,
// so stray bits a file may store past the table stay inert. Stored as its
// eight words in order.
class Z6EffectParameters {
public:
    static constexpr int kWordCount = 8;

    // Inclusive id ranges, for building the fixed sets.
    struct Range {
        int mFirst;
        int mLast;
    };

    constexpr Z6EffectParameters() = default;
    constexpr Z6EffectParameters(std::initializer_list<Range> ranges)
    {
        for (const Range& range : ranges)
            for (int id = range.mFirst; id <= range.mLast; ++id)
                Add(id);
    }

    constexpr void Clear()
    {
        for (ULong32& word : mParameters.mData)
            word = 0;
    }
    constexpr void Add(int id)
    {
        if (IsShaderParameterId(id))
            mParameters.mData[id / 32] = Word(id / 32) | Bit(id);
    }
    constexpr void Remove(int id)
    {
        if (IsShaderParameterId(id))
            mParameters.mData[id / 32] = Word(id / 32) & ~Bit(id);
    }
    constexpr bool Contains(int id) const { return IsShaderParameterId(id) && (Word(id / 32) & Bit(id)) != 0; }
    // Adds every id of `other`.
    constexpr void Union(const Z6EffectParameters& other)
    {
        for (int i = 0; i < kWordCount; ++i)
            mParameters.mData[i] = Word(i) | other.Word(i);
    }
    constexpr bool Intersects(const Z6EffectParameters& other) const
    {
        for (int i = 0; i < kWordCount; ++i)
            if ((Word(i) & other.Word(i)) != 0)
                return true;
        return false;
    }
    constexpr bool IsEmpty() const
    {
        for (int i = 0; i < kWordCount; ++i)
            if (Word(i) != 0)
                return false;
        return true;
    }
    constexpr uint32_t Word(int index) const { return mParameters.mData[index]; }

    constexpr bool operator==(const Z6EffectParameters& other) const
    {
        for (int i = 0; i < kWordCount; ++i)
            if (Word(i) != other.Word(i))
                return false;
        return true;
    }
    constexpr bool operator!=(const Z6EffectParameters& other) const { return !(*this == other); }

    static const char* GetMetaTypeName() { return "Z6EffectParameters"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    SArray<ULong32, kWordCount> mParameters;

private:
    static constexpr uint32_t Bit(int id) { return uint32_t(1) << (id % 32); }
};
