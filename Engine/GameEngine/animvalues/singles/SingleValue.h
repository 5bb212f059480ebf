#pragma once

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/keyframes/KeyframeDefaultValue.h"
#include "animvalues/sampling/KeyframeSampler.h"
#include "animvalues/sampling/KeyframeSampling.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaTypeName.h"
#include "resource/Handle.h"

// How a single value's Serialize reports: the value type's own result, except
// for the types whose reads bind resources by name, which always answer 1.
template <class T>
struct SingleValueSerializeResult {
    static MetaOpResult From(MetaOpResult result) { return result; }
};

template <class R>
struct SingleValueSerializeResult<Handle<R>> {
    static MetaOpResult From(MetaOpResult) { return eMetaOp_Succeed; }
};

// An animated value that never changes: one value of type T, reported with
// the caller's contribution at every time (an additive one scaled as key
// curves scale theirs). Animation files hold them; the navigation camera and
// the path mover set theirs through SetValue. A new value holds T's animation
// default (scalars 0, the identity rotation, opaque black, the unit radius).
// T's description must be visible where an instance is used.
template <class T>
class SingleValue : public AnimationValueInterfaceBase {
public:
    using ValueType = T;

    T mValue = KeyframeDefaultValue<T>::Make();

    SingleValue() = default;
    SingleValue(const SingleValue&) = default;
    SingleValue& operator=(const SingleValue&) = default;
    ~SingleValue() override = default;

    void SetValue(const T& value) { mValue = value; }

    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<T>(); }
    // output: a ComputedValue<T>; the time plays no part.
    void ComputeValue(void* output, float, const float* contribution) override
    {
        if (auto* out = static_cast<ComputedValue<T>*>(output))
            KeyframeSampler::Output<T>(*this, *out, mValue, true, contribution);
    }
    bool IsConstant() const override { return true; }
    MetaClassDescription* GetMetaClassDescription() override { return ::GetMetaClassDescription<SingleValue<T>>(); }

    // Serialize (20): the value alone, through T's Serialize or the member-wise
    // default; the name and flags are not stored.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
    {
        auto* value = static_cast<SingleValue*>(pObj);
        if (!value || !pUserData)
            return eMetaOp_Fail;
        return SingleValueSerializeResult<T>::From(PerformMetaOperation(&value->mValue, ::GetMetaClassDescription<T>(),
                                                                        nullptr, eMetaOpSerialize,
                                                                        &::MetaOperation_Serialize, pUserData));
    }

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaTemplateTypeName<T>("SingleValue");
        return name;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaOperationDescription sSerialize;
        static MetaMemberDescription sBase;
        d->mLifecycle = &AnimatedValueLifecycle<SingleValue>::kTable;
        d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
        d->AddMember(&sBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                     &::GetMetaClassDescription<AnimationValueInterfaceBase>);
        return d;
    }
};
