/*
 * Carries a resource's cache record through its life: created onto one global list, loaded through
 * its type's meta operations, unloaded, reloaded, saved and at last deleted. The state lives as
 * bits in mFlags, whose top byte holds the name's hash bucket. Handle and lock counts only change
 * numbers and raise two counters; records are freed later, when DeleteUnreferenced walks the list.
 * The counters are hints that let a sweep return at once, so each sweep tests every record again.
 * A failed load sticks until ResetLoadState clears it, which is why Reload calls that before Load.
 */
#include "resource/HandleObjectInfo.h"

#include <algorithm>
#include <vector>

#include "core/checksum/CRC32.h"
#include "core/console/ConsoleBase.h"
#include "core/memory/TypeBlockPool.h"
#include "core/seams/ShellSeam.h"
#include "filesys/FileSysBase.h"
#include "filesys/SystemPath.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "resource/ObjCacheMgr.h"
#include "resource/ResourceOperations.h"

namespace {

// Constant-initialized, so the list is ready even if a static initializer in another source file
// creates a record.
constinit HandleObjectInfo::RecordList sRecords;

} // namespace

// The epoch stamp is the stronger of the two: Unload and IsUnloadable refuse the record for as
// long as the render epoch stays the same, whatever its age in frames.
void HandleObjectInfo::MarkDrawnThisFrame()
{
    mLastUseFrame = int32_t(ObjCacheMgr::GetCurrentFrame());
    mRenderEpoch = ObjCacheMgr::GetRenderEpoch();
}

HandleObjectInfo::RecordList& HandleObjectInfo::GetRecordList()
{
    return sRecords;
}

HandleObjectInfo::HandleObjectInfo(const String& name, MetaClassDescription* type, void* object)
    : mObjectName(name), mpObject(object), mpObjectDescription(type)
{
    // Sets the whole word, so a new record starts with no state bits. Until eLoadable is added,
    // Load returns true without reading anything.
    mFlags = GetBucketIndex(mObjectName) << 24;
}

// The record joins the tail of the list the sweeps walk. Null when the pool yields no record, and
// then the list is unchanged.
HandleObjectInfo* HandleObjectInfo::Create(const String& name, MetaClassDescription* type, void* object)
{
    HandleObjectInfo* record = TypeBlockPool<HandleObjectInfo>::New(name, type, object);
    if (record)
        sRecords.PushBack(record);
    return record;
}

// The top 8 bits of the name's CRC, so 0 to 255. A CRC of 0xAB123456 gives 0xAB, which the callers
// shift back up to 0xAB000000 in mFlags.
uint32_t HandleObjectInfo::GetBucketIndex(std::string_view name)
{
    return CRC32(0, name.data(), name.size()) >> 24;
}

void HandleObjectInfo::SetName(const String& name)
{
    // The bucket is derived from the name, so both change together; the state bits below it are
    // kept.
    mObjectName = name;
    mFlags = (mFlags & ~eBucketMask) | (GetBucketIndex(mObjectName) << 24);
}

// Attaches an object without deleting the one it replaces: the caller destroys that first, as Load
// does. Passing null only detaches.
void HandleObjectInfo::SetObject(void* object)
{
    if (object == mpObject)
        return;
    // For a loadable record the object learns its record before it becomes visible through
    // mpObject. Locks taken while nothing was loaded reached no object, so the lock operation is
    // made up for here, once, whatever the count.
    if (object && (mFlags & eLoadable) && mpObjectDescription) {
        PerformMetaOperation(object, mpObjectDescription, nullptr, eMetaOpSetHandleObjectInfo,
                             &MetaOperation_NotImplemented, this);
        if (mLockCount > 0)
            PerformMetaOperation(object, mpObjectDescription, nullptr, eMetaOpLock, &MetaOperation_NotImplemented,
                                 nullptr);
    }
    mpObject = object;
}

