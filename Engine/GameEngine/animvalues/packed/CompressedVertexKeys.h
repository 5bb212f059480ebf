#pragma once

#include <cstdint>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/AnimationValueSerializeContext.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/packed/KeyTimeStream.h"
#include "animvalues/packed/PackedKeyStreams.h"
#include "core/codec/BitBuffer.h"
#include "core/math/Z6VertexBufferSample.h"
#include "core/memory/IZ6Allocator.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/VertexSampleDescriptions.h"

// The shared part of the bit-packed vertex animation curves: one full set of
// vertex positions or normals (S) per key, the first key coded vertex by
// vertex and every later one from the key before. Two decoded keys are kept
// and swapped as time moves forward, so each key is decoded once; a time
// before them starts over from key 0. The bits lie in the animation's arena.
// Loading decodes every key once to check it fits its stream; a stream that
// does not is refused. A curve of one key holds that key; one of none gives
// an empty sample. Derived classes name the class and bring the decoders.
template <class S>
class CompressedVertexKeys : public AnimationValueInterfaceBase {
public:
    using Value = Z6VertexBufferSample<S, Z6HeapAllocator>;

    // Keys x vertices of the largest curve loaded.
    static constexpr uint64_t kMaxDecodedVertices = uint64_t(1) << 26;

    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<Value>(); }

    // output: a ComputedValue<Value>; always mValue, with the caller's contribution.
    void ComputeValue(void* output, float time, const float* contribution) override;
    MetaOpResult Serialize(AnimationValueSerializeContext* context, int) override;

    int GetKeyCount() const { return mKeyCount; }
    int GetVertexCount() const { return mVertexCount; }
    int GetDecodedKeyIndex() const { return mDecodedKeyIndex; }
    uint32_t GetBitPosition() const { return mValueBits.GetPosition(); }

protected:
    using DecodeFirst = bool (*)(BitBuffer&, Z6VertexSampleDataBase&);
    using DecodeNext = bool (*)(BitBuffer&, const Z6VertexSampleDataBase&, Z6VertexSampleDataBase&);

    CompressedVertexKeys(DecodeFirst first, DecodeNext next) : mpDecodeFirst(first), mpDecodeNext(next) {}
    CompressedVertexKeys(const CompressedVertexKeys& other);
    CompressedVertexKeys& operator=(const CompressedVertexKeys&) = delete;

private:
    // Key 0 into the current sample and key 1 (or key 0 again) into the next.
    bool Reset();
    // The key after the next one, into the next sample.
    bool Advance();
    void Clear();

    DecodeFirst mpDecodeFirst;
    DecodeNext mpDecodeNext;
    KeyTimeStream mTimes;
    BitBuffer mValueBits;
    Value mCurrent;
    Value mNext;
    uint16_t mKeyCount = 0;
    uint16_t mVertexCount = 0;
    uint16_t mDecodedKeyIndex = 0;
};

template <class S>
CompressedVertexKeys<S>::CompressedVertexKeys(const CompressedVertexKeys& other)
    : AnimationValueInterfaceBase(other), mpDecodeFirst(other.mpDecodeFirst), mpDecodeNext(other.mpDecodeNext),
      mTimes(other.mTimes), mKeyCount(other.mKeyCount), mVertexCount(other.mVertexCount)
{
    // The copy shares the bits and decodes its own keys.
    mValueBits.SetBuffer(const_cast<uint8_t*>(other.mValueBits.GetData()), other.mValueBits.GetSize() / 8);
    Reset();
}

template <class S>
void CompressedVertexKeys<S>::Clear()
{
    mValueBits.SetBuffer(nullptr, 0);
    mTimes.SetBuffer(nullptr, 0);
    mKeyCount = 0;
    mVertexCount = 0;
    mDecodedKeyIndex = 0;
    mCurrent.Release();
    mNext.Release();
}

template <class S>
bool CompressedVertexKeys<S>::Reset()
{
    mDecodedKeyIndex = 0;
    mValueBits.SetPosition(0);
    if (mKeyCount == 0) {
        mCurrent.Release();
        mNext.Release();
        return true;
    }
    Z6VertexSampleDataBase* current = mCurrent.MakeWritable();
    if (!current || !current->Resize(mVertexCount))
        return false;
    bool ok = mpDecodeFirst(mValueBits, *current);
    if (mKeyCount == 1) {
        // The one key is also the key after it.
        mNext = mCurrent;
        return ok;
    }
    Z6VertexSampleDataBase* next = mNext.MakeWritable();
    if (!next || !next->Resize(mVertexCount))
        return false;
    return mpDecodeNext(mValueBits, *current, *next) && ok;
}

template <class S>
bool CompressedVertexKeys<S>::Advance()
{
    std::swap(mCurrent, mNext);
    Z6VertexSampleDataBase* next = mNext.MakeWritable();
    const Z6VertexSampleDataBase* current = mCurrent.GetData();
    ++mDecodedKeyIndex;
    if (!next || !current || !next->Resize(mVertexCount))
        return false;
    return mpDecodeNext(mValueBits, *current, *next);
}

