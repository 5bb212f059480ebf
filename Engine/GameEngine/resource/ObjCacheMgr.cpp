/*
 * Maps lower-cased names to shared records and decides when their objects leave memory. A record
 * enters through InsertObject, which links it into a bucket and the name index and takes one
 * handle count for the cache; the flushing code relies on this, since a count of 1 means that
 * nobody else holds the record. Flushing only unlinks and releases, and
 * HandleObjectInfo::DeleteUnreferenced frees the record later. Memory control runs from Update and
 * MakeRoom into ReclaimMemory, while long work calls UpdateLoadProgress so that the loading call
 * can run in between.
 */
#include "resource/ObjCacheMgr.h"

#include <algorithm>
#include <cstring>

#include "core/checksum/CRC32.h"
#include "core/console/ConsoleBase.h"
#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "core/memory/HeapMeasure.h"
#include "core/memory/TempHeap.h"
#include "core/text/AsciiCase.h"
#include "core/time/ClockSources.h"
#include "filesys/FileSys_Directory.h"
#include "meta/MetaSerialize.h"
#include "resource/HandleBase.h"
#include "resource/ResourceName.h"
#include "resource/seams/MovieSeam.h"
#include "resource/seams/ResourceRenderSeam.h"
#include "resource/seams/ScriptRuntimeSeam.h"

ObjCacheMgr* ObjCacheMgr::spGlobalObjCache = nullptr;
HandleObjectInfo* ObjCacheMgr::spNullHandleObjectInfo = nullptr;

namespace {

using RecordList = HandleObjectInfo::RecordList;

// The lower-cased name, kept on the stack for ordinary lengths.
class LoweredName {
public:
    explicit LoweredName(std::string_view name)
    {
        // Up to 256 bytes fit the stack buffer; a 257-byte name resizes mLong first and then
        // writes into its storage. The view points into this object, so it must not outlive it.
        char* out = name.size() <= sizeof(mBuffer) ? mBuffer : (mLong.resize(name.size()), mLong.data());
        for (size_t i = 0; i < name.size(); ++i)
            out[i] = LowerAscii(name[i]);
        mView = std::string_view(out, name.size());
    }
    std::string_view View() const { return mView; }
    String ToString() const { return String(mView.data(), mView.size()); }

private:
    char mBuffer[256];
    String mLong;
    std::string_view mView;
};

} // namespace

bool ObjCacheMgr::ConsumeFrameRenderHold()
{
    // A hold of 4 gives true on four calls and then false.
    if (sFrameRenderHold <= 0)
        return false;
    --sFrameRenderHold;
    return true;
}

double ObjCacheMgr::Now()
{
    return ClockSources::Get().ReadSeconds();
}

int64_t ObjCacheMgr::GetHeapInUse()
{
    // Heap and video memory are added together because both count against the one budget.
    return HeapMeasure::Get().GetAllocatedBytes() + ResourceRenderSeam::Get().GetVideoMemoryInUse();
}

int64_t ObjCacheMgr::GetHeapFree()
{
    // Negative once use has passed the budget.
    return HeapMeasure::Get().GetBudget() - GetHeapInUse();
}

ObjCacheMgr::ObjCacheMgr()
{
    spGlobalObjCache = this;
    // The null record is not linked into a bucket, so no name lookup finds it. Its own handle
    // count and eNoPurge keep it while no handle uses it; the destructor takes both back.
    spNullHandleObjectInfo = HandleObjectInfo::Create(String(), nullptr, nullptr);
    if (spNullHandleObjectInfo) {
        spNullHandleObjectInfo->mFlags |= HandleObjectInfo::eNoPurge | HandleObjectInfo::eLoadFailed;
        spNullHandleObjectInfo->ModifyHandleCount(1);
    }
}