// Reaching 0 frees nothing, so the pointer stays usable until DeleteUnreferenced runs. Dropping
// from 2 to 1 on a loadable record that is neither loaded nor eNoPurge marks work for
// FlushReleased. Neither counter goes back down when a handle returns.
int32_t HandleObjectInfo::ModifyHandleCount(int32_t delta)
{
    mHandleCount += delta;
    if (mHandleCount == 1 && delta < 0 && (mFlags & eLoadable) && !(mFlags & (eNoPurge | eLoaded)))
        ++sReleasedToCacheCount;
    else if (mHandleCount == 0)
        ++sUnreferencedCount;
    return mHandleCount;
}

// The object hears only about the edges. Counts going 0, 1, 2, 1, 0 run one lock operation at the
// first step and one unlock at the last. With no object only the number changes, and SetObject
// passes the lock on later.
int32_t HandleObjectInfo::ModifyLockCount(int32_t delta)
{
    const int32_t old = mLockCount;
    mLockCount += delta;
    if (!mpObject || !mpObjectDescription)
        return mLockCount;
    if (old == 0 && mLockCount > 0)
        PerformMetaOperation(mpObject, mpObjectDescription, nullptr, eMetaOpLock, &MetaOperation_NotImplemented,
                             nullptr);
    else if (mLockCount == 0 && old > 0)
        PerformMetaOperation(mpObject, mpObjectDescription, nullptr, eMetaOpUnlock, &MetaOperation_NotImplemented,
                             nullptr);
    return mLockCount;
}

// The object itself stays attached; the next Load destroys it just before reading the new one.
void HandleObjectInfo::ResetLoadState()
{
    mFlags = (mFlags & ~eLoadStateMask) | eUnloaded;
}

void HandleObjectInfo::DestroyObject()
{
    void* object = mpObject;
    // Cleared before the delete, so code run by the object's destruction finds no object in the
    // record rather than a dying one.
    mpObject = nullptr;
    if (object && mpObjectDescription)
        mpObjectDescription->Delete(object);
}

// Asks for the resource without loading it. An empty name returns false and leaves the flags
// alone.
bool HandleObjectInfo::CheckExists()
{
    if (mObjectName.empty())
        return false;
    ExistsRequest request;
    request.mName = mObjectName;
    PerformMetaOperation(nullptr, mpObjectDescription, nullptr, eMetaOpExistsResource, &MetaOperation_ExistsResource,
                         &request);
    if (request.mbExists) {
        mFlags |= eExists;
        return true;
    }
    // A missing resource counts as a failed load, so later Load calls return false at once instead
    // of searching again.
    mFlags = (mFlags & ~eExists) | eLoadFailed;
    return false;
}

