/*
 * Keeps, saves and loads an optional list of resource names whose concrete type is known only
 * through its description. Three pointers move together: the object as made, the description that
 * made it, and its DCArray<String> part; either all are set or all are null. A write stores a
 * presence flag, the type's symbol and the list, and a read uses that symbol to make an object of
 * the same type before filling it and entering its names into the cache.
 */
#include "animation/chores/DependencyLoader.h"

#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "resource/ObjCacheMgr.h"

namespace {

MetaOpResult SerializeWith(void* object, MetaClassDescription* type, MetaStream* stream)
{
    return PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, stream);
}

// Each name gets its cache record now (of the type its extension selects).
void CreateHandlesForNames(const DCArray<String>& names)
{
    // Without a cache the names stay in the list and the read still succeeds.
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return;
    for (const String& name : names)
        cache->GetOrCreateObject(name, nullptr);
}

} // namespace

DCArray<String>* DependencyLoader<1>::GetOrCreateList()
{
    if (!mpList) {
        // Made through the description, so that Clear frees it the same way.
        MetaClassDescription* type = GetMetaClassDescription<DCArray<String>>();
        mpObject = type->New();
        mpObjectDescription = type;
        mpList = static_cast<DCArray<String>*>(mpObject);
        if (!mpList)
            mpObjectDescription = nullptr;
    }
    return mpList;
}

void DependencyLoader<1>::Clear()
{
    // Deletes through mpObject, not mpList: a derived list's DCArray<String> part may sit at
    // another address, and only the object's own description matches how it was made.
    if (mpObject && mpObjectDescription)
        mpObjectDescription->Delete(mpObject);
    mpObject = nullptr;
    mpObjectDescription = nullptr;
    mpList = nullptr;
}

MetaOpResult DependencyLoader<1>::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                          void* pUserData)
{
    auto* loader = static_cast<DependencyLoader<1>*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!loader || !stream)
        return eMetaOp_Fail;
    MetaClassDescription* symbolType = GetMetaClassDescription<Symbol>();

    // When writing, this is the value stored; when reading, SerializeBool replaces it with the one
    // from the stream.
    bool hasList = loader->mpList != nullptr;
    stream->SerializeBool(hasList);
    if (stream->IsWriting()) {
        if (!hasList)
            return eMetaOp_Succeed;
        Symbol type = loader->mpObjectDescription->GetTypeSymbol();
        SerializeWith(&type, symbolType, stream);
        return SerializeWith(loader->mpObject, loader->mpObjectDescription, stream) == eMetaOp_Fail ? eMetaOp_Fail
                                                                                                    : eMetaOp_Succeed;
    }

    // The old list goes before anything is checked, so a failed read never leaves stale names
    // behind.
    loader->Clear();
    if (stream->HasFailed())
        return eMetaOp_Fail;
    if (!hasList)
        return eMetaOp_Succeed;
    Symbol type;
    SerializeWith(&type, symbolType, stream);
    MetaClassDescription* listType = stream->HasFailed() ? nullptr : MetaClassDescription::FindBySymbol(type);
    MetaClassDescription* baseType = GetMetaClassDescription<DCArray<String>>();
    void* object = listType && listType->IsDerivedFrom(baseType) ? listType->New() : nullptr;
    auto* list = object ? static_cast<DCArray<String>*>(listType->CastToBaseClass(object, baseType)) : nullptr;
    if (!list) {
        // The list's bytes have no known length: nothing after them can be read.
        if (object)
            listType->Delete(object);
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    // Stored before the contents are read, so that Clear can free a partly read list if the stream
    // fails.
    loader->mpObject = object;
    loader->mpObjectDescription = listType;
    loader->mpList = list;
    const MetaOpResult result = SerializeWith(object, listType, stream);
    if (result == eMetaOp_Fail || stream->HasFailed()) {
        loader->Clear();
        return eMetaOp_Fail;
    }
    // Only a list that was read whole reaches the cache.
    CreateHandlesForNames(*list);
    return eMetaOp_Succeed;
}

MetaClassDescription* DependencyLoader<1>::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize;
    d->mFlags |= 0x100000;
    d->mLifecycle = &MetaLifecycle<DependencyLoader<1>>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    return d;
}