ObjCacheMgr::~ObjCacheMgr()
{
    // IsFlushable refuses a loaded record stamped with the current epoch, so a new epoch releases
    // what was drawn last.
    ++mRenderEpoch;
    if (spNullHandleObjectInfo) {
        spNullHandleObjectInfo->SetNonPurgeable(false);
        spNullHandleObjectInfo->ModifyHandleCount(-1);
        spNullHandleObjectInfo = nullptr;
    }
    RecordList& records = HandleObjectInfo::GetRecordList();
    // Drops the failed records that are not marked eNoPurge. The loop after it clears that mark on
    // the cached records, so it no longer holds back the FlushCache that follows.
    for (HandleObjectInfo* record = records.GetHead(); record;) {
        HandleObjectInfo* next = RecordList::Next(record);
        if (record->HasFlag(HandleObjectInfo::eLoadable) && !record->HasFlag(HandleObjectInfo::eNoPurge) &&
            record->HasFlag(HandleObjectInfo::eLoadFailed))
            FlushCachedObject(record);
        record = next;
    }
    ++mRenderEpoch;
    for (HandleObjectInfo* record = records.GetHead(); record; record = RecordList::Next(record))
        if (record->HasFlag(HandleObjectInfo::eLoadable))
            record->SetNonPurgeable(false);
    FlushCache();
    // Records that handles still hold stay valid (their blocks are not
    // returned); they only leave the list.
    while (HandleObjectInfo* record = records.GetHead()) {
        records.Remove(record);
        // Records that Link refused, or that were flushed earlier, are in the list but in no
        // bucket, and the cache has no reference to give back for them.
        if (record->is_linked()) {
            Unlink(record);
            record->SetLoadable(false);
            record->mHandleCount -= 1; // the bucket's reference goes with the bucket
        }
    }
    // A cache made later may have taken the global pointer, which then must stay.
    if (spGlobalObjCache == this)
        spGlobalObjCache = nullptr;
    for (Bucket& bucket : mBuckets)
        bucket.clear();
    mNameIndex.Clear();
    mLoadProgressCallbacks.Clear();
}

// ---- lookup and entry ---------------------------------------------------------

HandleObjectInfo* ObjCacheMgr::FindObject(std::string_view name) const
{
    return mNameIndex.Find(CRC32Lowered(0, name.data(), name.size()), name);
}

bool ObjCacheMgr::Link(HandleObjectInfo* record)
{
    // The stored name is hashed as it stands, so it must already be lower-cased to agree with
    // FindObject, which lowers while hashing. The index entry is made first, so a refusal leaves
    // the buckets untouched. A CRC of 0xA1B2C3D4 goes to bucket 0xA1, which is 161.
    const std::string_view name = record->mObjectName;
    const uint32_t crc = CRC32(0, name.data(), name.size());
    if (mNameIndex.Find(crc, name) || !mNameIndex.Insert(crc, record))
        return false;
    mBuckets[crc >> 24].insert(*record);
    return true;
}

void ObjCacheMgr::Unlink(HandleObjectInfo* record)
{
    // Needs the name the record was linked under: the index is searched by its CRC, and the bucket
    // number comes from the record's flags.
    const std::string_view name = record->mObjectName;
    mNameIndex.Erase(CRC32(0, name.data(), name.size()), record);
    Bucket& bucket = mBuckets[record->GetBucketIndex()];
    bucket.erase(bucket.iterator_to(*record));
    // A walk standing on this record ends here, since NextObject returns null without a cursor.
    if (mpCursor == record)
        mpCursor = nullptr;
}

HandleObjectInfo* ObjCacheMgr::AddObject(const String& name, MetaClassDescription* type, void* object)
{
    return InsertObject(HandleObjectInfo::Create(LoweredName(name).ToString(), type, object));
}

