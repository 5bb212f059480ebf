#include "containers/ContainerInterface.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

// Operations written once against ContainerInterface. The object address is
// the container's interface part.

namespace {

ContainerInterface* AsContainer(void* pObj)
{
    return static_cast<ContainerInterface*>(pObj);
}

// Visits every element with the walking protocol; nothing for an empty one.
template <class F>
void ForEachElement(ContainerInterface* container, F&& visit)
{
    if (container->GetNumElements() <= 0)
        return;
    void* iterator = container->CreateIterator();
    if (!iterator)
        return;
    do {
        visit(container->GetIteratorElement(iterator));
    } while (container->IteratorNext(iterator));
}

} // namespace

MetaOpResult ContainerInterface::MetaOperation_ScriptLock(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

MetaOpResult ContainerInterface::MetaOperation_ScriptUnlock(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// Element results play no part: the walk covers every element.
MetaOpResult ContainerInterface::MetaOperation_CollectTyped(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                            void* pUserData)
{
    ContainerInterface* container = AsContainer(pObj);
    ForEachElement(container, [&](void* element) {
        MetaClassDescription* type = container->GetContainerDataClassDescription();
        if (element && type)
            PerformMetaOperation(element, type, nullptr, eMetaOpCollectTyped, &::MetaOperation_CollectTyped, pUserData);
    });
    return eMetaOp_Succeed;
}

// Each element is folded through its own type's ObjectState, never by its
// leading bytes: those would hash heap addresses for elements that hold
// pointers (String), and read past elements shorter than four bytes. For
// four-byte numbers the two agree.
MetaOpResult ContainerInterface::MetaOperation_ObjectState(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                           void* pUserData)
{
    ContainerInterface* container = AsContainer(pObj);
    ForEachElement(container, [&](void* element) {
        MetaClassDescription* type = container->GetContainerDataClassDescription();
        if (element && type)
            PerformMetaOperation(element, type, nullptr, eMetaOpObjectState, &::MetaOperation_ObjectState, pUserData);
    });
    return eMetaOp_Succeed;
}

// The text adds no elements: an unkeyed container is emptied, a keyed one
// left alone.
MetaOpResult ContainerInterface::MetaOperation_FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                          void*)
{
    ContainerInterface* container = AsContainer(pObj);
    if (!container->IsKeyed())
        container->ClearElements();
    return eMetaOp_Succeed;
}

MetaOpResult ContainerInterface::MetaOperation_ToString(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// Copies the source container's entries into this one by index, converting
// keys and values through ConvertFrom where the two containers' types differ.
// The target is not emptied first. An entry whose conversion fails is left
// out rather than stored half-made.
MetaOpResult ContainerInterface::MetaOperation_ConvertFrom(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                           void* pUserData)
{
    ContainerInterface* target = AsContainer(pObj);
    auto* info = static_cast<ConvertFromInfo*>(pUserData);
    if (!info || !info->mpFromObject)
        return eMetaOp_Fail;
    auto* source = static_cast<ContainerInterface*>(const_cast<void*>(info->mpFromObject));
    MetaClassDescription* sourceValueType = source->GetContainerDataClassDescription();
    MetaClassDescription* targetValueType = target->GetContainerDataClassDescription();
    MetaClassDescription* sourceKeyType = source->GetContainerKeyClassDescription();
    MetaClassDescription* targetKeyType = target->GetContainerKeyClassDescription();

    // A temporary of `type` converted from `from`; null when that fails.
    auto convert = [](MetaClassDescription* type, const void* from, MetaClassDescription* fromType) -> void* {
        if (!type || !from)
            return nullptr;
        void* temporary = type->New();
        if (!temporary)
            return nullptr;
        ConvertFromInfo request;
        request.mpFromObject = from;
        request.mpFromObjDescription = fromType;
        if (PerformMetaOperation(temporary, type, nullptr, eMetaOpConvertFrom, nullptr, &request) != eMetaOp_Succeed) {
            type->Delete(temporary);
            return nullptr;
        }
        return temporary;
    };

    const int count = source->GetNumElements();
    for (int i = 0; i < count; ++i) {
        const void* key = source->GetKey(i);
        const void* value = source->GetElement(i);
        void* keyTemporary = nullptr;
        void* valueTemporary = nullptr;
        bool usable = true;
        if (key && sourceKeyType != targetKeyType) {
            keyTemporary = convert(targetKeyType, key, sourceKeyType);
            key = keyTemporary;
            usable = keyTemporary != nullptr;
        }
        if (usable && value && sourceValueType != targetValueType) {
            valueTemporary = convert(targetValueType, value, sourceValueType);
            value = valueTemporary;
            usable = valueTemporary != nullptr;
        }
        if (usable)
            target->InsertElement(i, key, value, targetValueType);
        if (keyTemporary)
            targetKeyType->Delete(keyTemporary);
        if (valueTemporary)
            targetValueType->Delete(valueTemporary);
    }
    return eMetaOp_Succeed;
}

void MetaClassDescriber<ContainerInterface>::Describe(MetaClassDescription* description)
{
    static MetaOperationDescription sOperations[4];
    description->mLifecycle = &MetaLifecycleAbstract<ContainerInterface>::kTable;
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpScriptLock,
                                             &ContainerInterface::MetaOperation_ScriptLock);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpScriptUnlock,
                                             &ContainerInterface::MetaOperation_ScriptUnlock);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpCollectTyped,
                                             &ContainerInterface::MetaOperation_CollectTyped);
    description->InstallSpecializedOperation(&sOperations[3], eMetaOpObjectState,
                                             &ContainerInterface::MetaOperation_ObjectState);
}

namespace ContainerDescription {

MetaOpResult ArrayFromString(void* pObj, MetaClassDescription*, MetaMemberDescription* pContextDescription,
                             void* pUserData)
{
    return ContainerInterface::MetaOperation_FromString(pObj, GetMetaClassDescription<ContainerInterface>(),
                                                        pContextDescription, pUserData);
}

MetaOpResult ArrayToString(void* pObj, MetaClassDescription*, MetaMemberDescription* pContextDescription,
                           void* pUserData)
{
    return ContainerInterface::MetaOperation_ToString(pObj, GetMetaClassDescription<ContainerInterface>(),
                                                      pContextDescription, pUserData);
}

} // namespace ContainerDescription
