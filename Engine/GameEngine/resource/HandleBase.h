#pragma once

#include <string_view>

#include "core/text/String.h"
#include "meta/MetaOperationId.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "resource/Ptr.h"

class MetaClassDescription;
class MetaStream;

// A reference to a resource by its cache record. Copies count themselves in
// the record; asking for the object stamps the record as used this frame and
// loads the object on demand. A handle never owns the object.
class HandleBase {
public:
    HandleBase() = default;
    HandleBase(HandleObjectInfo* record) { SetObjectInfo(record); }
    HandleBase(const Ptr<HandleObjectInfo>& record) { SetObjectInfo(record.get()); }
    HandleBase(const HandleBase& other) { SetObjectInfo(other.mpHandleObjectInfo); }
    ~HandleBase() { Clear(); }

    HandleBase& operator=(const HandleBase& other)
    {
        SetObjectInfo(other.mpHandleObjectInfo);
        return *this;
    }
    HandleBase& operator=(HandleObjectInfo* record)
    {
        SetObjectInfo(record);
        return *this;
    }
    HandleBase& operator=(const Ptr<HandleObjectInfo>& record)
    {
        SetObjectInfo(record.get());
        return *this;
    }

    // The new record is counted before the old one is released, so a handle
    // assigned to itself never lets the count reach 0.
    void SetObjectInfo(HandleObjectInfo* record)
    {
        if (record)
            record->ModifyHandleCount(1);
        HandleObjectInfo* old = mpHandleObjectInfo;
        mpHandleObjectInfo = record;
        if (old)
            old->ModifyHandleCount(-1);
    }
    void Clear() { SetObjectInfo(nullptr); }
    // The cache's record for the name (made with the type when absent); an
    // empty handle without a cache or a record.
    void SetObject(const String& name, MetaClassDescription* type);

    void* GetObject() const
    {
        HandleObjectInfo* record = mpHandleObjectInfo;
        if (!record)
            return nullptr;
        record->mLastUseFrame = int32_t(ObjCacheMgr::GetCurrentFrame());
        if (record->mpObject) [[likely]]
            return record->mpObject;
        return LoadObject(record);
    }
    bool HasObject() const { return GetObject() != nullptr; }
    HandleObjectInfo* GetHandleObjectInfo() const { return mpHandleObjectInfo; }
    const String& GetObjectName() const;
    MetaClassDescription* GetTypeDescription() const
    {
        return mpHandleObjectInfo ? mpHandleObjectInfo->mpObjectDescription : nullptr;
    }
    bool IsLoaded() const;
    // The cache's next purge takes the record first: no longer kept, last
    // used at frame 0.
    void MakePurgeable() const;
    bool HasLoadFailed() const
    {
        return mpHandleObjectInfo && mpHandleObjectInfo->HasFlag(HandleObjectInfo::eLoadFailed);
    }
    bool IsLoadable() const { return mpHandleObjectInfo && mpHandleObjectInfo->HasFlag(HandleObjectInfo::eLoadable); }
    bool IsNotUnloaded() const
    {
        return mpHandleObjectInfo && !mpHandleObjectInfo->HasFlag(HandleObjectInfo::eUnloaded);
    }
    bool QuickSave() { return mpHandleObjectInfo && mpHandleObjectInfo->QuickSave(); }
    bool Reload(const String& fileName) { return mpHandleObjectInfo && mpHandleObjectInfo->Reload(fileName); }
    static bool IsCachedObject(const void* object);

    // Both empty; or both loaded with the same object; or the same record.
    bool operator==(const HandleBase& other) const;
    bool operator!=(const HandleBase& other) const { return !(*this == other); }
    // By resource name, byte-wise; an empty handle has the empty name and so
    // comes first in maps and sets keyed by handles.
    bool operator<(const HandleBase& other) const { return NameView() < other.NameView(); }
    bool operator>(const HandleBase& other) const { return NameView() > other.NameView(); }
    bool operator<=(const HandleBase& other) const { return NameView() <= other.NameView(); }
    bool operator>=(const HandleBase& other) const { return NameView() >= other.NameView(); }
    bool operator<(const String& name) const { return NameView() < std::string_view(name); }
    bool operator>(const String& name) const { return NameView() > std::string_view(name); }
    bool operator<=(const String& name) const { return NameView() <= std::string_view(name); }
    bool operator>=(const String& name) const { return NameView() >= std::string_view(name); }

    // Reflection.
    static const char* GetMetaTypeName() { return "HandleBase"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ConvertFrom(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription* pClassDescription,
                                                             MetaMemberDescription* pContextDescription,
                                                             void* pUserData);
    static MetaOpResult MetaOperation_GetObjectName(void* pObj, MetaClassDescription* pClassDescription,
                                                    MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_Equivalence(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_FromString(void* pObj, MetaClassDescription* pClassDescription,
                                                 MetaMemberDescription* pContextDescription, void* pUserData);
    // userData float*: the time. 1 when the handle refers to a record whose
    // asynchronous preload at that time was accepted, else 0.
    static MetaOpResult MetaOperation_PreloadAtTime(void* pObj, MetaClassDescription* pClassDescription,
                                                    MetaMemberDescription* pContextDescription, void* pUserData);

    // The text FromString reads as "no resource".
    static constexpr std::string_view kEmptyText = " (empty)";

    HandleObjectInfo* mpHandleObjectInfo = nullptr;

protected:
    // The resource name as a meta-stream String. Writing: every named handle,
    // or (checkLoadable) only one whose record belongs to the cache. Reading: a
    // name binds the handle to the cache record made with `type`, or with the
    // type of the name's extension when `type` is null; an empty name leaves
    // the handle as it was.
    static MetaOpResult SerializeName(HandleBase* handle, MetaStream* stream, bool checkLoadable,
                                      MetaClassDescription* type);

private:
    static void* LoadObject(HandleObjectInfo* record);
    std::string_view NameView() const
    {
        return mpHandleObjectInfo ? std::string_view(mpHandleObjectInfo->mObjectName) : std::string_view();
    }
};
