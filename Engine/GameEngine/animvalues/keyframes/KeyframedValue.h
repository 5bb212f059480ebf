#pragma once

#include <cstdint>

#include "animvalues/AnimatedValueInterface.h"
#include "animvalues/keyframes/EnumeTangentModes.h"
#include "animvalues/keyframes/KeyframeDefaultValue.h"
#include "animvalues/keyframes/KeyframedValueInterface.h"
#include "animvalues/keyframes/KeyframedValueSerializer.h"
#include "animvalues/keyframes/KeyframeSampleBase.h"
#include "animvalues/keyframes/KeyInterval.h"
#include "animvalues/sampling/KeyframeSampler.h"
#include "animvalues/sampling/KeyframeSampling.h"
#include "containers/DCArray.h"
#include "meta/ContainerDescriptions.h"
#include "meta/ContainerOperations.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaSerialize.h"

// The editable form of a key curve of value type T: its keys as sample
// records (time, tangent mode, value) in ascending time order. Animation and
// chore files store most curves this way; playback also builds curves while
// the game runs and then calls UpdateRecipTimes. Nothing here sorts or merges
// keys: whoever fills mSamples keeps them in order (equal times are allowed).
//
// T needs a KeyframeSampling<T> (sampling/KeyframeSampling.h) and a
// description visible where the curve is used.
template <class T>
class KeyframedValue : public KeyframedValueInterface, public AnimatedValueInterface<T> {
public:
    // One key. mRecipTimeToNextSample is derived from the times and never stored.
    struct Sample : KeyframeSampleBase {
        T mValue = KeyframeDefaultValue<T>::Make();

        static const char* GetMetaTypeName()
        {
            static const char* const name = MetaComposeNestedTypeName(KeyframedValue<T>::GetMetaTypeName(), "Sample");
            return name;
        }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d);
        // Field by field (the value through T's equivalence): the record's
        // padding bytes carry nothing.
        static MetaOpResult MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData);
    };

    // Without keys a curve covers this empty range (a larger start than end).
    static constexpr float kNoKeysMinTime = 1000000.0f;

    // The value range the author recorded: stored and copied, never sampled.
    T mMinVal = KeyframeDefaultValue<T>::Make();
    T mMaxVal = KeyframeDefaultValue<T>::Make();
    DCArray<Sample> mSamples;

    KeyframedValue() = default;
    // A copy has its own keys, with the source's count and capacity.
    KeyframedValue(const KeyframedValue&) = default;
    KeyframedValue& operator=(const KeyframedValue&) = default;
    ~KeyframedValue() override = default;

    // ---- animated value
    float GetMinTime() const override { return mSamples.IsEmpty() ? kNoKeysMinTime : mSamples[0].mTime; }
    float GetMaxTime() const override { return mSamples.IsEmpty() ? 0.0f : mSamples[mSamples.GetSize() - 1].mTime; }
    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<T>(); }
    // output: a ComputedValue<T>.
    void ComputeValue(void* output, float time, const float* contribution) override
    {
        KeyframeSampler::Compute<T>(*this, Keys{mSamples.begin(), mSamples.GetSize()}, output, time, contribution);
    }
    bool IsConstant() const override { return mSamples.GetSize() < 2; }
    bool IsEmpty() const override { return mSamples.IsEmpty(); }
    // values: an array of T; entries are assigned with T's copy.
    int GetKeys(float* times, int* tangentModes, void* values) override
    {
        T* typedValues = static_cast<T*>(values);
        const int count = mSamples.GetSize();
        for (int i = 0; i < count; ++i) {
            if (times)
                times[i] = mSamples[i].mTime;
            if (tangentModes)
                tangentModes[i] = mSamples[i].mTangentMode;
            if (typedValues)
                typedValues[i] = mSamples[i].mValue;
        }
        return count;
    }
    MetaClassDescription* GetMetaClassDescription() override { return ::GetMetaClassDescription<KeyframedValue<T>>(); }
    void* GetObjectAddress() override { return static_cast<KeyframedValue*>(this); }

    // ---- keyframed value interface
    Symbol GetName() override { return this->mName; }
    int GetNumSamples() override { return mSamples.GetSize(); }
    KeyframeSampleBase* GetSample(int index) override { return FindKey(index); }
    MetaClassDescription* GetSampleType() override { return ::GetMetaClassDescription<Sample>(); }
    void* GetSampleValue(int index) override
    {
        Sample* key = FindKey(index);
        return key ? &key->mValue : nullptr;
    }
    bool TestFlag(uint32_t mask) override { return (this->mFlags & mask) != 0; }
    void SetFlag(uint32_t mask) override { this->mFlags |= mask; }
    void ClearFlag(uint32_t mask) override { this->mFlags &= ~mask; }
    int GetValueKind() override { return AnimationValueInterfaceBase::GetValueKind(); }

    // The keyframed curve of this value type that `value` is part of, or null
    // when the value is of another class (compared by description).
    static KeyframedValue* FromValue(AnimationValueInterfaceBase* value)
    {
        if (!value || value->GetMetaClassDescription() != ::GetMetaClassDescription<KeyframedValue<T>>())
            return nullptr;
        return static_cast<KeyframedValue*>(static_cast<AnimatedValueInterface<T>*>(value));
    }

    // For keys set directly: derives every reciprocal interval and settles
    // the tangent modes left unknown (Knot where the key interpolates, else
    // Stepped; types that only switch step always).
    void UpdateRecipTimes()
    {
        RecomputeRecipTimes();
        using Rules = KeyframeSampling<T>;
        for (Sample& key : mSamples) {
            if (Rules::kAlwaysStepped)
                key.mTangentMode = eTangentStepped;
            else if (key.mTangentMode == eTangentUnknown)
                key.mTangentMode =
                    Rules::kUnknownStepped || !key.mbInterpolateToNextKey ? eTangentStepped : eTangentKnot;
        }
    }

    // The reciprocal intervals alone; tangent modes stay as they are.
    void RecomputeRecipTimes()
    {
        const int count = mSamples.GetSize();
        for (int i = 0; i + 1 < count; ++i)
            mSamples[i].mRecipTimeToNextSample = KeyIntervalReciprocal(mSamples[i].mTime, mSamples[i + 1].mTime);
        if (count > 0)
            mSamples[count - 1].mRecipTimeToNextSample = 1.0f;
    }

    // Serialize (20). The default writes; a read takes the direct path when
    // the stream's entry for this type matches. A read by the default leaves
    // the reciprocals unset (they are not stored), so it recomputes them.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData)
    {
        auto* stream = static_cast<MetaStream*>(pUserData);
        auto* curve = static_cast<KeyframedValue*>(pObj);
        if (!stream || !curve)
            return eMetaOp_Fail;
        MetaClassDescription* curveType = ::GetMetaClassDescription<KeyframedValue<T>>();
        if (KeyframedValueSerializer::UsesDefaultPath(*stream, curveType)) {
            const MetaOpResult result = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, stream);
            if (stream->IsReading())
                curve->RecomputeRecipTimes();
            return result;
        }
        return curve->ReadDirect(*stream, curveType);
    }

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaTemplateTypeName<T>("KeyframedValue");
        return name;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d);

