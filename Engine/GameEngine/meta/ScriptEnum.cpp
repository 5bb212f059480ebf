/*
 * Gives script enumerations their comparison and text conversions, all working on the one string
 * that holds the current name. The operations share a generic callback signature, so what userData
 * must point to depends on the operation: a request record, an output String or a source String.
 * Each reports success even when a pointer is null.
 */
#include "meta/ScriptEnum.h"

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"

MetaOpResult ScriptEnum::MetaOperation_Equivalence(void* object, MetaClassDescription*, MetaMemberDescription*,
                                                   void* userData)
{
    auto* request = static_cast<EquivalenceRequest*>(userData);
    // A missing object or partner counts as unequal, not as a failed operation. Without a request
    // there is nowhere to put the answer.
    if (request)
        request->mbEqual = object && request->mpOther &&
                           static_cast<const ScriptEnum*>(object)->mCurValue ==
                               static_cast<const ScriptEnum*>(request->mpOther)->mCurValue;
    return eMetaOp_Succeed;
}

MetaOpResult ScriptEnum::MetaOperation_ToString(void* object, MetaClassDescription*, MetaMemberDescription*,
                                                void* userData)
{
    // A null object empties the output String, so no earlier text is left in it.
    if (userData)
        *static_cast<String*>(userData) = object ? static_cast<const ScriptEnum*>(object)->mCurValue : String();
    return eMetaOp_Succeed;
}

MetaOpResult ScriptEnum::MetaOperation_FromString(void* object, MetaClassDescription*, MetaMemberDescription*,
                                                  void* userData)
{
    // A null source resets the value to empty text.
    if (object)
        static_cast<ScriptEnum*>(object)->mCurValue = userData ? *static_cast<const String*>(userData) : String();
    return eMetaOp_Succeed;
}

void ScriptEnum::InstallOperations(MetaClassDescription* description, MetaOperationDescription* records)
{
    // Each operation takes a record of its own, so the array must hold kOperationCount entries.
    description->InstallSpecializedOperation(&records[0], eMetaOpEquivalence, MetaOperation_Equivalence);
    description->InstallSpecializedOperation(&records[1], eMetaOpToString, MetaOperation_ToString);
    description->InstallSpecializedOperation(&records[2], eMetaOpFromString, MetaOperation_FromString);
}

const MetaLifecycleTable& ScriptEnum::GetLifecycle()
{
    return MetaLifecycle<ScriptEnum>::kTable;
}

MetaClassDescription* ScriptEnum::DescribeMetaClass(MetaClassDescription* d)
{
    // The description links to these records, so they are static. There is one set of them, which
    // serves one description; other script types pass their own to InstallOperations.
    static MetaOperationDescription sOperations[kOperationCount];
    static MetaMemberDescription sCurValue;
    d->mLifecycle = &GetLifecycle();
    InstallOperations(d, sOperations);
    // The offset is 0 because mCurValue is the first field of a struct without virtual functions.
    d->AddMember(&sCurValue, "mCurValue", 0, 0, &GetMetaClassDescription<String>);
    return d;
}
