#pragma once

#include <cstdint>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"

// The empty base of every reflected enumeration wrapper: a small record that
// holds one int, `mVal`, whose description lists the named values. Its own
// description is never serialized, so a wrapper is stored as its one int.
struct EnumBase {
    static const char* GetMetaTypeName() { return "EnumBase"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    // ConvertFrom (6), one for every wrapper: an int source is copied into the
    // first member whatever its value; anything else answers 2.
    static MetaOpResult MetaOperation_ConvertFrom(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
};

// The class flags every wrapper description carries.
constexpr uint32_t kEnumWrapperClassFlags = 0x8008;

// The text operations of a wrapper, through the named values of its
// description's first member. Both leave their target alone and print one
// console line naming `messageName` when nothing matches; 1 or 0.
//   FromString (10), userData the input String: exact, case-sensitive names.
//   ToString (23), userData the output String.
MetaOpResult EnumWrapperFromString(const char* messageName, void* pObj, MetaClassDescription* pClassDescription,
                                   void* pUserData);
MetaOpResult EnumWrapperToString(const char* messageName, void* pObj, MetaClassDescription* pClassDescription,
                                 void* pUserData);

// Fills a wrapper's description: flags, lifecycle (New and Construct give 0), ConvertFrom, FromString and
// ToString (in that order), then `mVal` with the named values (each added at
// the head of the list) and the base member. W names its messages with
// `W::kEnumMessageName` and keeps its int in `mVal`; the records are W's own
// statics.
template <class W>
class EnumWrapperDescriber {
public:
    static MetaOpResult FromString(void* pObj, MetaClassDescription* d, MetaMemberDescription*, void* pUserData)
    {
        return EnumWrapperFromString(W::kEnumMessageName, pObj, d, pUserData);
    }
    static MetaOpResult ToString(void* pObj, MetaClassDescription* d, MetaMemberDescription*, void* pUserData)
    {
        return EnumWrapperToString(W::kEnumMessageName, pObj, d, pUserData);
    }

    // `names` and `values` in the order the values are added; records[i] holds
    // the i-th.
    static void Describe(MetaClassDescription* d, MetaEnumDescription* records, const char* const* names,
                         const int32_t* values, int count)
    {
        d->mFlags |= kEnumWrapperClassFlags;
        // Made through the description, a wrapper holds 0 whatever default
        // the engine's own code gives it: a value read over it starts known.
        d->mLifecycle = MetaLifecycleZeroWord::For<W>();
        d->InstallSpecializedOperation(&sOperations[0], eMetaOpConvertFrom, &EnumBase::MetaOperation_ConvertFrom);
        d->InstallSpecializedOperation(&sOperations[1], eMetaOpFromString, &FromString);
        d->InstallSpecializedOperation(&sOperations[2], eMetaOpToString, &ToString);
        MetaMemberDescription* value = d->AddMember(&sValue, "mVal", MetaMemberOffset(&W::mVal), eMetaMember_EnumValues,
                                                    &GetMetaClassDescription<int>);
        for (int i = 0; i < count; ++i)
            value->AddEnumValue(&records[i], names[i], values[i]);
        d->AddMember(&sBase, "Baseclass_EnumBase", 0, eMetaMember_BaseClass, &GetMetaClassDescription<EnumBase>);
    }

private:
    static inline MetaOperationDescription sOperations[3];
    static inline MetaMemberDescription sValue;
    static inline MetaMemberDescription sBase;
};