// Reads the object, from fileName when given, otherwise from the record's own name. True also
// means "nothing to do": the record is not loadable, or is loaded already. False means a load is
// under way, or this or an earlier one failed.
bool HandleObjectInfo::Load(const String& fileName)
{
    if (mFlags & eLoading)
        return false;
    if (!(mFlags & eLoadable))
        return true;
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    // Memory is managed only when a read is really coming, and before this record's old object is
    // replaced.
    if (!(mFlags & (eLoadFailed | eLoaded)) && cache)
        cache->ManageMemory();
    if (mFlags & eLoadFailed)
        return false;
    mLastUseFrame = int32_t(ObjCacheMgr::GetCurrentFrame());
    if (mFlags & eLoaded)
        return true;

    // Set before the progress update, so if that call asks for this record again, the nested Load
    // returns false instead of starting a second read.
    mFlags |= eLoading;
    if (cache)
        cache->UpdateLoadProgress();
    mFlags &= ~eLoadStateMask;
    // The old object goes before the new one is read, even while locked, so pointers taken earlier
    // are dead after a reload. A failed read leaves the record with no object.
    DestroyObject();

    LoadRequest request;
    request.mName = fileName.empty() ? mObjectName : fileName;
    const MetaOpResult result = mpObjectDescription ? PerformMetaOperation(nullptr, mpObjectDescription, nullptr,
                                                                           eMetaOpLoad, &MetaOperation_Load, &request)
                                                    : eMetaOp_Fail;
    // A stream that failed (bad version, truncated data) is a failed load,
    // whatever the request says; its partial object is not kept.
    if (request.mbLoaded && request.mpObject && result != eMetaOp_Fail) {
        mFlags |= eLoaded | eExists;
        // Both sizes are replaced, since SortPurgeCandidates adds them to order records of equal
        // age.
        SetMemorySizeKB(request.mBytesRead);
        SetVramSizeKB(0);
        SetObject(request.mpObject);
        // Data taken from another file must still answer to this record's name. The operation gets
        // a copy, so it cannot alter mObjectName.
        if (!fileName.empty()) {
            String name = mObjectName;
            PerformMetaOperation(mpObject, mpObjectDescription, nullptr, eMetaOpSetObjectName,
                                 &MetaOperation_NotImplemented, &name);
        }
    } else {
        // SetObject never saw this object, so nothing else would delete it.
        if (request.mpObject && mpObjectDescription)
            mpObjectDescription->Delete(request.mpObject);
        mFlags |= eLoadFailed;
    }

    if (!(mFlags & eLoadFailed))
        ConsolePrintf(2, "Cache", "Loaded: %s\n", mObjectName.c_str());
    else
        ConsolePrintf(1, "Cache", "Failed to load: %s\n", mObjectName.c_str());
    mFlags &= ~eLoading;
    return !(mFlags & eLoadFailed);
}

// The result does not tell whether the load worked; eLoadFailed does. The reset comes first
// because Load returns early on a loaded or failed record.
bool HandleObjectInfo::Reload(const String& fileName)
{
    ResetLoadState();
    Load(fileName);
    return true;
}

// Refuses while the object is locked, was drawn in the current render epoch, or is barred by its
// flags. The record and its name stay, so a later Load can bring a loadable object back.
bool HandleObjectInfo::Unload()
{
    if (!mpObject || mLockCount > 0 || mRenderEpoch == ObjCacheMgr::GetRenderEpoch() ||
        (mFlags & (eNoPurge | eUnloaded | eLoadFailed)))
        return false;
    // Logged before the stamp below changes: at frame 500 with last use at 380 it reports 120
    // frames.
    ConsolePrintf(2, nullptr, "%s : Unloading: %s (%d frames old.)\n", "HandleObjectInfo::Unload", mObjectName.c_str(),
                  int(int32_t(ObjCacheMgr::GetCurrentFrame()) - mLastUseFrame));
    mFlags = (mFlags & ~eLoaded) | eUnloaded | eWasUnloaded;
    mLastUseFrame = int32_t(ObjCacheMgr::GetCurrentFrame());
    DestroyObject();
    return true;
}

bool HandleObjectInfo::QuickSave()
{
    if ((mFlags & eLoadFailed) || ((mFlags & eLoadable) && !(mFlags & eLoaded)))
        Load(String());

    // A copy, because CompleteName rewrites its argument in place.
    String path = mObjectName;
    if (!FileSysBase::GetRoot() || !FileSysBase::GetRoot()->CompleteName(path)) {
        ConsolePrintf(0, "FileSystem", "%s: No file named \"%s\" could be found!\n", "HandleObjectInfo::QuickSave",
                      path.c_str());
        return false;
    }
    ShellSeam& shell = ShellSeam::Get();
    // The preferences record is saved by the shell, so this branch returns before the checks that
    // need an object here.
    if (shell.GameEngineGetPreferencesRecord() == this) {
        // Told only once it is true.
        const bool saved = shell.GameEngineSavePreferences(&path);
        if (saved)
            ConsolePrintf(0, "FileSystem", "%s: Saved to \"%s\".\n", "HandleObjectInfo::QuickSave",
                          SystemPath(path).c_str());
        else
            ConsolePrintf(0, "FileSystem", "%s: \"%s\" could not be saved.\n", "HandleObjectInfo::QuickSave",
                          SystemPath(path).c_str());
        return saved;
    }

    mLastUseFrame = int32_t(ObjCacheMgr::GetCurrentFrame());
    if (!mpObject && !mObjectName.empty() && (mFlags & eUnloaded))
        Load(String());
    // Without an object there is nothing to save; an empty file must not replace the old one.
    if (!mpObject || !mpObjectDescription)
        return false;
    return MetaStream::WriteObjectFile(path, mpObject, mpObjectDescription);
}