HandleObjectInfo* ObjCacheMgr::InsertObject(HandleObjectInfo* record)
{
    // Callers must go on with the returned record: for a name already taken it is the cached one,
    // not the one passed in.
    if (!record)
        return nullptr;
    // A name already cached keeps its record; the newcomer is not entered
    // and, held by nobody, goes with the next clean-up pass.
    if (!Link(record)) {
        if (record->mHandleCount == 0)
            HandleObjectInfo::NoteUnreferenced();
        return FindObject(record->mObjectName);
    }
    record->mFlags |= HandleObjectInfo::eLoadable;
    if (record->mpObject) {
        record->mFlags |= HandleObjectInfo::eLoaded;
        // The object is told which record it belongs to, if its type handles that operation.
        if (record->mpObjectDescription)
            PerformMetaOperation(record->mpObject, record->mpObjectDescription, nullptr, eMetaOpSetHandleObjectInfo,
                                 &MetaOperation_NotImplemented, record);
    } else {
        record->mFlags |= HandleObjectInfo::eUnloaded;
    }
    // The bucket's own reference. It is given back when the record is flushed, when a rename
    // fails, or when the cache is destroyed.
    record->ModifyHandleCount(1);
    ++mObjectCount;
    return record;
}

HandleObjectInfo* ObjCacheMgr::GetOrCreateObject(const String& name, MetaClassDescription* type)
{
    if (name.empty())
        return nullptr;
    // A null type accepts whatever is cached under the name; a different type gets null instead of
    // a record of the wrong kind.
    if (HandleObjectInfo* record = FindObject(name))
        return (type && type != record->mpObjectDescription) ? nullptr : record;
    // Names the engine entered itself were found above; a new record is made
    // only for a plain file name, since its load opens that name.
    if (!IsResourceName(name)) {
        ConsolePrintf(0, "Cache", "%s: \"%s\" is not a resource name.\n", "ObjCacheMgr::GetOrCreateObject",
                      PrintableResourceName(name).c_str());
        return nullptr;
    }
    // Without a type the file extension decides, and an unknown extension creates no record.
    if (!type) {
        type = MetaClassDescription::FindByExtension(name.Extension().c_str());
        if (!type)
            return nullptr;
    }
    return AddObject(name, type, nullptr);
}

void ObjCacheMgr::RenameObject(const String& oldName, const String& newName)
{
    HandleObjectInfo* record = FindObject(oldName);
    if (!record)
        return;
    // Unlinking has to come before the name change, because the tree order and the index key both
    // derive from the name. The bucket's reference is carried over, so a successful rename leaves
    // the handle count and mObjectCount alone.
    Unlink(record);
    record->SetLoadable(false);
    record->SetName(LoweredName(newName).ToString());
    record->SetLoadable(true);
    if (!Link(record)) {
        // The new name is taken: the record stays out of the buckets, as a
        // flushed record does.
        record->SetLoadable(false);
        --mObjectCount;
        record->ModifyHandleCount(-1);
    }
}

HandleObjectInfo* ObjCacheMgr::FindObjectByPointer(const void* object) const
{
    // Walks the buckets record by record, so the cost grows with the cache. A null pointer matches
    // the first record without an object.
    for (const Bucket& bucket : mBuckets)
        for (const HandleObjectInfo& record : bucket)
            if (record.mpObject == object)
                return const_cast<HandleObjectInfo*>(&record);
    return nullptr;
}

HandleObjectInfo* ObjCacheMgr::FirstObject()
{
    // The walk's place is kept in mCursorBucket and mpCursor, so one walk can run at a time and
    // another FirstObject call restarts it.
    for (mCursorBucket = 0; mCursorBucket < kBucketCount; ++mCursorBucket) {
        Bucket& bucket = mBuckets[mCursorBucket];
        if (!bucket.empty() && !bucket.begin()->HasFlag(HandleObjectInfo::eLoadFailed)) {
            mpCursor = &*bucket.begin();
            return mpCursor;
        }
    }
    mpCursor = nullptr;
    return nullptr;
}

