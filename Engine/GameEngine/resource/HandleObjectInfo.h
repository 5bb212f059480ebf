#pragma once

#include <cstdint>
#include <string_view>

#include <boost/intrusive/set_hook.hpp>

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "core/text/String.h"
#include "meta/MetaOperationId.h"

class MetaClassDescription;

// The cache record of one resource: its name, its type, the object while it is
// loaded, and the counts and state bits that decide when the object may be
// loaded, unloaded or forgotten. Handles point at records; the cache keeps the
// named ones in its buckets. Records live in the global record list from
// creation until DeleteUnreferenced frees them. Main thread only.
class HandleObjectInfo
    : public ListNode<HandleObjectInfo, 0>,
      public boost::intrusive::set_base_hook<boost::intrusive::optimize_size<true>,
                                             boost::intrusive::link_mode<boost::intrusive::safe_link>> {
public:
    static constexpr TypePoolCounts kBlockPool = {"HandleObjectInfo", 8192, 1024};

    enum : uint32_t {
        eNoPurge = 0x1,
        eLoadable = 0x2,
        eUnloaded = 0x1000,
        eLoadFailed = 0x2000,
        eLoaded = 0x4000,
        eWasUnloaded = 0x8000,
        eLoading = 0x10000,
        eExists = 0x40000,
        eBucketMask = 0xFF000000u,
        eLoadStateMask = eUnloaded | eLoadFailed | eLoaded | eWasUnloaded | eExists,
    };

    using RecordList = LinkedList<HandleObjectInfo, 0>;

    explicit HandleObjectInfo(const String& name = String(), MetaClassDescription* type = nullptr,
                              void* object = nullptr);
    ~HandleObjectInfo() = default;
    HandleObjectInfo(const HandleObjectInfo&) = delete;
    HandleObjectInfo& operator=(const HandleObjectInfo&) = delete;

    // A record from the "HandleObjectInfo" pool, appended to the global list.
    static HandleObjectInfo* Create(const String& name, MetaClassDescription* type, void* object);

    void SetName(const String& name);
    static uint32_t GetBucketIndex(std::string_view name);
    uint32_t GetBucketIndex() const { return mFlags >> 24; }

    // Attaches an object (the previous one is not destroyed here).
    void SetObject(void* object);
    int32_t ModifyHandleCount(int32_t delta);
    int32_t ModifyLockCount(int32_t delta);
    void SetNonPurgeable(bool on) { SetFlag(eNoPurge, on); }
    void SetLoadable(bool on) { SetFlag(eLoadable, on); }
    void ResetLoadState();
    void SetMemorySizeKB(uint32_t bytes) { mMemorySizeKB = ToKB(bytes); }
    void SetVramSizeKB(uint32_t bytes) { mVramSizeKB = ToKB(bytes); }

    bool CheckExists();
    // Loads by the file name, or by the record's name when it is empty. A
    // failed load stays failed until ResetLoadState or Reload.
    bool Load(const String& fileName);
    bool Reload(const String& fileName);
    bool Unload();
    // Writes the object back to its file.
    bool QuickSave();
    bool PreloadAsync(float) { return false; }

    bool HasFlag(uint32_t flag) const { return (mFlags & flag) != 0; }
    // Eligible for unloading by memory management and flushes.
    bool IsUnloadable() const;

    // Moves the purge candidates to the head of the global list, best first.
    static int SortPurgeCandidates(MetaClassDescription* typeFilter, bool includeRecent);
    static int FlushReleased();
    static int DeleteUnreferenced();

    static RecordList& GetRecordList();

    // Stamps the record as used and drawn in the current frame, so the cache
    // keeps what the renderer draws.
    void MarkDrawnThisFrame();
    // The records whose handles fell back to the cache's own (FlushReleased
    // looks only then) and the records held by nobody (DeleteUnreferenced
    // likewise) since those last ran.
    static int GetReleasedToCacheCount() { return sReleasedToCacheCount; }
    static int GetUnreferencedCount() { return sUnreferencedCount; }
    // A record the cache did not take, held by nobody.
    static void NoteUnreferenced() { ++sUnreferencedCount; }

    static const char* GetMetaTypeName() { return "HandleObjectInfo"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mObjectName;
    void* mpObject = nullptr;
    MetaClassDescription* mpObjectDescription = nullptr;
    uint32_t mFlags = 0;
    int32_t mLastUseFrame = -1;
    uint32_t mRenderEpoch = 0;
    int32_t mHandleCount = 0;
    int32_t mLockCount = 0;
    uint16_t mMemorySizeKB = 0;
    uint16_t mVramSizeKB = 0;
    int32_t mScriptLockCount = 0;

private:
    static inline int sReleasedToCacheCount = 0;
    static inline int sUnreferencedCount = 0;

    void SetFlag(uint32_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    static uint16_t ToKB(uint32_t bytes)
    {
        const uint64_t kb = (uint64_t(bytes) + 1023) / 1024;
        return uint16_t(kb > 65535 ? 65535 : kb);
    }
    void DestroyObject();

    static MetaOpResult MetaOperation_ScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*);
    static MetaOpResult MetaOperation_ScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*);
    static MetaOpResult MetaOperation_ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*);
    static MetaOpResult MetaOperation_GetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*);
};
