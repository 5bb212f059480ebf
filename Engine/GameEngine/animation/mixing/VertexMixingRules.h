#pragma once

#include <algorithm>
#include <type_traits>

#include "animation/mixing/MixerVertexAllocator.h"
#include "animation/mixing/ValueMixingRules.h"
#include "core/math/Z6VertexBufferSample.h"

// A weight above this shares a sample instead of accumulating it.
inline constexpr float kMixShares = 0.999999f;

// Vertex samples mix vertex by vertex. Each contribution samples into a
// scratch block sized like the output; a level is the sum of its records by
// their share of the level's contribution (a record that carries the whole
// level is shared, not copied); the output gets a copy of the lowest level,
// blended toward each higher one by its contribution over the largest, and
// normals are made unit length. Additive samples are gathered by the
// pass-through share, on the heap, since they leave with the output.
// Temporaries take scratch memory (MixerVertexAllocator) that the mixer
// releases when its evaluation ends (VertexMixers.cpp).
template <class S>
struct VertexMixingRules : SingleContributionMixing<Z6VertexBufferSample<S, Z6HeapAllocator>, VertexMixingRules<S>> {
    using Sample = Z6VertexBufferSample<S, Z6HeapAllocator>;
    using Record = ComputedValue<Sample>;
    using Base = SingleContributionMixing<Sample, VertexMixingRules<S>>;
    using typename Base::Maxima;
    using typename Base::Sums;

    static void BlankValues(Sample& value, Sample& additive)
    {
        value.Release();
        additive.Release();
    }
    // A scratch block of the output's size for the value to sample into. Its
    // bytes are not cleared: a value that reports a contribution has written
    // every vertex of its sample (or handed its own sample instead), and the
    // block of one that reports none is never read.
    static void PrepareRecord(Record& record, const Record& out)
    {
        if (Z6VertexSampleDataBase* data = record.mValue.AllocateData(&MixerVertexAllocator::Instance()))
            data->ReplaceData(out.mValue.GetVertexCount(), Z6VertexSampleDataBase::kPointSize);
    }
    // A record that does not count gives its value sample back at once; its
    // additive sample (an additive value always reports no contribution)
    // is still gathered.
    static bool Retain(Record& record, bool phaseA, Sums& sums)
    {
        if (Base::Retain(record, phaseA, sums))
            return true;
        record.mValue.Release();
        return false;
    }
    static void LevelValue(const Record* records, int count, float sum, Sample& level)
    {
        if (SumInStrips(records, count, sum, level))
            return;
        for (int k = 0; k < count; ++k) {
            const float w = records[k].mContribution / sum;
            if (w > kMixShares && !level.HasData())
                level = records[k].mValue;
            else
                level.AccumulateWeighted(records[k].mValue, w, 0, &MixerVertexAllocator::Instance());
        }
    }
    static bool Layer(const Record* groups, int count, const Maxima& maxima, Sample& value)
    {
        if (count == 0 || !(maxima.mMax > 0.0f))
            return false;
        const float largest = std::max(maxima.mMax, kMixFloor);
        if (!CanWriteInPlace(value, groups, count))
            value.AllocateData(&Z6HeapAllocator::Instance());
        // The copy of the lowest level and its blend toward the next are one
        // pass.
        int g = count - 2;
        if (g < 0) {
            value.CopyFrom(groups[0].mValue);
        } else if (value.CopyBlend(groups[g + 1].mValue, groups[g].mValue, groups[g].mContribution / largest)) {
            --g;
        }
        for (; g >= 0; --g)
            value.Blend(groups[g].mValue, groups[g].mContribution / largest, 0);
        if constexpr (std::is_same_v<S, Z6NormalSampleData>) {
            if (Z6VertexSampleDataBase* data = value.GetData())
                Z6NormalSampleData::Normalize(*data);
        }
        return true;
    }
    static void Accumulate(Sample& additive, const Sample& part, float passThrough)
    {
        if (!part.HasData())
            return;
        if (passThrough > kMixShares && !additive.HasData())
            additive = part;
        else
            additive.AccumulateWeighted(part, passThrough, 0, &Z6HeapAllocator::Instance());
    }

private:
    // The level's weighted sum strip by strip, each strip of the level summed
    // over every record while it is in the first-level cache, and written
    // once rather than zeroed first: the sums of the loop in LevelValue,
    // vertex for vertex. Only for records that all hold packed vertices of
    // one count, the first not shared; false, the level untouched, otherwise.
    static bool SumInStrips(const Record* records, int count, float sum, Sample& level)
    {
        constexpr int32_t kStrip = 1024; // vertices, 12 KB
        if (count < 2 || level.HasData() || !(records[0].mContribution / sum <= kMixShares))
            return false;
        const int32_t n = records[0].mValue.GetVertexCount();
        for (int k = 0; k < count; ++k) {
            if (!S::IsPacked(records[k].mValue.GetData()) || records[k].mValue.GetVertexCount() != n)
                return false;
        }
        Z6VertexSampleDataBase* data = level.AllocateData(&MixerVertexAllocator::Instance());
        if (!data || !data->ReplaceData(n, Z6VertexSampleDataBase::kPointSize)) {
            level.Release();
            return false;
        }
        for (int32_t first = 0; first < n; first += kStrip) {
            const int32_t strip = std::min(kStrip, n - first);
            S::SetWeighted(*data, *records[0].mValue.GetData(), records[0].mContribution / sum, first, strip);
            for (int k = 1; k < count; ++k)
                S::AddWeighted(*data, *records[k].mValue.GetData(), records[k].mContribution / sum, first, strip);
        }
        return true;
    }

    // The output's own block takes the mix when it is private and either on
    // the heap or already of every level's size (then nothing is allocated
    // in it: a block of the caller's scratch must not grow inside this
    // evaluation's scratch).
    static bool CanWriteInPlace(const Sample& value, const Record* groups, int count)
    {
        const Z6VertexSampleDataBase* data = value.GetData();
        if (!data || data->GetRefCount() != 1 || data->mVertSize != Z6VertexSampleDataBase::kPointSize)
            return false;
        if (data->GetAllocator() == &Z6HeapAllocator::Instance())
            return true;
        for (int g = 0; g < count; ++g)
            if (groups[g].mValue.GetVertexCount() != data->mNumVerts)
                return false;
        return true;
    }
};

template <>
struct ValueMixingRules<Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>>
    : VertexMixingRules<Z6PositionSampleData> {
};
template <>
struct ValueMixingRules<Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>>
    : VertexMixingRules<Z6NormalSampleData> {
};