HandleObjectInfo* ObjCacheMgr::NextObject()
{
    if (!mpCursor)
        return nullptr;
    Bucket& current = mBuckets[mCursorBucket];
    auto it = current.iterator_to(*mpCursor);
    // Records come in name order within a bucket, then from the next bucket that is not empty; the
    // overall order is therefore not alphabetical.
    if (++it != current.end()) {
        mpCursor = &*it;
        return mpCursor;
    }
    while (++mCursorBucket < kBucketCount) {
        if (!mBuckets[mCursorBucket].empty()) {
            mpCursor = &*mBuckets[mCursorBucket].begin();
            return mpCursor;
        }
    }
    mpCursor = nullptr;
    return nullptr;
}

void ObjCacheMgr::GetObjectNames(Set<String>& out, const char* pattern) const
{
    // Names are added to what the set already holds. A null pattern takes them without matching.
    const String wildcard = pattern ? String(pattern) : String();
    for (const Bucket& bucket : mBuckets)
        for (const HandleObjectInfo& record : bucket)
            if (!pattern || wildcard.MatchesWildcard(std::string_view(record.mObjectName)))
                out.insert(record.mObjectName);
}

// ---- unloading and flushing ---------------------------------------------------

bool ObjCacheMgr::IsFlushable(const HandleObjectInfo* record) const
{
    // A count of 1 is the bucket's own reference, so no handle loses its record. Without an object
    // that is enough; with one, the record must also be unlocked, not loading, not marked eNoPurge
    // and not drawn in the current epoch.
    if (!record->HasFlag(HandleObjectInfo::eLoadable) || record->mHandleCount != 1)
        return false;
    return !record->mpObject || (!record->HasFlag(HandleObjectInfo::eNoPurge | HandleObjectInfo::eLoading) &&
                                 record->mLockCount <= 0 && record->mRenderEpoch != mRenderEpoch);
}

bool ObjCacheMgr::FlushCachedObject(HandleObjectInfo* record)
{
    ConsolePrintf(2, nullptr, "%s: Flushing \"%s\"\n", "ObjCacheMgr::FlushCachedObject", record->mObjectName.c_str());
    // Unload is skipped for failed records and for cached ones without a loaded object. A record
    // lacking eLoadable does not count as notLoaded, so it is unloaded unless it failed.
    const bool failed = record->HasFlag(HandleObjectInfo::eLoadFailed);
    const bool notLoaded = record->HasFlag(HandleObjectInfo::eLoadable) && !record->HasFlag(HandleObjectInfo::eLoaded);
    if (!failed && !notLoaded)
        record->Unload();
    record->SetLoadable(false);
    // A second flush of the same record finds it unlinked, so the bucket's reference is given back
    // just once.
    if (record->is_linked()) {
        Unlink(record);
        --mObjectCount;
        record->ModifyHandleCount(-1);
    }
    return true;
}

void ObjCacheMgr::FlushHandle(HandleBase& handle)
{
    // The record is read first, because Clear may detach the handle from it.
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    handle.Clear();
    if (record)
        FlushCachedObject(record);
}

int ObjCacheMgr::UnloadAll(MetaClassDescription* type, const char* caller)
{
    int count = 0;
    RecordList& records = HandleObjectInfo::GetRecordList();
    for (HandleObjectInfo* record = records.GetHead(); record;) {
        HandleObjectInfo* next = RecordList::Next(record);
        if (record->IsUnloadable() && (!type || record->mpObjectDescription == type)) {
            ++count;
            // When only the cache holds the record, it leaves the cache with its object. With a
            // count of 2 or more just the object goes, and the record stays for its handles.
            if (record->mHandleCount == 1)
                FlushCachedObject(record);
            else
                record->Unload();
        }
        record = next;
    }
    ConsolePrintf(2, nullptr, "%s : Unloaded %d objects\n", caller, count);
    return count;
}