// Stricter than Unload: the record must also be loadable, since an object handed in by its maker
// could not be read back, and must not be in the middle of loading.
bool HandleObjectInfo::IsUnloadable() const
{
    return !(mFlags & (eNoPurge | eLoading)) && (mFlags & eLoadable) && mLockCount <= 0 && mpObject &&
           mRenderEpoch != ObjCacheMgr::GetRenderEpoch();
}

// Unloads nothing; it moves the candidates to the front of the list, best victim first, and
// returns how many there are. Those passed over keep their order behind them.
int HandleObjectInfo::SortPurgeCandidates(MetaClassDescription* typeFilter, bool includeRecent)
{
    std::vector<HandleObjectInfo*> candidates;
    const int32_t frame = int32_t(ObjCacheMgr::GetCurrentFrame());
    for (HandleObjectInfo* record = sRecords.GetHead(); record;) {
        HandleObjectInfo* next = RecordList::Next(record);
        // At frame 100 a record last used at 99 is passed over and one used at 98 is taken, unless
        // includeRecent is set.
        if ((includeRecent || frame - record->mLastUseFrame > 1) &&
            (!typeFilter || typeFilter == record->mpObjectDescription) && record->IsUnloadable()) {
            sRecords.Remove(record);
            candidates.push_back(record);
        }
        record = next;
    }
    // Most recently used first; among equals the smaller first. Pushed onto
    // the head in this order, the least recently used (and largest) ends first.
    std::sort(candidates.begin(), candidates.end(), [](const HandleObjectInfo* a, const HandleObjectInfo* b) {
        if (a->mLastUseFrame != b->mLastUseFrame)
            return a->mLastUseFrame > b->mLastUseFrame;
        return int(a->mMemorySizeKB) + a->mVramSizeKB < int(b->mMemorySizeKB) + b->mVramSizeKB;
    });
    // Say A was used at frame 90, and B (10 KB) and C (30 KB) at 50. The sort gives A, B, C;
    // pushing each onto the head leaves C, B, A.
    for (HandleObjectInfo* record : candidates)
        sRecords.Insert(sRecords.GetHead(), record);
    return int(candidates.size());
}

int HandleObjectInfo::FlushReleased()
{
    if (sReleasedToCacheCount <= 0)
        return 0;
    // Reset before the walk, so releases caused by the flushing itself are counted for the next
    // call.
    sReleasedToCacheCount = 0;
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return 0;
    int flushed = 0;
    for (HandleObjectInfo* record = sRecords.GetHead(); record;) {
        HandleObjectInfo* next = RecordList::Next(record);
        if ((record->mFlags & eLoadable) && !(record->mFlags & (eNoPurge | eLoaded)) && record->mHandleCount == 1) {
            cache->FlushCachedObject(record);
            ++flushed;
        }
        record = next;
    }
    return flushed;
}

int HandleObjectInfo::DeleteUnreferenced()
{
    if (sUnreferencedCount <= 0)
        return 0;
    // Destroying an object can release handles it holds and bring other records to 0. Resetting
    // first keeps those counted, so any the walk has already passed are caught next time.
    sUnreferencedCount = 0;
    int freed = 0;
    for (HandleObjectInfo* record = sRecords.GetHead(); record;) {
        HandleObjectInfo* next = RecordList::Next(record);
        // The counter may be stale: a record that reached 0 and was then picked up by a handle is
        // left alone.
        if (record->mHandleCount == 0) {
            sRecords.Remove(record);
            // A cache-owned object still attached (its unload was refused on
            // the way out) has no other owner; one given by its maker stays.
            if (record->mFlags & eLoaded)
                record->DestroyObject();
            TypeBlockPool<HandleObjectInfo>::Delete(record);
            ++freed;
        }
        record = next;
    }
    return freed;
}

