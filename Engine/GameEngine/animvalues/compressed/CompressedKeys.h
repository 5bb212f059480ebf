#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/AnimationValueSerializeContext.h"
#include "animvalues/compressed/CompressedKeySampling.h"
#include "animvalues/compressed/CompressedKeyStorage.h"
#include "animvalues/compressed/CompressedKeyStream.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/keyframes/KeyframeDefaultValue.h"
#include "animvalues/keyframes/KeyInterval.h"
#include "animvalues/sampling/KeyframeSampler.h"
#include "core/memory/Heap.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaStream.h"
#include "meta/MetaTypeName.h"

// The read-only, compact form of a key curve of value type T: key values,
// times and 2-bit tangent codes in three flat arrays, filled once from an
// animation's value block (CompressedKeyStream.h) and sampled like the
// keyframed curve of T (the reciprocal of each interval is computed while
// sampling). Times and codes lie in the animation's key-data arena, which
// outlives the list; so do plain values (CompressedKeyStorage), while other
// values are owned by the list. mOwnedArrays says which arrays the list
// frees. A copy shares what the list does not own and takes its own copy of
// what it owns, so no array is ever freed twice.
//
// T needs a description visible where the list is used.
template <class T>
class CompressedKeys : public AnimationValueInterfaceBase {
public:
    enum : uint16_t {
        eOwnsValues = 1,
        eOwnsTimes = 2,
        eOwnsTangentCodes = 4,
    };
    using ValueType = T;
    using Rules = CompressedKeySampling<T>;

    T* mpValues = nullptr;
    float* mpTimes = nullptr;
    // Key i in byte i / 4 at bits 2 (i mod 4): code c is tangent mode c + 1.
    uint8_t* mpTangentCodes = nullptr;
    uint16_t mNumKeys = 0;
    uint16_t mOwnedArrays = 0;

    CompressedKeys() = default;
    CompressedKeys(const CompressedKeys& other) : AnimationValueInterfaceBase(other) { CopyKeys(other); }
    CompressedKeys& operator=(const CompressedKeys& other)
    {
        if (this != &other) {
            AnimationValueInterfaceBase::operator=(other);
            ReleaseKeys();
            CopyKeys(other);
        }
        return *this;
    }
    ~CompressedKeys() override { ReleaseKeys(); }

    int GetTangentMode(int key) const { return ((mpTangentCodes[key / 4] >> (2 * (key % 4))) & 3) + 1; }

    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<T>(); }
    // output: a ComputedValue<T>.
    void ComputeValue(void* output, float time, const float* contribution) override
    {
        KeyframeSampler::Compute<T, Rules>(*this, Keys{this}, output, time, contribution);
    }
    MetaClassDescription* GetMetaClassDescription() override { return ::GetMetaClassDescription<CompressedKeys<T>>(); }

    // Reads the key stream (the group word is not used); a stream being
    // written gets the same form from the keys, which do not change. Answers
    // the byte count of the last read or write, the tangent codes' (0 for a
    // list without keys), which the animation loader ignores: a list that
    // cannot be read (no arena, more key data than the arena holds, a stream
    // cut short) shows it on the stream, which is failed, and on the console,
    // and is left without keys (0).
    MetaOpResult Serialize(AnimationValueSerializeContext* context, int) override
    {
        if (!context || !context->mpStream)
            return eMetaOp_Fail;
        const MetaOpResult result = context->mpStream->IsReading() ? Read(*context) : Write(*context);
        if (result != eMetaOp_Succeed) {
            if (context->mpStream->IsReading())
                ReleaseKeys();
            return eMetaOp_Fail;
        }
        return MetaOpResult(CompressedKeyStream::CodeBytes(mNumKeys));
    }

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaTemplateTypeName<T>("CompressedKeys");
        return name;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sBase;
        d->mLifecycle = &AnimatedValueLifecycle<CompressedKeys>::kTable;
        d->AddMember(&sBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                     &::GetMetaClassDescription<AnimationValueInterfaceBase>);
        return d;
    }

