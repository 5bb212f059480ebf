/*
 * Gives a handle its behaviour as a reference to a shared cache record, which carries the
 * resource's name, flags and, once loaded, its object. Names become records through the global
 * object cache, and the handle then stores only the record pointer. The reflection operations work
 * on that record: most read its name, others load or preload the resource. A handle without a
 * record is a normal state, and most methods answer it with an empty or unchanged result.
 */
#include "resource/HandleBase.h"

#include "core/checksum/CRC32.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStream.h"

namespace {

// GetObjectName returns a reference, so the empty name for a handle without a record must outlive
// the call.
const String kNoName;

// Gives null when there is no global cache, and the callers here pass that null on to the handle.
// `type` may be null when the caller knows only the name.
HandleObjectInfo* CacheRecord(const String& name, MetaClassDescription* type)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    return cache ? cache->GetOrCreateObject(name, type) : nullptr;
}

} // namespace

void HandleBase::SetObject(const String& name, MetaClassDescription* type)
{
    SetObjectInfo(CacheRecord(name, type));
}

// `record` must not be null. A record without a name has nothing to load from and gives null.
// Load's own result is not looked at: the answer is whatever object the record holds afterwards,
// which can be null.
void* HandleBase::LoadObject(HandleObjectInfo* record)
{
    if (record->mObjectName.empty())
        return nullptr;
    if (record->HasFlag(HandleObjectInfo::eUnloaded | HandleObjectInfo::eWasUnloaded))
        record->Load(String());
    return record->mpObject;
}

const String& HandleBase::GetObjectName() const
{
    return mpHandleObjectInfo ? mpHandleObjectInfo->mObjectName : kNoName;
}

// Const for the handle, yet it changes the shared record, so every handle to the same resource is
// affected. A last use frame of 0 makes the record look long unused.
void HandleBase::MakePurgeable() const
{
    if (mpHandleObjectInfo) {
        mpHandleObjectInfo->SetNonPurgeable(false);
        mpHandleObjectInfo->mLastUseFrame = 0;
    }
}

// A failed load outweighs the other flags. A record that is not loadable has nothing to wait for
// and counts as loaded; a loadable one needs its loaded flag.
bool HandleBase::IsLoaded() const
{
    const HandleObjectInfo* record = mpHandleObjectInfo;
    if (!record || record->HasFlag(HandleObjectInfo::eLoadFailed))
        return false;
    return !record->HasFlag(HandleObjectInfo::eLoadable) || record->HasFlag(HandleObjectInfo::eLoaded);
}

bool HandleBase::IsCachedObject(const void* object)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return false;
    HandleObjectInfo* record = cache->FindObjectByPointer(object);
    // The cache's shared null record also stands for "not found", so both it and a null pointer
    // are ruled out.
    return record && record != ObjCacheMgr::GetNullHandleObjectInfo();
}

// Two records that hold the same object are equal even though the records differ. While either has
// no object, only the same record is equal, so the result for two records can change once both are
// loaded. A handle without a record equals only another without one.
bool HandleBase::operator==(const HandleBase& other) const
{
    const HandleObjectInfo* a = mpHandleObjectInfo;
    const HandleObjectInfo* b = other.mpHandleObjectInfo;
    if (!a || !b)
        return a == b;
    if (a->mpObject && b->mpObject)
        return a->mpObject == b->mpObject;
    return a == b;
}

// ---- reflection -----------------------------------------------------------------

MetaOpResult HandleBase::SerializeName(HandleBase* handle, MetaStream* stream, bool checkLoadable,
                                       MetaClassDescription* type)
{
    const HandleObjectInfo* record = handle->mpHandleObjectInfo;
    String name;
    if (stream->IsWriting()) {
        // With checkLoadable set, a record that is not loadable is written as an empty name. A
        // string is written in every case, which keeps the reader in step with the stream.
        if (record && (!checkLoadable || record->HasFlag(HandleObjectInfo::eLoadable)))
            name = record->mObjectName;
        stream->SerializeString(name);
        return eMetaOp_Succeed;
    }
    stream->SerializeString(name);
    // An empty name or a failed read leaves the handle with the record it had; it is not cleared.
    if (name.empty() || stream->HasFailed())
        return eMetaOp_Succeed;
    // A caller without a type has it found from the name's extension. Handle<T> passes its own
    // type and skips this.
    if (!type)
        type = MetaClassDescription::FindByExtension(name.Extension().c_str());
    handle->SetObjectInfo(CacheRecord(name, type));
    return eMetaOp_Succeed;
}

MetaOpResult HandleBase::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                 void* pUserData)
{
    // A plain handle knows no resource type, so it passes null, and it writes only the names of
    // loadable records.
    return SerializeName(static_cast<HandleBase*>(pObj), static_cast<MetaStream*>(pUserData), true, nullptr);
}