private:
    // The keys as the sampling frame reads them.
    struct Keys {
        const Sample* mpKeys;
        int mCount;

        int Count() const { return mCount; }
        float Time(int i) const { return mpKeys[i].mTime; }
        float Recip(int i) const { return mpKeys[i].mRecipTimeToNextSample; }
        int Mode(int i) const { return mpKeys[i].mTangentMode; }
        const T& Value(int i) const { return mpKeys[i].mValue; }
    };

    Sample* FindKey(int index) { return index >= 0 && index < mSamples.GetSize() ? &mSamples[index] : nullptr; }

    // Field by field, as the default lays the curve out. The keys read
    // replace the curve's; stored tangent modes stay, even unknown ones.
    MetaOpResult ReadDirect(MetaStream& stream, MetaClassDescription* curveType)
    {
        using namespace KeyframedValueSerializer;
        MetaClassDescription* valueType = ::GetMetaClassDescription<T>();
        const MetaOperation valueSerialize = ValueSerialize(valueType);
        ReadBase(stream, *this);
        ReadValue(stream, &mMinVal, valueType, valueSerialize);
        ReadValue(stream, &mMaxVal, valueType, valueSerialize);

        mSamples.ClearElements();
        const int count = BeginKeys(stream, curveType, valueType);
        bool ok = count >= 0 && !stream.HasFailed();
        if (ok && count > 0 && !mSamples.SetCapacity(count))
            ok = false;
        const MetaOperation boolSerialize = ValueSerialize(::GetMetaClassDescription<bool>());
        for (int i = 0; ok && i < count; ++i) {
            Sample* key = mSamples.AddDefault();
            if (!key) {
                ok = false;
                break;
            }
            ReadKeyHead(stream, *key, boolSerialize);
            ReadValue(stream, &key->mValue, valueType, valueSerialize);
            if (stream.HasFailed()) {
                // The key that ran into the end is not kept.
                mSamples.RemoveElement(i);
                ReportShortRead(curveType, i, count);
                ok = false;
            }
        }
        RecomputeRecipTimes();
        EndKeys(stream);
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }
};

