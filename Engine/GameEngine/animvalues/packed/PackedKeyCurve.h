#pragma once

#include <cstdint>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/AnimationValueSerializeContext.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/packed/KeyTimeStream.h"
#include "animvalues/packed/PackedKeySampling.h"
#include "animvalues/packed/PackedKeyStreams.h"
#include "animvalues/packed/PackedValueDecoder.h"
#include "animvalues/sampling/KeyframeSampler.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaStream.h"

// A bit-packed curve of vectors, rotations or transforms (Layout): its value
// bits and key-time bits lie in the animation's arena, and both decoders keep
// their place between samples, so a curve played forward decodes each key
// once; a sample before the decoded window starts them over. Loading checks
// that every key decodes inside its streams with fields of at most 32 bits
// and refuses the curve otherwise. A copy shares the bits and starts from the
// same place. Derived classes give the class its name and description.
template <class Layout>
class PackedKeyCurve : public AnimationValueInterfaceBase {
public:
    using Value = typename Layout::Value;
    using Rules = PackedKeySampling<Value>;

    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<Value>(); }

    // output: a ComputedValue<Value>.
    void ComputeValue(void* output, float time, const float* contribution) override
    {
        auto* out = static_cast<ComputedValue<Value>*>(output);
        if (!out)
            return;
        const int keys = mValues.GetKeyCount();
        if (keys == 0) {
            Value empty;
            Rules::Empty(empty);
            KeyframeSampler::Output<Value, Rules>(*this, *out, empty, false, contribution);
            return;
        }
        float t0 = 0.0f, t1 = 0.0f;
        const int c = mTimes.FindKey(time, keys, t0, t1);
        // The ring then holds keys c - 1 .. c + 2.
        mValues.DecodeTo(c + 2);
        float u = time - t0 > 0.0f ? time - t0 : 0.0f;
        if (t0 == t1)
            u = u < 1.0f ? u : 1.0f;
        else
            u = u / (t1 - t0);
        Value scratch;
        const Value* sample =
            KeyframeSampler::Interpolate<Value, Rules>(mValues.Code(2) + 1, mValues.Code(1) + 1, &mValues.Key(3),
                                                       mValues.Key(2), mValues.Key(1), &mValues.Key(0), u, scratch);
        KeyframeSampler::Output<Value, Rules>(*this, *out, *sample, true, contribution);
    }

    // The value bits, then the key-time bits (the group word is not used).
    MetaOpResult Serialize(AnimationValueSerializeContext* context, int) override
    {
        if (!context || !context->mpStream)
            return eMetaOp_Fail;
        if (!context->mpStream->IsReading())
            return PackedKeyStreams::Write(*context, mValues.GetBits()) &&
                           PackedKeyStreams::Write(*context, mTimes.GetBits())
                       ? eMetaOp_Succeed
                       : eMetaOp_Fail;
        const String typeName = GetMetaClassDescription()->GetTypeName();
        const char* name = typeName.c_str();
        uint8_t* valueBits = nullptr;
        uint8_t* timeBits = nullptr;
        uint32_t valueBytes = 0, timeBytes = 0;
        const bool read = PackedKeyStreams::Read(*context, name, valueBits, valueBytes) &&
                          PackedKeyStreams::Read(*context, name, timeBits, timeBytes);
        mValues.SetBits(read ? valueBits : nullptr, read ? valueBytes : 0);
        mTimes.SetBuffer(read ? timeBits : nullptr, read ? timeBytes : 0);
        if (!read)
            return eMetaOp_Fail;
        if (mValues.GetKeyCount() > 0 && (!mValues.IsValid() || !mTimes.IsValidFor(mValues.GetKeyCount()))) {
            context->Refuse(name, "its keys do not decode within their streams");
            mValues.SetBits(nullptr, 0);
            mTimes.SetBuffer(nullptr, 0);
            return eMetaOp_Fail;
        }
        return eMetaOp_Succeed;
    }

    int GetKeyCount() const { return mValues.GetKeyCount(); }
    const KeyTimeStream& GetTimeStream() const { return mTimes; }
    const PackedValueDecoder<Layout>& GetValueDecoder() const { return mValues; }

protected:
    PackedKeyCurve() = default;
    PackedKeyCurve(const PackedKeyCurve&) = default;
    PackedKeyCurve& operator=(const PackedKeyCurve&) = default;

private:
    KeyTimeStream mTimes;
    PackedValueDecoder<Layout> mValues;
};