template <class S>
MetaOpResult CompressedVertexKeys<S>::Serialize(AnimationValueSerializeContext* context, int)
{
    if (!context || !context->mpStream)
        return eMetaOp_Fail;
    MetaStream& stream = *context->mpStream;
    if (!stream.IsReading()) {
        // As the read below takes it back: the value bits, the shape, the times.
        const uint32_t valueBytes = mValueBits.GetSize() / 8;
        if (valueBytes > UINT16_MAX)
            return eMetaOp_Fail;
        const uint16_t storedBytes = uint16_t(valueBytes);
        stream.WriteData(&storedBytes, 2);
        if (valueBytes > 0) {
            stream.WriteData(mValueBits.GetData(), int(valueBytes));
            context->CountArena(valueBytes);
        }
        stream.WriteData(&mKeyCount, 2);
        stream.WriteData(&mVertexCount, 2);
        return PackedKeyStreams::Write(*context, mTimes.GetBits()) ? eMetaOp_Succeed : eMetaOp_Fail;
    }
    Clear();
    const String typeName = GetMetaClassDescription()->GetTypeName();
    const char* name = typeName.c_str();
    uint16_t valueBytes = 0;
    if (stream.ReadData(&valueBytes, 2) != 2)
        return eMetaOp_Fail;
    uint8_t* values = nullptr;
    if (valueBytes > 0) {
        if (int64_t(valueBytes) > stream.GetBytesRemaining()) {
            context->Refuse(name,
                            String::Format("%u bytes of vertex keys do not fit in the %lld bytes left",
                                           unsigned(valueBytes), static_cast<long long>(stream.GetBytesRemaining()))
                                .c_str());
            return eMetaOp_Fail;
        }
        if (!context->mpArena) {
            context->Refuse(name, "vertex keys need the animation's key-data arena, which this animation format "
                                  "does not have");
            return eMetaOp_Fail;
        }
        values = context->ArenaAlloc(valueBytes);
        if (!values) {
            context->Refuse(name,
                            String::Format("%u bytes of vertex keys do not fit in the arena (%d of %d bytes used)",
                                           unsigned(valueBytes), context->mArenaUsed, context->mArenaSize)
                                .c_str());
            return eMetaOp_Fail;
        }
        if (stream.ReadData(values, valueBytes) != valueBytes)
            return eMetaOp_Fail;
    }
    uint16_t keys = 0, vertices = 0;
    if (stream.ReadData(&keys, 2) != 2 || stream.ReadData(&vertices, 2) != 2)
        return eMetaOp_Fail;
    uint8_t* times = nullptr;
    uint32_t timeBytes = 0;
    if (!PackedKeyStreams::Read(*context, name, times, timeBytes))
        return eMetaOp_Fail;

    // Keys whose vertices read no bits cost no stream: bound the work the
    // load's check and a full playback may take.
    if (uint64_t(keys) * vertices > kMaxDecodedVertices) {
        context->Refuse(name, String::Format("%u keys of %u vertices are more than a curve may hold", unsigned(keys),
                                             unsigned(vertices))
                                  .c_str());
        return eMetaOp_Fail;
    }
    mValueBits.SetBuffer(values, valueBytes);
    mTimes.SetBuffer(times, timeBytes);
    mKeyCount = keys;
    mVertexCount = vertices;
    bool valid = keys == 0 || mTimes.IsValidFor(keys);
    // Every key once, as playback will decode them.
    valid = valid && Reset();
    for (int k = 2; valid && k < mKeyCount; ++k)
        valid = Advance();
    if (!valid) {
        context->Refuse(name, "its keys do not decode within their streams");
        Clear();
        return eMetaOp_Fail;
    }
    Reset();
    return eMetaOp_Succeed;
}

template <class S>
void CompressedVertexKeys<S>::ComputeValue(void* output, float time, const float* contribution)
{
    auto* out = static_cast<ComputedValue<Value>*>(output);
    if (!out)
        return;
    if (mKeyCount == 0) {
        out->mValue.Release();
    } else {
        float t0 = 0.0f, t1 = 0.0f;
        const int c = mTimes.FindKey(time, mKeyCount, t0, t1);
        if (c < mDecodedKeyIndex)
            Reset();
        while (mDecodedKeyIndex < c && mDecodedKeyIndex + 2 < mKeyCount) {
            if (!Advance())
                break;
        }
        if (c + 1 < mKeyCount) {
            float u = time - t0 > 0.0f ? time - t0 : 0.0f;
            if (t0 == t1)
                u = u < 1.0f ? u : 1.0f;
            else
                u = u / (t1 - t0);
            out->mValue.CopyFrom(mCurrent);
            out->mValue.Blend(mNext, u);
        } else {
            out->mValue.CopyFrom(mNext);
        }
    }
    out->mContribution = contribution ? *contribution : 1.0f;
}