int ObjCacheMgr::UnloadAllUnloadable()
{
    return UnloadAll(nullptr, "ObjCacheMgr::UnloadAllUnloadable");
}

int ObjCacheMgr::UnloadAllOfType(MetaClassDescription* type)
{
    return UnloadAll(type, "ObjCacheMgr::UnloadAllOfType");
}

int ObjCacheMgr::FlushCache()
{
    // One pass can make further records eligible, for instance when an unloaded object held
    // handles to others, so passes repeat until one counts nothing.
    while (UnloadAllUnloadable() != 0) {
    }
    RecordList& records = HandleObjectInfo::GetRecordList();
    for (HandleObjectInfo* record = records.GetHead(); record;) {
        HandleObjectInfo* next = RecordList::Next(record);
        // The passes above deal with loaded objects; this walk looks for failed or unloaded
        // records that only the cache still holds.
        const bool idle = record->HasFlag(HandleObjectInfo::eLoadFailed) || !record->HasFlag(HandleObjectInfo::eLoaded);
        if (record->HasFlag(HandleObjectInfo::eLoadable) && !record->HasFlag(HandleObjectInfo::eNoPurge) && idle &&
            record->mHandleCount == 1) {
            const uint32_t ticks = mProgressTicks;
            UpdateLoadProgress();
            if (IsFlushable(record))
                FlushCachedObject(record);
            // Outside code that ran during a progress tick may have changed
            // the list; otherwise the walk goes on (starting over after every
            // flush would make a large cache's flush quadratic).
            if (mProgressTicks != ticks)
                next = records.GetHead();
        }
        record = next;
    }
    // Records let go by FlushReleased may then be freed by DeleteUnreferenced, hence the order.
    // The result is the FlushReleased count alone, without the records dropped above.
    const int flushed = HandleObjectInfo::FlushReleased();
    HandleObjectInfo::DeleteUnreferenced();
    return flushed;
}

void ObjCacheMgr::ClearNonPurgeable()
{
    // The new epoch also lifts the protection of objects drawn recently.
    ++mRenderEpoch;
    for (HandleObjectInfo* record = HandleObjectInfo::GetRecordList().GetHead(); record;
         record = RecordList::Next(record))
        if (record->HasFlag(HandleObjectInfo::eLoadable) && record->HasFlag(HandleObjectInfo::eNoPurge))
            record->SetNonPurgeable(false);
}

void ObjCacheMgr::UnloadUnmountedFiles(const std::set<String>& names)
{
    ObjCacheMgr* cache = spGlobalObjCache;
    if (!cache)
        return;
    for (const String& name : names) {
        HandleObjectInfo* record = cache->FindObject(name);
        // Only the object is unloaded; the record keeps its place in the cache.
        if (record && record->HasFlag(HandleObjectInfo::eLoaded) && !record->HasFlag(HandleObjectInfo::eLoadFailed) &&
            record->IsUnloadable())
            cache->UnloadObject(record);
    }
}

// ---- memory -------------------------------------------------------------------

