#pragma once

#include <cstdint>
#include <string_view>

#include <boost/intrusive/set.hpp>

#include "containers/Callbacks.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheNameIndex.h"

class HandleBase;

// Seams to the subsystems that sit above the cache, and the clock and
// memory measures (tests inject their own). A null entry means: the
// built-in default (steady clock, tracked heap, heap budget) or nothing.
struct ObjCacheMgrHooks {
    double (*mpNow)() = nullptr;               // seconds
    int64_t (*mpHeapInUse)() = nullptr;        // bytes
    int64_t mHeapBudget = 0;                   // bytes; 0: GetHeapBudget()
    int64_t (*mpVideoMemoryInUse)() = nullptr; // counts against the same budget
    void (*mpCollectGarbage)() = nullptr;      // full script collection
    void (*mpReleaseMovies)() = nullptr;       // idle movies
    void (*mpReleaseRenderTargets)(int64_t bytes) = nullptr;
    void (*mpExecuteLoadingCall)(const String& text) = nullptr;
    HandleObjectInfo* (*mpGetPreferencesRecord)() = nullptr;
    // True when written; the file written goes to `writtenPath`.
    bool (*mpSavePreferences)(String* writtenPath) = nullptr;
};

// The resource cache: lower-cased resource names to their records in 256
// buckets (by the top byte of the name's CRC-32), each an intrusive tree in
// name order. Creates records for names that handles ask for, keeps heap use
// inside the budget by unloading the least recently used objects, and runs the
// game's loading call while long loads block the frame. One object, made by
// the engine; main thread only.
class ObjCacheMgr {
public:
    using Hooks = ObjCacheMgrHooks;
    static inline Hooks sHooks;

    static constexpr int kBucketCount = 256;
    static constexpr int64_t kLowMemory = 32 * 1024 * 1024;
    static constexpr int64_t kReclaimTarget = 64 * 1024 * 1024;
    static constexpr int kMaxReclaimRounds = 30;
    static constexpr double kReclaimSpacing = 5.0;

    // The frame number and the render epoch that records are stamped with.
    static inline uint32_t mCurrentFrame = 0;
    static inline uint32_t mRenderEpoch = 1;
    // Set once the render device exists; progress is not reported before.
    static inline bool sbRenderDeviceExists = false;
    // While above 0 the frame renderer draws nothing and lowers it once a frame.
    static inline int sFrameRenderHold = 0;

    static ObjCacheMgr* spGlobalObjCache;
    static HandleObjectInfo* spNullHandleObjectInfo;

    ObjCacheMgr();
    ~ObjCacheMgr();
    ObjCacheMgr(const ObjCacheMgr&) = delete;
    ObjCacheMgr& operator=(const ObjCacheMgr&) = delete;

    // Lookup and entry.
    HandleObjectInfo* FindObject(std::string_view name) const;
    bool ExistObject(std::string_view name) const { return FindObject(name) != nullptr; }
    HandleObjectInfo* AddObject(const String& name, MetaClassDescription* type, void* object);
    template <class T>
    HandleObjectInfo* AddObject(const String& name, T* object)
    {
        return AddObject(name, GetMetaClassDescription<T>(), object);
    }
    HandleObjectInfo* InsertObject(HandleObjectInfo* record);
    HandleObjectInfo* GetOrCreateObject(const String& name, MetaClassDescription* type);
    void RenameObject(const String& oldName, const String& newName);
    HandleObjectInfo* FindObjectByPointer(const void* object) const;
    HandleObjectInfo* FirstObject();
    HandleObjectInfo* NextObject();
    void GetObjectNames(Set<String>& out, const char* pattern) const;
    int GetObjectCount() const { return mObjectCount; }

    // Unloading and flushing.
    bool IsFlushable(const HandleObjectInfo* record) const;
    bool FlushCachedObject(HandleObjectInfo* record);
    void FlushHandle(HandleBase& handle);
    void UnloadObject(HandleObjectInfo* record) { record->Unload(); }
    int UnloadAllUnloadable();
    int UnloadAllOfType(MetaClassDescription* type);
    int FlushCache();
    void ClearNonPurgeable();

    // Memory.
    bool ReclaimMemory(int64_t bytes, int heapId, MetaClassDescription* typeFilter, bool includeRecent);
    void ManageMemory();
    void Update();
    static int64_t GetHeapInUse();
    static int64_t GetHeapFree();

    // Loading call and progress.
    void SetLoadingCall(const String& text);
    const String& GetLoadingCall() const { return mLoadingCall; }
    void ResetLoadingCall();
    void ApplyPendingLoadingCall();
    void UpdateLoadProgress();
    // Measures the loading call's timings from now (a resume from suspension).
    void RestartLoadingCallTiming();
    Callbacks& GetLoadProgressCallbacks() { return mLoadProgressCallbacks; }
    // The loading call runs only while this is not 0.
    int mLoadingCallEnableCount = 1;

    static double Now();

private:
    struct NameOf {
        using type = std::string_view;
        type operator()(const HandleObjectInfo& record) const { return record.mObjectName; }
    };
    using Bucket = boost::intrusive::set<HandleObjectInfo, boost::intrusive::key_of_value<NameOf>,
                                         boost::intrusive::constant_time_size<false>>;

    // Enters a record into its bucket and the name index, or takes it out.
    bool Link(HandleObjectInfo* record);
    void Unlink(HandleObjectInfo* record);
    int UnloadAll(MetaClassDescription* type, const char* caller);
    void RunLoadingCall();
    static void UnloadUnmountedFiles(const std::set<String>& names);
    static void ReportSerializeProgress();

    Callbacks mLoadProgressCallbacks;
    int mObjectCount = 0;
    Bucket mBuckets[kBucketCount];
    ObjCacheNameIndex mNameIndex;
    int mCursorBucket = 0;
    HandleObjectInfo* mpCursor = nullptr;

    String mLoadingCall;
    String mPendingLoadingCall;
    bool mbLoadingCallPending = false;
    bool mbRunningLoadingCall = false;
    double mLoadingCallTime = 0.0;

    bool mbProgressStarted = false;
    double mLastProgressCall = 0.0;
    double mProgressTickStart = 0.0;
    uint32_t mProgressFrame = 0;
    uint32_t mProgressTicks = 0;

    int mManageMemoryDepth = 0;
    bool mbReclaimClockStarted = false;
    double mLastReclaimAttempt = 0.0;
};