MetaOpResult HandleBase::MetaOperation_ConvertFrom(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
{
    auto* info = static_cast<ConvertFromInfo*>(pUserData);
    if (info && info->mpFromObjDescription && (info->mpFromObjDescription->mFlags & eMetaClass_Handle)) {
        // The record itself is shared, so the type it was bound to stays. Handle<T> converts
        // through the name instead, to bind to T.
        static_cast<HandleBase*>(pObj)->SetObjectInfo(
            static_cast<const HandleBase*>(info->mpFromObject)->mpHandleObjectInfo);
        return eMetaOp_Succeed;
    }
    // No conversion of its own from anything else.
    return eMetaOp_NotImplemented;
}

MetaOpResult HandleBase::MetaOperation_ObjectState(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
{
    const HandleObjectInfo* record = static_cast<HandleBase*>(pObj)->mpHandleObjectInfo;
    auto* state = static_cast<ObjectStateAccumulator*>(pUserData);
    // Only the name enters the running checksum, not the resource's content or load state. Without
    // a record the checksum is unchanged.
    if (record && state)
        state->mCrc = CRC32(state->mCrc, record->mObjectName.data(), record->mObjectName.size());
    return eMetaOp_Succeed;
}

MetaOpResult HandleBase::MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                              void* pUserData)
{
    HandleObjectInfo* record = static_cast<HandleBase*>(pObj)->mpHandleObjectInfo;
    if (!record || !record->Load(String()))
        return eMetaOp_Fail;
    // The lock count is raised while the object's dependents load and lowered again below. There
    // is no return between the two, and one added there would leave the count raised.
    record->ModifyLockCount(1);
    void* object = static_cast<HandleBase*>(pObj)->GetObject();
    MetaOpResult result = eMetaOp_Fail;
    if (object && record->mpObjectDescription)
        result = PerformMetaOperation(object, record->mpObjectDescription, nullptr, eMetaOpLoadDependentResources,
                                      &::MetaOperation_LoadDependentResources, pUserData);
    record->ModifyLockCount(-1);
    // Any result but a failure counts as success. The failure preset above stands when there is no
    // object or no description to ask.
    return result != eMetaOp_Fail ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaOpResult HandleBase::MetaOperation_GetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                     void* pUserData)
{
    const HandleObjectInfo* record = static_cast<HandleBase*>(pObj)->mpHandleObjectInfo;
    // Without a record the caller's string keeps its value although the operation succeeds.
    if (record)
        *static_cast<String*>(pUserData) = record->mObjectName;
    return eMetaOp_Succeed;
}

MetaOpResult HandleBase::MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
{
    auto* request = static_cast<EquivalenceRequest*>(pUserData);
    request->mbEqual = *static_cast<const HandleBase*>(pObj) == *static_cast<const HandleBase*>(request->mpOther);
    return eMetaOp_Succeed;
}

MetaOpResult HandleBase::MetaOperation_FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData)
{
    auto* handle = static_cast<HandleBase*>(pObj);
    const String& text = *static_cast<const String*>(pUserData);
    // The text kEmptyText clears the handle. Any other text is taken as a resource name and looked
    // up with a null type; unlike SerializeName, no type is sought from the extension here.
    if (std::string_view(text) == kEmptyText)
        handle->Clear();
    else
        handle->SetObjectInfo(CacheRecord(text, nullptr));
    return eMetaOp_Succeed;
}

MetaOpResult HandleBase::MetaOperation_PreloadAtTime(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                     void* pUserData)
{
    HandleObjectInfo* record = static_cast<HandleBase*>(pObj)->mpHandleObjectInfo;
    // A missing time means 0. The operation fails without a record or when PreloadAsync returns
    // false.
    const float time = pUserData ? *static_cast<const float*>(pUserData) : 0.0f;
    return record && record->PreloadAsync(time) ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* HandleBase::DescribeMetaClass(MetaClassDescription* d)
{
    // Static so that the addresses given to the description stay valid. The array has exactly one
    // slot per operation installed below.
    static MetaOperationDescription sOperations[8];
    d->mLifecycle = &MetaLifecycle<HandleBase>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpConvertFrom, &MetaOperation_ConvertFrom);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpObjectState, &MetaOperation_ObjectState);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpLoadDependentResources,
                                   &MetaOperation_LoadDependentResources);
    d->InstallSpecializedOperation(&sOperations[4], eMetaOpGetObjectName, &MetaOperation_GetObjectName);
    d->InstallSpecializedOperation(&sOperations[5], eMetaOpEquivalence, &MetaOperation_Equivalence);
    d->InstallSpecializedOperation(&sOperations[6], eMetaOpFromString, &MetaOperation_FromString);
    d->InstallSpecializedOperation(&sOperations[7], eMetaOpPreloadAtTime, &MetaOperation_PreloadAtTime);
    return d;
}