bool ObjCacheMgr::ReclaimMemory(int64_t bytes, int heapId, MetaClassDescription* typeFilter, bool includeRecent)
{
    // These releases come before the first measurement, so the target and the logged figure cover
    // only what unloading objects brings.
    MovieSeam::Get().Release();
    BlockPool::TrimAll();
    ResourceRenderSeam::Get().RenderTargetPoolReleaseUnused(bytes);

    const int64_t before = GetHeapInUse();
    // Clamped at zero: with 900 MB in use and 64 MB asked for, the target is 836 MB, and asking
    // for 1000 MB makes it 0.
    const int64_t target = before - std::min(before, bytes);
    const int candidates = HandleObjectInfo::SortPurgeCandidates(typeFilter, includeRecent);
    HandleObjectInfo* record = HandleObjectInfo::GetRecordList().GetHead();
    // The candidates stand at the head of the list, best first, so the walk covers that many
    // records and stops early once use has fallen to the target.
    for (int i = 0; i < candidates && record && GetHeapInUse() > target; ++i) {
        HandleObjectInfo* next = RecordList::Next(record);
        record->Unload();
        // Unload alone keeps the record cached for its handles; it is flushed as well when nobody
        // but the cache holds it.
        if (IsFlushable(record))
            FlushCachedObject(record);
        record = next;
    }
    HandleObjectInfo::FlushReleased();
    HandleObjectInfo::DeleteUnreferenced();

    const int64_t after = GetHeapInUse();
    ConsolePrintf(0, nullptr,
                  "Reclaimed %lld bytes from heap %d (%lld bytes requested) : ", static_cast<long long>(before - after),
                  heapId, static_cast<long long>(bytes));
    ConsolePrintf(0, nullptr, "\n");
    if (after > target)
        ConsolePrintf(0, nullptr, "Failed to reclaim requested memory!\n");
    return after < target;
}

void ObjCacheMgr::ManageMemory()
{
    // Keeps a nested call, such as one made from within the garbage collection or an unload below,
    // from starting a second reclaim.
    if (mManageMemoryDepth > 0)
        return;
    ++mManageMemoryDepth;
    const double now = Now();
    // The first call only starts the clock, so no reclaim runs in the first five seconds after it.
    if (!mbReclaimClockStarted) {
        mbReclaimClockStarted = true;
        mLastReclaimAttempt = now;
    }
    int64_t free = GetHeapFree();
    // Reclaiming starts below 32 MB free but aims for 64 MB, so that use does not hover at the
    // threshold and set it off again at once.
    if (free < kLowMemory && now - mLastReclaimAttempt > kReclaimSpacing) {
        ScriptRuntimeSeam::Get().CollectGarbage();
        ConsolePrintf(0, nullptr, "%s: Freeing memory on frame %u...\n", "ObjCacheMgr::ManageMemory", mCurrentFrame);
        for (int round = 0; round < kMaxReclaimRounds && free < kReclaimTarget; ++round) {
            const int64_t used = GetHeapInUse();
            // With less than 64 MB in use altogether, a round could not bring that much back.
            if (used < kReclaimTarget)
                break;
            if (ReclaimMemory(kReclaimTarget, -1, nullptr, false))
                break;
            // A round that changed nothing would only be repeated with the same result.
            if (GetHeapInUse() == used) {
                ConsolePrintf(0, nullptr, "Failed in attempt to reclaim memory.\n");
                break;
            }
            free = GetHeapFree();
        }
        mLastReclaimAttempt = Now();
    }
    HandleObjectInfo::FlushReleased();
    --mManageMemoryDepth;
}

bool ObjCacheMgr::MakeRoom(int64_t bytes)
{
    bytes = std::max<int64_t>(bytes, 0);
    const int64_t budget = HeapMeasure::Get().GetBudget();
    // With a budget of 1000 MB, 990 MB in use and 30 MB wanted, this is 20 MB over, and the
    // reclaim below asks for 84 MB.
    const int64_t over = GetHeapInUse() + bytes - budget;
    if (over <= 0)
        return true;
    // What a reclaim could unload changes only with the frame: one that fell
    // short is not walked again for every object of a burst of loads.
    if (mRoomShortFrame == int64_t(mCurrentFrame))
        return false;
    // Some room beyond this object's, so the next loads need no reclaim of their own.
    ReclaimMemory(over + kReclaimTarget, -1, nullptr, false);
    if (GetHeapInUse() + bytes <= budget)
        return true;
    mRoomShortFrame = int64_t(mCurrentFrame);
    return false;
}

void ObjCacheMgr::Update()
{
    // Runs before the deletion, because its FlushReleased call can leave records that nobody
    // holds.
    ManageMemory();
    HandleObjectInfo::DeleteUnreferenced();
}

// ---- loading call and progress --------------------------------------------------