private:
    struct Keys {
        const CompressedKeys* mpList;

        int Count() const { return mpList->mNumKeys; }
        float Time(int i) const { return mpList->mpTimes[i]; }
        float Recip(int i) const { return KeyIntervalReciprocal(mpList->mpTimes[i], mpList->mpTimes[i + 1]); }
        int Mode(int i) const { return mpList->GetTangentMode(i); }
        const T& Value(int i) const { return mpList->mpValues[i]; }
    };

    static MetaClassDescription* ListType() { return ::GetMetaClassDescription<CompressedKeys<T>>(); }

    void ReleaseKeys()
    {
        if (mOwnedArrays & eOwnsValues) {
            std::destroy_n(mpValues, mNumKeys);
            Heap::Free(mpValues);
        }
        if (mOwnedArrays & eOwnsTimes)
            Heap::Free(mpTimes);
        if (mOwnedArrays & eOwnsTangentCodes)
            Heap::Free(mpTangentCodes);
        mpValues = nullptr;
        mpTimes = nullptr;
        mpTangentCodes = nullptr;
        mNumKeys = 0;
        mOwnedArrays = 0;
    }

    // Owned arrays are copied (values with T's copy); arena arrays shared.
    // Without the memory for a copy the list has no keys.
    void CopyKeys(const CompressedKeys& other)
    {
        mpValues = other.mpValues;
        mpTimes = other.mpTimes;
        mpTangentCodes = other.mpTangentCodes;
        mNumKeys = other.mNumKeys;
        mOwnedArrays = 0;
        const uint32_t n = other.mNumKeys;
        if ((other.mOwnedArrays & eOwnsValues) && n > 0) {
            mpValues = static_cast<T*>(Heap::Alloc(sizeof(T) * n));
            if (!mpValues)
                return ReleaseKeys();
            std::uninitialized_copy_n(other.mpValues, n, mpValues);
            mOwnedArrays |= eOwnsValues;
        }
        if ((other.mOwnedArrays & eOwnsTimes) && n > 0) {
            if (!(mpTimes = static_cast<float*>(Heap::Alloc(4 * n))))
                return ReleaseKeys();
            std::memcpy(mpTimes, other.mpTimes, 4 * n);
            mOwnedArrays |= eOwnsTimes;
        }
        if ((other.mOwnedArrays & eOwnsTangentCodes) && n > 0) {
            const uint32_t bytes = (CompressedKeyStream::CodeBytes(n) + 3) & ~3u;
            if (!(mpTangentCodes = static_cast<uint8_t*>(Heap::Alloc(bytes))))
                return ReleaseKeys();
            std::memcpy(mpTangentCodes, other.mpTangentCodes, bytes);
            mOwnedArrays |= eOwnsTangentCodes;
        }
    }

    MetaOpResult Read(AnimationValueSerializeContext& context)
    {
        using namespace CompressedKeyStream;
        MetaStream& stream = *context.mpStream;
        ReleaseKeys();
        uint16_t count = 0;
        if (stream.ReadData(&count, 2) != 2) {
            context.Refuse(ListType()->GetTypeName().c_str(), "stream ended before the key count");
            return eMetaOp_Fail;
        }
        if (count == 0) {
            mpTimes = reinterpret_cast<float*>(context.ArenaAlloc(0));
            mpTangentCodes = context.ArenaAlloc(0);
            return eMetaOp_Succeed;
        }
        if (!CheckKeyCount(context, ListType(), count))
            return eMetaOp_Fail;

        // Values first, then times and codes, in the arena's order.
        T* values = nullptr;
        if constexpr (CompressedKeyStorage<T>::kInArena) {
            values = reinterpret_cast<T*>(TakeArena(context, ListType(), uint32_t(sizeof(T)) * count));
            if (!values)
                return eMetaOp_Fail;
            for (uint32_t i = 0; i < count; ++i)
                new (&values[i]) T(KeyframeDefaultValue<T>::Make());
        } else {
            values = static_cast<T*>(Heap::Alloc(sizeof(T) * count));
            if (!values) {
                context.Refuse(ListType()->GetTypeName().c_str(), "no memory for the key values");
                return eMetaOp_Fail;
            }
            for (uint32_t i = 0; i < count; ++i)
                new (&values[i]) T(KeyframeDefaultValue<T>::Make());
            mOwnedArrays |= eOwnsValues;
        }
        mpValues = values;
        mNumKeys = count;
        auto* times = reinterpret_cast<float*>(TakeArena(context, ListType(), 4u * count));
        uint8_t* codes = times ? TakeArena(context, ListType(), CodeBytes(count)) : nullptr;
        if (!codes)
            return eMetaOp_Fail;
        mpTimes = times;
        mpTangentCodes = codes;

        MetaClassDescription* valueType = ::GetMetaClassDescription<T>();
        for (uint32_t i = 0; i < count; ++i) {
            // A value that refuses what it reads has said why: one line is enough.
            const bool refused = SerializeValue(stream, &values[i], valueType) == eMetaOp_Fail;
            stream.ReadData(&times[i], 4);
            if (stream.HasFailed()) {
                if (!refused)
                    ReportShortRead(context, ListType(), i, count);
                return eMetaOp_Fail;
            }
        }
        if (stream.ReadData(codes, int(CodeBytes(count))) != int(CodeBytes(count))) {
            ReportShortRead(context, ListType(), count, count);
            return eMetaOp_Fail;
        }
        return eMetaOp_Succeed;
    }

    // The arena is counted in the order Read takes it.
    MetaOpResult Write(AnimationValueSerializeContext& context)
    {
        MetaStream& stream = *context.mpStream;
        uint16_t count = mNumKeys;
        if (count > 0) {
            if constexpr (CompressedKeyStorage<T>::kInArena)
                context.CountArena(uint32_t(sizeof(T)) * count);
            context.CountArena(4u * count);
            context.CountArena(CompressedKeyStream::CodeBytes(count));
        }
        stream.WriteData(&count, 2);
        MetaClassDescription* valueType = ::GetMetaClassDescription<T>();
        MetaOpResult result = eMetaOp_Succeed;
        for (uint32_t i = 0; i < count; ++i) {
            if (CompressedKeyStream::SerializeValue(stream, &mpValues[i], valueType) == eMetaOp_Fail)
                result = eMetaOp_Fail;
            stream.WriteData(&mpTimes[i], 4);
        }
        if (count > 0)
            stream.WriteData(mpTangentCodes, int(CompressedKeyStream::CodeBytes(count)));
        return result;
    }
};