template <class T>
MetaClassDescription* KeyframedValue<T>::Sample::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaOperationDescription sEquivalence;
    static MetaMemberDescription sTime, sInterpolate, sTangentMode, sValue, sRecip;
    static MetaEnumDescription sModeNames[5];
    d->mLifecycle = &MetaLifecycle<Sample>::kTable;
    d->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, &MetaOperation_Equivalence);
    d->AddMember(&sTime, "mTime", MetaMemberOffset(&Sample::mTime), 0, &::GetMetaClassDescription<float>);
    d->AddMember(&sInterpolate, "mbInterpolateToNextKey", MetaMemberOffset(&Sample::mbInterpolateToNextKey), 0,
                 &::GetMetaClassDescription<bool>);
    MetaMemberDescription* mode = d->AddMember(&sTangentMode, "mTangentMode", MetaMemberOffset(&Sample::mTangentMode),
                                               eMetaMember_EnumValues, &::GetMetaClassDescription<int>);
    EnumeTangentModes::AddTangentModeNames(mode, sModeNames);
    d->AddMember(&sValue, "mValue", MetaMemberOffset(&Sample::mValue), 0, &::GetMetaClassDescription<T>);
    // 0x20 is kept with the member as every key description carries it.
    d->AddMember(&sRecip, "mRecipTimeToNextSample", MetaMemberOffset(&Sample::mRecipTimeToNextSample),
                 eMetaMember_NotSerialized | 0x20, &::GetMetaClassDescription<float>);
    return d;
}

template <class T>
MetaOpResult KeyframedValue<T>::Sample::MetaOperation_Equivalence(void* pObj, MetaClassDescription*,
                                                                  MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<EquivalenceRequest*>(pUserData);
    if (!request)
        return eMetaOp_Succeed;
    const auto* a = static_cast<const Sample*>(pObj);
    const auto* b = static_cast<const Sample*>(request->mpOther);
    request->mbEqual = a && b && a->mTime == b->mTime && a->mRecipTimeToNextSample == b->mRecipTimeToNextSample &&
                       a->mbInterpolateToNextKey == b->mbInterpolateToNextKey && a->mTangentMode == b->mTangentMode &&
                       ContainerSerialization::Equivalent(a->mValue, b->mValue);
    return eMetaOp_Succeed;
}

template <class T>
MetaClassDescription* KeyframedValue<T>::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize;
    static MetaMemberDescription sAnimated, sKeyframed, sMin, sMax, sSamples;
    static constexpr MetaLifecycleTable kLifecycle = {
        &MetaLifecycle<KeyframedValue>::New,       &MetaLifecycle<KeyframedValue>::Delete,
        &MetaLifecycle<KeyframedValue>::Construct, &MetaLifecycle<KeyframedValue>::CopyConstruct,
        &MetaLifecycle<KeyframedValue>::Destroy,   &KeyframedValueInterface::GetDynamicClassDescription,
    };
    const KeyframedValue probe;
    const auto* start = reinterpret_cast<const char*>(&probe);
    const auto animatedOffset = static_cast<uint32_t>(
        reinterpret_cast<const char*>(static_cast<const AnimatedValueInterface<T>*>(&probe)) - start);
    const auto keyframedOffset = static_cast<uint32_t>(
        reinterpret_cast<const char*>(static_cast<const KeyframedValueInterface*>(&probe)) - start);

    d->mLifecycle = &kLifecycle;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    // The literal "<T>", the same text for every value type, as stored layouts name it.
    d->AddMember(&sAnimated, "Baseclass_AnimatedValueInterface<T>", animatedOffset, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<AnimatedValueInterface<T>>);
    d->AddMember(&sKeyframed, "Baseclass_KeyframedValueInterface", keyframedOffset, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<KeyframedValueInterface>);
    d->AddMember(&sMin, "mMinVal", MetaMemberOffset(&KeyframedValue::mMinVal), 0, &::GetMetaClassDescription<T>);
    d->AddMember(&sMax, "mMaxVal", MetaMemberOffset(&KeyframedValue::mMaxVal), 0, &::GetMetaClassDescription<T>);
    d->AddMember(&sSamples, "mSamples", MetaMemberOffset(&KeyframedValue::mSamples), 0,
                 &::GetMetaClassDescription<DCArray<Sample>>);
    return d;
}