void ObjCacheMgr::SetLoadingCall(const String& text)
{
    const double now = Now();
    mLoadingCallTime = now;
    mProgressTickStart = now;
    // Clearing a running call is deferred: the old text stays in use until
    // ApplyPendingLoadingCall. With "a" set, passing "" and then "b" keeps "a" current, and
    // applying makes it "b". The deferred clear returns before the frame hold is taken.
    if (!mLoadingCall.empty() && text.empty()) {
        mPendingLoadingCall = text;
        mbLoadingCallPending = true;
        return;
    }
    if (mbLoadingCallPending)
        mPendingLoadingCall = text;
    else
        mLoadingCall = text;
    HoldFrameRender(4);
}

void ObjCacheMgr::ResetLoadingCall()
{
    // Drops the current and the pending text at once, without the deferral of SetLoadingCall.
    mLoadingCall.clear();
    mPendingLoadingCall.clear();
    mbLoadingCallPending = false;
}

void ObjCacheMgr::ApplyPendingLoadingCall()
{
    if (!mbLoadingCallPending)
        return;
    mLoadingCall = mPendingLoadingCall;
    mbLoadingCallPending = false;
}

void ObjCacheMgr::RestartLoadingCallTiming()
{
    const double now = Now();
    mLoadingCallTime = now;
    mProgressTickStart = now;
}

void ObjCacheMgr::UpdateLoadProgress()
{
    if (!ResourceRenderSeam::Get().RenderDeviceExists())
        return;
    const double now = Now();
    if (!mbProgressStarted) {
        mbProgressStarted = true;
        mLastProgressCall = now;
        mProgressTickStart = now;
        mProgressFrame = mCurrentFrame;
    }
    // A new frame after a gap of more than 0.5 seconds means the long work was interrupted, so the
    // three-second wait starts over. Calls 0.2 seconds apart keep it running even across frames.
    if (mProgressFrame != mCurrentFrame && now - mLastProgressCall > 0.5)
        mProgressTickStart = now;
    mProgressFrame = mCurrentFrame;
    mLastProgressCall = now;
    // Short loads stay below three seconds and show nothing. Once past it, each further call
    // ticks, since the start time is not moved here.
    if (now - mProgressTickStart < 3.0)
        return;
    // Counted before the callbacks run; FlushCache compares this number to learn whether outside
    // code had a chance to change the list.
    ++mProgressTicks;
    int zero = 0;
    mLoadProgressCallbacks.Call(&zero, GetMetaClassDescription<int>());
    if (!mLoadingCall.empty() && mLoadingCallEnableCount != 0 && !TempHeap::IsLocked())
        RunLoadingCall();
}

void ObjCacheMgr::RunLoadingCall()
{
    // The script may itself load resources and come back here through UpdateLoadProgress.
    if (mbRunningLoadingCall)
        return;
    const double now = Now();
    const double since = now - mLoadingCallTime;
    // At most one run per 0.15 seconds. A negative difference means the clock was set back, and
    // the call runs instead of waiting for it to catch up.
    if (since <= 0.15 && since >= 0.0)
        return;
    mbRunningLoadingCall = true;
    const int savedHold = sFrameRenderHold;
    // The hold is lifted so that frames rendered during the call can draw. Afterwards the largest
    // value wins: a saved hold of 2 becomes 4, and one of 6 stays 6.
    sFrameRenderHold = 0;
    ScriptRuntimeSeam::Get().ExecuteLoadingCall(mLoadingCall);
    // Timed from the end of the call, so a slow script does not use up its own spacing.
    mLoadingCallTime = Now();
    sFrameRenderHold = std::max({savedHold, 4, sFrameRenderHold});
    mbRunningLoadingCall = false;
}

void ObjCacheMgr::ReportSerializeProgress()
{
    if (spGlobalObjCache)
        spGlobalObjCache->UpdateLoadProgress();
}
