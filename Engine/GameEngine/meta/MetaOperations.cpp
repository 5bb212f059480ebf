/*
 * Supplies the generic behaviour of meta operations for types that install none of their own. The
 * handlers share one signature, and the operation decides what userData points to. Equivalence,
 * GetLength and GetObjectName return eMetaOp_Fail even after writing an answer, so the answer is
 * read from userData and not from the return value. CollectTyped and ObjectState instead walk the
 * members and hand themselves to ApplyToMembers, which makes them recurse through nested types.
 */
#include "meta/MetaOperations.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "core/console/ConsoleBase.h"
#include "core/memory/Heap.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperationRequests.h"

namespace {

// Prints "Need to implement <operation> for "<type>"" the first time a type
// reaches the fallback in this run.
void ReportMissingOnce(const char* operationName, MetaClassDescription* type)
{
    static std::mutex sLock;
    // Never deleted, so no destructor at exit can take the set away from a late caller.
    static std::set<std::string>* const sReported = new std::set<std::string>;

    // The operation name is part of the key, so one type can be reported once for Comparison and
    // once more for Arithmetic. A null type gives empty quotes.
    std::string text = "Need to implement ";
    text += operationName;
    text += " for \"";
    if (type)
        text += type->GetTypeName().c_str();
    text += '"';

    {
        // Guards only the set; the lock is released before printing.
        std::lock_guard<std::mutex> guard(sLock);
        if (!sReported->insert(text).second)
            return;
    }
    ConsolePrintf(0, nullptr, "%s\n", text.c_str());
}

} // namespace

CollectTypedInfo::CollectTypedInfo(MetaClassDescription* wanted) : mWanted(wanted)
{
    mResults = static_cast<Results*>(Heap::Alloc(sizeof(Results)));
    // Heap::Alloc returns raw memory, so the zero size, zero capacity and null array come from
    // this construction. Without room mResults stays null and Add refuses every object.
    if (mResults)
        new (mResults) Results();
}

CollectTypedInfo::~CollectTypedInfo()
{
    // Frees the array of pointers and its header; the recorded objects are not owned.
    if (mResults) {
        Heap::Free(mResults->mpItems);
        Heap::Free(mResults);
    }
}

bool CollectTypedInfo::Add(void* object)
{
    if (!mResults)
        return false;
    // Full, also on the first call, where both are 0. The ninth object finds 8 of 8 used, takes
    // room for 16 and moves the 8 pointers over. The old array is released only after the new one
    // exists, so a failed allocation leaves the list intact.
    if (mResults->mSize == mResults->mCapacity) {
        const uint32_t capacity = mResults->mCapacity ? mResults->mCapacity * 2 : 8;
        auto* items = static_cast<void**>(Heap::Alloc(sizeof(void*) * capacity));
        if (!items)
            return false;
        // On the first growth mpItems is null, which memcpy must not be given even for zero bytes.
        if (mResults->mSize)
            std::memcpy(items, mResults->mpItems, sizeof(void*) * mResults->mSize);
        Heap::Free(mResults->mpItems);
        mResults->mpItems = items;
        mResults->mCapacity = capacity;
    }
    mResults->mpItems[mResults->mSize++] = object;
    return true;
}

MetaOpResult MetaOperation_NotImplemented(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_NotImplemented;
}

MetaOpResult MetaOperation_Fail(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

MetaOpResult MetaOperation_ToString(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

MetaOpResult MetaOperation_FromString(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

MetaOpResult MetaOperation_GetLength(void*, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (userData)
        *static_cast<float*>(userData) = 0.0f;
    return eMetaOp_Fail;
}

MetaOpResult MetaOperation_Equivalence(void* object, MetaClassDescription* type, MetaMemberDescription*, void* userData)
{
    auto* request = static_cast<EquivalenceRequest*>(userData);
    if (!request)
        return eMetaOp_Fail;
    // Compares raw memory, so padding counts and pointer members compare by address, not by what
    // they point to. A missing operand or type gives false.
    request->mbEqual = object && request->mpOther && type && std::memcmp(object, request->mpOther, type->mSize) == 0;
    return eMetaOp_Fail;
}

MetaOpResult MetaOperation_CollectTyped(void* object, MetaClassDescription* type, MetaMemberDescription* member,
                                        void* userData)
{
    auto* info = static_cast<CollectTypedInfo*>(userData);
    if (!info || !type)
        return eMetaOp_Fail;
    // A match ends the search here: wanted objects nested inside a recorded one are not looked
    // for.
    if (type == info->mWanted) {
        info->Add(object);
        return eMetaOp_Succeed;
    }
    if ((info->mFlags & CollectTypedInfo::eCollectDerived) && type->IsDerivedFrom(info->mWanted)) {
        // The base part may lie at another address than the whole object, so the cast pointer is
        // recorded and each item can be used as mWanted.
        info->Add(type->CastToBaseClass(object, info->mWanted));
        return eMetaOp_Succeed;
    }
    return MetaClassDescription::ApplyToMembers(object, type, member, eMetaOpCollectTyped, MetaOperation_CollectTyped,
                                                info)
               ? eMetaOp_Succeed
               : eMetaOp_Fail;
}

MetaOpResult MetaOperation_Comparison(void*, MetaClassDescription* type, MetaMemberDescription*, void*)
{
    // The request is not written, so a fresh ComparisonRequest keeps all three flags false:
    // neither equal, greater nor less.
    ReportMissingOnce("MetaOperation_Comparison", type);
    return eMetaOp_Fail;
}

MetaOpResult MetaOperation_Arithmetic(void*, MetaClassDescription* type, MetaMemberDescription*, void*)
{
    ReportMissingOnce("MetaOperation_Arithmetic", type);
    return eMetaOp_Fail;
}

MetaOpResult MetaOperation_GetObjectName(void*, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (userData)
        *static_cast<String*>(userData) = "Z6 Object";
    return eMetaOp_Fail;
}

MetaOpResult MetaOperation_ObjectState(void* object, MetaClassDescription* type, MetaMemberDescription* member,
                                       void* userData)
{
    // The recursion ends at types with an ObjectState of their own, such as the scalars, which
    // fold their bytes into the accumulator passed down here.
    return MetaClassDescription::ApplyToMembers(object, type, member, eMetaOpObjectState, MetaOperation_ObjectState,
                                                userData)
               ? eMetaOp_Succeed
               : eMetaOp_Fail;
}

MetaOpResult MetaOperation_LoadDependentResources(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_NotImplemented;
}
