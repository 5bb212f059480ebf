#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include <boost/intrusive/set.hpp>

#include "containers/Callbacks.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheNameIndex.h"

class HandleBase;

// The resource cache: lower-cased resource names to their records in 256
// buckets (by the top byte of the name's CRC-32), each an intrusive tree in
// name order. Creates records for names that handles ask for, keeps heap use
// inside the budget by unloading the least recently used objects, and runs the
// game's loading call while long loads block the frame. One object, made by
// the engine; main thread only. Time is the engine's ClockSources, memory the
// HeapMeasure plus the render device's video memory; the script runtime, the
// movies and the render targets are reached through their seams.
class ObjCacheMgr {
public:
    static constexpr int kBucketCount = 256;
    static constexpr int64_t kLowMemory = 32 * 1024 * 1024;
    static constexpr int64_t kReclaimTarget = 64 * 1024 * 1024;
    static constexpr int kMaxReclaimRounds = 30;
    static constexpr double kReclaimSpacing = 5.0;

    // The frame number and the render epoch that records are stamped with.
    static uint32_t GetCurrentFrame() { return mCurrentFrame; }
    static uint32_t GetRenderEpoch() { return mRenderEpoch; }
    // The engine's frame step; tests may start the count where they need it.
    static void AdvanceFrame() { ++mCurrentFrame; }
    static void SetCurrentFrame(uint32_t frame) { mCurrentFrame = frame; }
    // A new epoch: every object drawn so far may be unloaded again (a
    // present, a scene switch).
    static void AdvanceRenderEpoch() { ++mRenderEpoch; }

    // The frame renderer's hold: while above 0 it draws nothing and consumes
    // one each frame. Holding keeps the larger of the hold and `frames`.
    static void HoldFrameRender(int frames) { sFrameRenderHold = std::max(sFrameRenderHold, frames); }
    // True (and one frame less) while held.
    static bool ConsumeFrameRenderHold();
    static void ClearFrameRenderHold() { sFrameRenderHold = 0; }
    static int GetFrameRenderHold() { return sFrameRenderHold; }

    // The engine's cache (the last one made, until it goes); null while none.
    static ObjCacheMgr* GetGlobal() { return spGlobalObjCache; }
    // The record every empty handle shares, kept while the cache lives.
    static HandleObjectInfo* GetNullHandleObjectInfo() { return spNullHandleObjectInfo; }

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
    // Room for `bytes` about to be taken by an object being loaded: when heap
    // use would go past the budget, the least recently used objects that may
    // go (nothing used in this frame or the last) are unloaded first, with
    // some room to spare. False when the object still does not fit; the
    // caller refuses it. A reclaim that falls short is not tried again in the
    // same frame.
    bool MakeRoom(int64_t bytes);
    void ManageMemory();
    void Update();
    static int64_t GetHeapInUse();
    static int64_t GetHeapFree();
    // Unloads what the cache holds of files leaving with an unmounted
    // directory (lower-cased names); nothing without a cache.
    static void UnloadUnmountedFiles(const std::set<String>& names);

    // Loading call and progress.
    void SetLoadingCall(const String& text);
    const String& GetLoadingCall() const { return mLoadingCall; }
    void ResetLoadingCall();
    void ApplyPendingLoadingCall();
    void UpdateLoadProgress();
    // Measures the loading call's timings from now (a resume from suspension).
    void RestartLoadingCallTiming();
    // The loading display's step while a stream reads; nothing without a cache.
    static void ReportSerializeProgress();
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

    static ObjCacheMgr* spGlobalObjCache;
    static HandleObjectInfo* spNullHandleObjectInfo;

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
    int64_t mRoomShortFrame = -1;
    bool mbReclaimClockStarted = false;
    double mLastReclaimAttempt = 0.0;

    static inline uint32_t mCurrentFrame = 0;
    static inline uint32_t mRenderEpoch = 1;
    static inline int sFrameRenderHold = 0;
};