// ---- reflection -------------------------------------------------------------

MetaOpResult HandleObjectInfo::MetaOperation_ScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                        void*)
{
    auto* record = static_cast<HandleObjectInfo*>(pObj);
    // A script lock holds the record, not the object: it raises the handle count, which keeps
    // DeleteUnreferenced away, but leaves mLockCount alone, so Unload may still drop the object.
    record->mScriptLockCount += 1;
    record->mHandleCount += 1;
    if (record->mHandleCount == 0)
        ++sUnreferencedCount;
    return eMetaOp_Succeed;
}

MetaOpResult HandleObjectInfo::MetaOperation_ScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                          void*)
{
    auto* record = static_cast<HandleObjectInfo*>(pObj);
    record->mScriptLockCount -= 1;
    // Goes through ModifyHandleCount so that a script letting go of the last reference is noticed
    // by the sweeps.
    record->ModifyHandleCount(-1);
    return eMetaOp_Succeed;
}

MetaOpResult HandleObjectInfo::MetaOperation_ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    *static_cast<String*>(pUserData) = static_cast<HandleObjectInfo*>(pObj)->mObjectName;
    return eMetaOp_Succeed;
}

// Gives a label with a prefix, not a name that can be looked up; MetaOperation_ToString gives the
// bare name.
MetaOpResult HandleObjectInfo::MetaOperation_GetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                           void* pUserData)
{
    *static_cast<String*>(pUserData) = String("Cached Object: ") + static_cast<HandleObjectInfo*>(pObj)->mObjectName;
    return eMetaOp_Succeed;
}

MetaClassDescription* HandleObjectInfo::DescribeMetaClass(MetaClassDescription* d)
{
    // Static because their addresses are handed to the description, which outlives this call. A
    // further operation needs a larger array.
    static MetaMemberDescription sName, sFlags, sHandleCount, sLockCount;
    static MetaOperationDescription sOperations[4];
    d->mLifecycle = &MetaLifecycleOwned<HandleObjectInfo>::kTable;
    d->AddMember(&sName, "mObjectName", MetaMemberOffset(&HandleObjectInfo::mObjectName), 0,
                 &GetMetaClassDescription<String>);
    // The state bits are reflected as the engine's bit-set record (same 4 bytes).
    static_assert(sizeof(Flags) == sizeof(mFlags));
    d->AddMember(&sFlags, "mFlags", MetaMemberOffset(&HandleObjectInfo::mFlags), 0, &GetMetaClassDescription<Flags>);
    d->AddMember(&sHandleCount, "mHandleCount", MetaMemberOffset(&HandleObjectInfo::mHandleCount), 0,
                 &GetMetaClassDescription<int>);
    d->AddMember(&sLockCount, "mLockCount", MetaMemberOffset(&HandleObjectInfo::mLockCount), 0,
                 &GetMetaClassDescription<int>);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpScriptLock, &MetaOperation_ScriptLock);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpScriptUnlock, &MetaOperation_ScriptUnlock);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpToString, &MetaOperation_ToString);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpGetObjectName, &MetaOperation_GetObjectName);
    return d;
}

// The answer is in mbExists; the result is eMetaOp_Fail only when there is no request, so a
// missing file still succeeds.
MetaOpResult MetaOperation_ExistsResource(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ExistsRequest*>(pUserData);
    if (!request)
        return eMetaOp_Fail;
    // A name with a wildcard, such as "ui_*", is a search pattern and never counts as an existing
    // resource.
    if (request->mName.find_first_of("*?") != String::npos)
        request->mbExists = false;
    else
        request->mbExists = FileSysBase::GetRoot() && FileSysBase::GetRoot()->ExistFile(request->mName);
    return eMetaOp_Succeed;
}
