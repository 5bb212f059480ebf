#pragma once

#include <string_view>

#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStream.h"
#include "meta/MetaTypeName.h"
#include "resource/Handle.h"

// A handle that also holds a lock on its record, which keeps the object
// resident: memory management and flushes never unload a locked record.
template <class T>
class HandleLock : public Handle<T> {
public:
    HandleLock() = default;
    HandleLock(HandleObjectInfo* record) { SetLocked(record); }
    HandleLock(const Handle<T>& handle) { SetLocked(handle.mpHandleObjectInfo); }
    HandleLock(const HandleLock& other) : Handle<T>() { SetLocked(other.mpHandleObjectInfo); }
    explicit HandleLock(const String& name) { SetLocked(Handle<T>(name).mpHandleObjectInfo); }
    ~HandleLock() { SetLocked(nullptr); }

    HandleLock& operator=(const HandleLock& other)
    {
        SetLocked(other.mpHandleObjectInfo);
        return *this;
    }
    HandleLock& operator=(HandleObjectInfo* record)
    {
        SetLocked(record);
        return *this;
    }

    // Unlocks the old record, refers to the new one and locks it. The same
    // record again changes nothing (no unlock/lock pair runs on the object).
    void SetLocked(HandleObjectInfo* record)
    {
        HandleObjectInfo* old = this->mpHandleObjectInfo;
        if (record == old)
            return;
        if (old)
            old->ModifyLockCount(-1);
        this->SetObjectInfo(record);
        if (record)
            record->ModifyLockCount(1);
    }
    void Clear() { SetLocked(nullptr); }

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaTemplateTypeName<T>("HandleLock");
        return name;
    }

    // The generic handle form. A read that re-points the lock moves the lock
    // with it; reading the record it already holds locks nothing twice.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData)
    {
        auto* lock = static_cast<HandleLock*>(pObj);
        auto* stream = static_cast<MetaStream*>(pUserData);
        if (stream->IsWriting())
            return HandleBase::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
        HandleBase reading(lock->mpHandleObjectInfo);
        HandleBase::MetaOperation_Serialize(&reading, pClassDescription, pContextDescription, pUserData);
        lock->SetLocked(reading.mpHandleObjectInfo);
        return eMetaOp_Succeed;
    }

    static MetaOpResult MetaOperation_ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                               void* pUserData)
    {
        *static_cast<String*>(pUserData) = static_cast<HandleLock*>(pObj)->GetObjectName();
        return eMetaOp_Succeed;
    }

    // The text names the resource; the lock ends up on that record alone.
    // " (empty)", the text an empty handle is given, empties the lock too.
    static MetaOpResult MetaOperation_FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                 void* pUserData)
    {
        const String& text = *static_cast<const String*>(pUserData);
        auto* lock = static_cast<HandleLock*>(pObj);
        if (std::string_view(text) == HandleBase::kEmptyText)
            lock->Clear();
        else
            lock->SetLocked(Handle<T>(text).mpHandleObjectInfo);
        return eMetaOp_Succeed;
    }

    // From a String (a resource name) or from a handle to T: the lock moves
    // to that record. Anything else has no conversion to a lock.
    static MetaOpResult MetaOperation_ConvertFrom(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData)
    {
        auto* lock = static_cast<HandleLock*>(pObj);
        auto* info = static_cast<ConvertFromInfo*>(pUserData);
        if (!info || !info->mpFromObjDescription || !info->mpFromObject)
            return eMetaOp_NotImplemented;
        MetaClassDescription* from = info->mpFromObjDescription;
        if (from == GetMetaClassDescription<String>()) {
            lock->SetLocked(Handle<T>(*static_cast<const String*>(info->mpFromObject)).mpHandleObjectInfo);
            return eMetaOp_Succeed;
        }
        if (from == GetMetaClassDescription<Handle<T>>() || from == GetMetaClassDescription<HandleLock>()) {
            lock->SetLocked(static_cast<const HandleBase*>(info->mpFromObject)->mpHandleObjectInfo);
            return eMetaOp_Succeed;
        }
        return eMetaOp_NotImplemented;
    }

    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaOperationDescription sOperations[6];
        d->mFlags |= eMetaClass_BuiltInValue;
        d->mLifecycle = &MetaLifecycle<HandleLock>::kTable;
        d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
        d->InstallSpecializedOperation(&sOperations[1], eMetaOpObjectState, &HandleBase::MetaOperation_ObjectState);
        d->InstallSpecializedOperation(&sOperations[2], eMetaOpToString, &MetaOperation_ToString);
        d->InstallSpecializedOperation(&sOperations[3], eMetaOpFromString, &MetaOperation_FromString);
        d->InstallSpecializedOperation(&sOperations[4], eMetaOpEquivalence, &HandleBase::MetaOperation_Equivalence);
        d->InstallSpecializedOperation(&sOperations[5], eMetaOpConvertFrom, &MetaOperation_ConvertFrom);
        return d;
    }
};
