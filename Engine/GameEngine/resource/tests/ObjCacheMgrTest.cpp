/*
 * Exercises the resource cache end to end through a fixture aliased as Cache: records are created
 * or found by name, load from files in a temporary folder, and are locked, purged, reclaimed,
 * renamed and saved back. Handles and locks keep a record referenced, while the object behind it
 * can be unloaded and read again later. Frame number, clock, heap figures and console lines are
 * shared state that the tests set or clear before the step they measure, so the order of
 * statements matters. Many checks compare exact console lines, which makes the wording and level
 * of those messages part of the tested behaviour.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "meta/MetaStreamMemory.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "resource/ObjCacheMgr.h"
#include "resource/seams/ResourceRenderSeam.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "ResourceTestSupport.h"

namespace resource_test {
namespace {

using Cache = ResourceTest;

// ---- names, types and loading -------------------------------------------------

TEST_F(Cache, NamesDifferingOnlyInCaseShareOneRecordTypedByExtension)
{
    // The spelling used first does not survive: the record stores the name in lower case, and
    // lookups in other spellings end at the same pointer.
    HandleObjectInfo* a = mpCache->GetOrCreateObject(String("Props_Door.TRES"), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mpCache->GetOrCreateObject(String("props_door.tres"), nullptr), a);
    EXPECT_EQ(mpCache->FindObject("PROPS_DOOR.tres"), a);
    EXPECT_EQ(a->mObjectName, "props_door.tres");
    EXPECT_EQ(a->mpObjectDescription, GetMetaClassDescription<Item>());
    // The mask keeps the low 24 bits, so whatever sits in the top byte is left out of the
    // comparison. Creating a record reads nothing: the flags say loadable and unloaded, without
    // eExists.
    EXPECT_EQ(a->mFlags & 0xFFFFFF, HandleObjectInfo::eLoadable | HandleObjectInfo::eUnloaded);
    // The record's stored bucket has to agree with the one computed from the lower-case name, or a
    // later lookup would search the wrong bucket.
    EXPECT_EQ(a->GetBucketIndex(), HandleObjectInfo::GetBucketIndex("props_door.tres"));
    EXPECT_EQ(a->mHandleCount, 1); // the bucket's reference
    EXPECT_EQ(mpCache->GetObjectCount(), 1);
}

TEST_F(Cache, GetOrCreateRefusesEmptyNamesUnknownExtensionsAndOtherTypes)
{
    // A refusal returns null and leaves no record behind, which is why the count at the end is 2:
    // a.tres and b.tres.
    EXPECT_EQ(mpCache->GetOrCreateObject(String(), nullptr), nullptr);
    EXPECT_EQ(mpCache->GetOrCreateObject(String("thing.unknownext"), nullptr), nullptr);
    HandleObjectInfo* item = mpCache->GetOrCreateObject(String("a.tres"), nullptr);
    ASSERT_NE(item, nullptr);
    // A cached name asked for with a different type is refused instead of being retyped, so a
    // caller that passes a type must be ready for null even when the name exists.
    EXPECT_EQ(mpCache->GetOrCreateObject(String("A.TRES"), GetMetaClassDescription<Other>()), nullptr);
    EXPECT_EQ(mpCache->GetOrCreateObject(String("A.TRES"), GetMetaClassDescription<Item>()), item);
    // An explicit type wins over the extension for a new name.
    HandleObjectInfo* forced = mpCache->GetOrCreateObject(String("b.tres"), GetMetaClassDescription<Other>());
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->mpObjectDescription, GetMetaClassDescription<Other>());
    EXPECT_EQ(mpCache->GetObjectCount(), 2);
}

TEST_F(Cache, GoodLoadPrintsLoadedAndMissingFilePrintsFailedOnce)
{
    // The console is cleared after the write, so the single line counted below comes from the
    // load.
    WriteItem("Chair.tres", 7, "oak");
    mCapture.Clear();
    {
        Handle<Item> chair(String("Chair.tres"));
        Item* item = chair.GetObject();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->mValue, 7);
        EXPECT_EQ(item->mText, "oak");
        // The second call hands back the resident object. The count of one captured line below
        // would catch a second load.
        EXPECT_EQ(chair.GetObject(), item);
        const HandleObjectInfo* record = chair.GetHandleObjectInfo();
        EXPECT_TRUE(record->HasFlag(HandleObjectInfo::eLoaded | HandleObjectInfo::eExists));
        EXPECT_FALSE(record->HasFlag(HandleObjectInfo::eUnloaded));
        // The fixture's clock stands at frame 100 here, and fetching the object stamps that frame
        // on the record. Purging later judges age by this stamp.
        EXPECT_EQ(record->mLastUseFrame, 100);
        EXPECT_EQ(Item::spLastRecord, record);
        EXPECT_TRUE(chair.IsLoaded());
    }
    ASSERT_EQ(mCapture.Lines().size(), 1u) << mCapture.Text();
    EXPECT_EQ(mCapture.Lines()[0], (velmora_test::ConsoleLine{2, "Cache", "Loaded: chair.tres"}));

    mCapture.Clear();
    Handle<Item> missing(String("Missing.tres"));
    // Advancing the frame before each request rules out that the failure is remembered for just
    // one frame.
    for (int frame = 0; frame < 5; ++frame) {
        ObjCacheMgr::AdvanceFrame();
        EXPECT_EQ(missing.GetObject(), nullptr);
    }
    EXPECT_EQ(CountLines("Failed to load: missing.tres"), 1) << mCapture.Text();
    EXPECT_EQ(mCapture.Lines().back(), (velmora_test::ConsoleLine{1, "Cache", "Failed to load: missing.tres"}));
    // The disk was asked once: one open failure, not one per frame.
    EXPECT_EQ(CountLines("MetaStream::Open: Unable to open \"missing.tres\"."), 1) << mCapture.Text();
    EXPECT_TRUE(missing.HasLoadFailed());
    EXPECT_FALSE(missing.IsLoaded());
    // Even a direct Load gives up on a record marked as failed; LoadStateRules shows that Reload
    // is the way out.
    EXPECT_FALSE(missing.GetHandleObjectInfo()->Load(String()));
}

// A stream that breaks halfway is a failed load: nothing is kept.
TEST_F(Cache, BrokenStreamIsAFailedLoadWithoutObject)
{
    WriteItem("Good.tres", 3, "a long enough text to cut into");
    const std::string bytes = velmora_test::TempDir::ReadFile(mDir / "Good.tres");
    // Guards the two edits below: the cut needs at least 6 bytes and the patch writes to index 12.
    ASSERT_GT(bytes.size(), 12u);
    // Dropping the last 6 bytes leaves the header at the front whole, so the read starts normally
    // and runs out of data on the way.
    mDir.WriteFile("Cut.tres", bytes.substr(0, bytes.size() - 6));
    std::string wrongVersion = bytes;
    // XOR with a non-zero mask changes the byte whatever it held, for example 0x00 becomes 0x55,
    // so the version is sure to differ.
    wrongVersion[12] ^= 0x55; // the first type entry's version CRC
    mDir.WriteFile("Stale.tres", wrongVersion);

    for (const char* name : {"Cut.tres", "Stale.tres"}) {
        mCapture.Clear();
        Handle<Item> handle{String(name)};
        EXPECT_EQ(handle.GetObject(), nullptr) << name;
        const HandleObjectInfo* record = handle.GetHandleObjectInfo();
        EXPECT_FALSE(record->HasFlag(HandleObjectInfo::eLoaded)) << name;
        EXPECT_TRUE(record->HasFlag(HandleObjectInfo::eLoadFailed)) << name;
        EXPECT_EQ(record->mpObject, nullptr);
        // The live count shows that an object begun for the failed read does not linger; a null
        // mpObject alone would not reveal a leak.
        EXPECT_EQ(Item::sLive, 0) << name;
        EXPECT_EQ(CountLines("Failed to load: " + String(name).ToLower().ToStdString()), 1) << mCapture.Text();
    }
}

TEST_F(Cache, LoadStateRules)
{
    // Not loadable: answers true and loads nothing.
    HandleObjectInfo* loose = HandleObjectInfo::Create(String("loose.tres"), GetMetaClassDescription<Item>(), nullptr);
    // This record was made by Create and not by the cache, and is not loadable. A true result
    // therefore does not promise an object: callers still have to check mpObject.
    EXPECT_TRUE(loose->Load(String()));
    EXPECT_EQ(loose->mpObject, nullptr);
    // Already loading: false.
    HandleObjectInfo* busy = mpCache->GetOrCreateObject(String("busy.tres"), nullptr);
    // The flag is set by hand to stand for a load in progress. It is cleared by hand as well,
    // because no load is running that would do it.
    busy->mFlags |= HandleObjectInfo::eLoading;
    EXPECT_FALSE(busy->Load(String()));
    busy->mFlags &= ~HandleObjectInfo::eLoading;

    // A file name reads that file; the record keeps its own name.
    WriteItem("Source.tres", 11, "x");
    HandleObjectInfo* target = mpCache->GetOrCreateObject(String("Target.tres"), nullptr);
    EXPECT_TRUE(target->Load(String("Source.tres")));
    ASSERT_NE(target->mpObject, nullptr);
    EXPECT_EQ(static_cast<Item*>(target->mpObject)->mValue, 11);
    EXPECT_EQ(target->mObjectName, "target.tres");

    // Reload re-reads after a reset; a failed record stays failed until then.
    HandleObjectInfo* later = mpCache->GetOrCreateObject(String("Later.tres"), nullptr);
    // No file exists yet, so this fails and marks the record. The next Load fails although the
    // file has been written by then, and Reload succeeds because it drops the mark first.
    EXPECT_FALSE(later->Load(String()));
    WriteItem("Later.tres", 5, "now");
    EXPECT_FALSE(later->Load(String()));
    EXPECT_TRUE(later->Reload(String()));
    ASSERT_NE(later->mpObject, nullptr);
    EXPECT_EQ(static_cast<Item*>(later->mpObject)->mValue, 5);

    // No bucket holds this record, so the test has to let go of it: the count goes up and back
    // down, and DeleteUnreferenced then removes records that nobody references.
    loose->ModifyHandleCount(1);
    loose->ModifyHandleCount(-1);
    HandleObjectInfo::DeleteUnreferenced();
}

TEST_F(Cache, ExistsFollowsTheFileSystemAndRefusesWildcards)
{
    WriteItem("Here.tres", 1, "");
    HandleObjectInfo* here = mpCache->GetOrCreateObject(String("here.tres"), nullptr);
    EXPECT_TRUE(here->CheckExists());
    EXPECT_TRUE(here->HasFlag(HandleObjectInfo::eExists));
    // The pattern would match here.tres, which does exist. The refusal shows that the name is not
    // expanded, and the record is marked failed so that a load will not try it either.
    HandleObjectInfo* star = mpCache->GetOrCreateObject(String("he*.tres"), nullptr);
    EXPECT_FALSE(star->CheckExists());
    EXPECT_TRUE(star->HasFlag(HandleObjectInfo::eLoadFailed));
    HandleObjectInfo* gone = mpCache->GetOrCreateObject(String("gone.tres"), nullptr);
    EXPECT_FALSE(gone->CheckExists());
}

// ---- counts and sizes -----------------------------------------------------------

TEST_F(Cache, HandleCountDropsAreCounted)
{
    // The counter is static and may carry drops from earlier tests, so the checks compare against
    // a starting value.
    const int before = HandleObjectInfo::GetReleasedToCacheCount();
    HandleObjectInfo* record = mpCache->GetOrCreateObject(String("count.tres"), nullptr);
    record->ModifyHandleCount(1);
    record->ModifyHandleCount(-1); // 2 -> 1, loadable, purgeable, not loaded
    EXPECT_EQ(HandleObjectInfo::GetReleasedToCacheCount(), before + 1);
    // With eLoaded set, the same drop from 2 to 1 leaves the counter alone: it counts records
    // released without being loaded. The flag is removed at the end because no object stands
    // behind it.
    record->mFlags |= HandleObjectInfo::eLoaded;
    record->ModifyHandleCount(1);
    record->ModifyHandleCount(-1);
    EXPECT_EQ(HandleObjectInfo::GetReleasedToCacheCount(), before + 1);
    record->mFlags &= ~HandleObjectInfo::eLoaded;
}

TEST(HandleObjectInfoSizes, KilobytesRoundUpAndCap)
{
    HandleObjectInfo record{String("x"), nullptr, nullptr};
    // Sizes round up to whole kilobytes, so 1025 bytes give 2. 65536 * 1024 bytes would be 65536
    // KB, one more than 16 bits hold, and is capped at 65535. The last case guards the rounding
    // itself: adding 1023 to 0xFFFFFFFF in 32 bits wraps to 1022, which would come out as 0 KB.
    const std::pair<uint32_t, uint16_t> cases[] = {
        {0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {65535u * 1024, 65535}, {65536u * 1024, 65535}, {0xFFFFFFFFu, 65535}};
    for (auto [bytes, kb] : cases) {
        record.SetMemorySizeKB(bytes);
        record.SetVramSizeKB(bytes);
        EXPECT_EQ(record.mMemorySizeKB, kb) << bytes;
        EXPECT_EQ(record.mVramSizeKB, kb) << bytes;
    }
}

TEST_F(Cache, LockCountRunsLockAndUnlockOnEdgesOnly)
{
    // The count runs 0, 1, 2, 1, 0. The object's lock hook belongs to the step from 0 to 1 and its
    // unlock hook to the step from 1 to 0, so nested locks reach the object once.
    HandleObjectInfo* record = AddLoaded("locked.tres", 100);
    record->ModifyLockCount(1);
    record->ModifyLockCount(1);
    record->ModifyLockCount(-1);
    record->ModifyLockCount(-1);
    EXPECT_EQ(Item::sLocks, 1);
    EXPECT_EQ(Item::sUnlocks, 1);

    // A record without an object can be locked too. The count changes, but there is nothing to
    // call the hooks on, so both totals stay at 1.
    HandleObjectInfo* empty = mpCache->GetOrCreateObject(String("nothing.tres"), nullptr);
    empty->ModifyLockCount(1);
    empty->ModifyLockCount(-1);
    EXPECT_EQ(Item::sLocks, 1);
    EXPECT_EQ(Item::sUnlocks, 1);
}

// ---- purge candidates and reclaiming -------------------------------------------------

std::vector<std::string> HeadNames(int n)
{
    // Reads names from the front of the global record list, where SortPurgeCandidates places the
    // candidates in purge order. Ask for no more than the count it returned, since records behind
    // the candidates are in the list as well. A shorter list ends the walk early.
    std::vector<std::string> names;
    HandleObjectInfo* record = HandleObjectInfo::GetRecordList().GetHead();
    for (int i = 0; i < n && record; ++i, record = HandleObjectInfo::RecordList::Next(record))
        names.push_back(record->mObjectName.ToStdString());
    return names;
}

TEST_F(Cache, PurgeCandidatesComeOldestFirstLargestAmongEquals)
{
    // The current frame is 100, so a last use at 99 is too recent for the first sort. The rest
    // order by frame as -1, 50, 50, 60, and the tie at 50 puts the 8 * 1024 record before the 1024
    // one. Passing true as the second argument admits the recent record, which then comes last.
    AddLoaded("recent.tres", 99);
    AddLoaded("old-small.tres", 50, 1024);
    AddLoaded("old-large.tres", 50, 8 * 1024);
    AddLoaded("older.tres", 60);
    AddLoaded("never-used.tres", -1);
    EXPECT_EQ(HandleObjectInfo::SortPurgeCandidates(nullptr, false), 4);
    EXPECT_EQ(HeadNames(4),
              (std::vector<std::string>{"never-used.tres", "old-large.tres", "old-small.tres", "older.tres"}));
    EXPECT_EQ(HandleObjectInfo::SortPurgeCandidates(nullptr, true), 5);
    EXPECT_EQ(HeadNames(5)[4], "recent.tres");
}

TEST_F(Cache, PurgeCandidateExclusions)
{
    struct Case {
        const char* name;
        void (*prepare)(HandleObjectInfo*);
    };
    // Each entry spoils one condition on a record that would otherwise qualify. They start with
    // last use 98, two frames back, which is the youngest age that still counts as a candidate at
    // frame 100; the entry with 99 marks the other side of that limit.
    const Case excluded[] = {
        {"this-frame", [](HandleObjectInfo* r) { r->mLastUseFrame = 100; }},
        {"last-frame", [](HandleObjectInfo* r) { r->mLastUseFrame = 99; }},
        {"locked", [](HandleObjectInfo* r) { r->mLockCount = 1; }},
        {"no-purge", [](HandleObjectInfo* r) { r->SetNonPurgeable(true); }},
        {"loading", [](HandleObjectInfo* r) { r->mFlags |= HandleObjectInfo::eLoading; }},
        {"drawn", [](HandleObjectInfo* r) { r->mRenderEpoch = ObjCacheMgr::GetRenderEpoch(); }},
        {"not-loadable", [](HandleObjectInfo* r) { r->SetLoadable(false); }},
    };
    for (const Case& c : excluded) {
        HandleObjectInfo* record = AddLoaded(c.name, 98);
        c.prepare(record);
    }
    HandleObjectInfo* candidate = AddLoaded("two-frames-ago", 98);
    EXPECT_EQ(HandleObjectInfo::SortPurgeCandidates(nullptr, false), 1);
    EXPECT_EQ(HandleObjectInfo::GetRecordList().GetHead(), candidate);
    // The type argument filters the candidates. No Other record was added, so the result is 0 even
    // with recent records admitted.
    EXPECT_EQ(HandleObjectInfo::SortPurgeCandidates(GetMetaClassDescription<Other>(), true), 0);

    // A reclaim of everything leaves each excluded record loaded.
    mpCache->ReclaimMemory(int64_t(1) << 40, -1, nullptr, false);
    // Finding the records by name also shows that they stayed in the cache, since a reclaim drops
    // unreferenced records once they are unloaded.
    for (const Case& c : excluded) {
        HandleObjectInfo* record = mpCache->FindObject(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_NE(record->mpObject, nullptr) << c.name;
    }
    // The states above were set by hand with no lock, load or drawing behind them, so nothing else
    // would take them back. The walk uses the global list and puts the records into a state in
    // which they can be released again.
    for (HandleObjectInfo* r = HandleObjectInfo::GetRecordList().GetHead(); r;
         r = HandleObjectInfo::RecordList::Next(r)) {
        r->mLockCount = 0;
        r->mFlags &= ~HandleObjectInfo::eLoading;
        r->mRenderEpoch = 0;
        r->SetLoadable(r->mpObjectDescription != nullptr);
    }
}

TEST_F(Cache, ReclaimStopsAtTheTargetAndPrintsItsLine)
{
    // The objects count as Item::kBytes, 1048576 bytes, each. After one unload 524288 of the
    // 1572864 bytes are still wanted; the second brings the total to 2097152 and the loop stops,
    // leaving two objects alive.
    for (const char* name : {"a.tres", "b.tres", "c.tres", "d.tres"})
        AddLoaded(name, 10);
    mCapture.Clear();
    // 1.5 MB asked: the second unload reaches the target.
    EXPECT_TRUE(mpCache->ReclaimMemory(Item::kBytes * 3 / 2, -1, nullptr, false));
    EXPECT_EQ(Item::sLive, 2);
    EXPECT_NE(CountLines("Reclaimed 2097152 bytes from heap -1 (1572864 bytes requested) : "), 0) << mCapture.Text();
    EXPECT_EQ(CountLines("Failed to reclaim requested memory!"), 0);

    // Everything freed reaches a target of 0 exactly: a miss, but no failure.
    mCapture.Clear();
    // The return value and the failure line are separate signals. Two objects are left, so 2097152
    // of 10485760 bytes can be freed: the call returns false, yet prints no failure.
    EXPECT_FALSE(mpCache->ReclaimMemory(Item::kBytes * 10, -1, nullptr, false));
    EXPECT_EQ(Item::sLive, 0);
    EXPECT_EQ(CountLines("Reclaimed 2097152 bytes from heap -1 (10485760 bytes requested) : "), 1) << mCapture.Text();
    EXPECT_EQ(CountLines("Failed to reclaim requested memory!"), 0);

    // The lock leaves nothing to unload. This time 0 bytes are freed, and the failure line follows
    // the summary as the last output.
    HandleObjectInfo* pinned = AddLoaded("pinned.tres", 10);
    pinned->ModifyLockCount(1);
    mCapture.Clear();
    EXPECT_FALSE(mpCache->ReclaimMemory(Item::kBytes, -1, nullptr, false));
    EXPECT_EQ(CountLines("Reclaimed 0 bytes from heap -1 (1048576 bytes requested) : "), 1) << mCapture.Text();
    EXPECT_EQ(mCapture.Lines().back(), (velmora_test::ConsoleLine{0, "", "Failed to reclaim requested memory!"}));
    pinned->ModifyLockCount(-1);
}

TEST_F(Cache, ManageMemoryWaitsFiveSecondsAndStopsOnAFruitlessRound)
{
    // 31 MB free is short enough to trigger freeing, while the 40 MB of the next test is not.
    mHeap.mBudget = int64_t(100) << 20;
    mHeap.mBaseHeap = int64_t(69) << 20; // 31 MB free
    // The one loaded object is locked, so the attempt below cannot free anything. Without a stop
    // on a fruitless round, ManageMemory would keep going round for memory it cannot get.
    HandleObjectInfo* locked = AddLoaded("pinned.tres", 10);
    locked->ModifyLockCount(1);
    mCapture.Clear();

    mpCache->ManageMemory(); // the first call starts the clock
    AdvanceSeconds(5.0);
    mpCache->ManageMemory(); // exactly 5 s: not yet
    EXPECT_EQ(CountLines("ObjCacheMgr::ManageMemory: Freeing memory on frame 100..."), 0) << mCapture.Text();

    // 5.5 seconds have now passed since the first call, which is over the limit; exactly 5.0 was
    // not.
    AdvanceSeconds(0.5);
    mpCache->ManageMemory();
    EXPECT_EQ(CountLines("ObjCacheMgr::ManageMemory: Freeing memory on frame 100..."), 1) << mCapture.Text();
    EXPECT_EQ(CountLines("Failed in attempt to reclaim memory."), 1);
    EXPECT_EQ(Item::sLive, 1);

    mCapture.Clear();
    // Counted from the first call this would be 6.5 seconds and due again. The silence shows that
    // the attempt restarted the wait.
    AdvanceSeconds(1.0); // spacing measured from the last attempt
    mpCache->ManageMemory();
    EXPECT_TRUE(mCapture.Lines().empty()) << mCapture.Text();
    locked->ModifyLockCount(-1);
}

TEST_F(Cache, ManageMemoryLeavesEnoughFreeMemoryAlone)
{
    mHeap.mBudget = int64_t(100) << 20;
    mHeap.mBaseHeap = int64_t(60) << 20; // 40 MB free
    // Last used at frame 1 and not locked, this object is an easy candidate. It survives because
    // memory is not short, and the 60 seconds rule out the waiting time as the reason.
    AddLoaded("idle.tres", 1);
    mpCache->ManageMemory();
    AdvanceSeconds(60.0);
    mpCache->ManageMemory();
    EXPECT_EQ(Item::sLive, 1);
    EXPECT_TRUE(mCapture.Lines().empty()) << mCapture.Text();
}

// A lock keeps a resource through reclaims; dropped, the next reclaim takes it.
TEST_F(Cache, HandleLockKeepsAResourceResidentThroughAReclaim)
{
    WriteItem("Statue.tres", 9, "stone");
    HandleObjectInfo* record = nullptr;
    {
        HandleLock<Item> lock{String("Statue.tres")};
        record = lock.GetHandleObjectInfo();
        ASSERT_NE(lock.GetObject(), nullptr);
        EXPECT_EQ(record->mLockCount, 1);
        // One reference belongs to the cache's bucket and one to the lock. Leaving the scope gives
        // back the lock and its reference but does not unload the object.
        EXPECT_EQ(record->mHandleCount, 2);
        // Ten frames on, the object no longer counts as recently used, so the lock is what keeps
        // it from the reclaim.
        ObjCacheMgr::SetCurrentFrame(ObjCacheMgr::GetCurrentFrame() + 10);
        mpCache->ReclaimMemory(Item::kBytes, -1, nullptr, false);
        EXPECT_NE(record->mpObject, nullptr);
        EXPECT_EQ(Item::sLive, 1);
    }
    EXPECT_EQ(record->mLockCount, 0);
    EXPECT_EQ(record->mHandleCount, 1);
    mCapture.Clear();
    ObjCacheMgr::SetCurrentFrame(ObjCacheMgr::GetCurrentFrame() + 10);
    // Asks for 524288 bytes, which the single unload of 1048576 more than covers, so the call
    // reports success. The object was last fetched at frame 100 and the frame is now 120, hence
    // the age of 20 in the line.
    EXPECT_TRUE(mpCache->ReclaimMemory(Item::kBytes / 2, -1, nullptr, false));
    EXPECT_EQ(Item::sLive, 0);
    EXPECT_EQ(CountLines("HandleObjectInfo::Unload : Unloading: statue.tres (20 frames old.)"), 1) << mCapture.Text();
    // Unreferenced after the flush, the record is gone.
    EXPECT_EQ(mpCache->FindObject("statue.tres"), nullptr);
    EXPECT_EQ(mpCache->GetObjectCount(), 0);
}

TEST_F(Cache, UnloadedObjectReloadsOnNextUse)
{
    WriteItem("Lamp.tres", 4, "brass");
    Handle<Item> lamp{String("Lamp.tres")};
    ASSERT_NE(lamp.GetObject(), nullptr);
    // Five frames are enough to make the object purgeable; the handle alone does not prevent that.
    ObjCacheMgr::SetCurrentFrame(ObjCacheMgr::GetCurrentFrame() + 5);
    mpCache->ReclaimMemory(Item::kBytes, -1, nullptr, false);
    // The handle keeps the record, not the object. Code that stored the Item pointer instead would
    // be left with a dangling one after the reclaim.
    HandleObjectInfo* record = lamp.GetHandleObjectInfo();
    EXPECT_EQ(record->mpObject, nullptr);
    EXPECT_TRUE(record->HasFlag(HandleObjectInfo::eUnloaded | HandleObjectInfo::eWasUnloaded));
    EXPECT_FALSE(lamp.IsNotUnloaded());
    // Unloaded differs from failed: the next request reads the file again instead of answering
    // null.
    ASSERT_NE(lamp.GetObject(), nullptr);
    EXPECT_EQ(lamp.GetObject()->mText, "brass");
}

TEST_F(Cache, FlushCacheKeepsReferencedRecordsAndFreesTheRest)
{
    AddLoaded("alone.tres", 10);
    HandleObjectInfo* held = AddLoaded("held.tres", 10);
    // A record that never loaded anything also goes in a flush, because what decides is whether
    // somebody besides the bucket references it.
    mpCache->GetOrCreateObject(String("never.tres"), nullptr);
    {
        Handle<Item> holder(held);
        mpCache->FlushCache();
        EXPECT_EQ(mpCache->FindObject("alone.tres"), nullptr);
        EXPECT_EQ(mpCache->FindObject("never.tres"), nullptr);
        EXPECT_EQ(mpCache->FindObject("held.tres"), held);
        EXPECT_EQ(held->mpObject, nullptr); // unloaded, still cached
        EXPECT_EQ(Item::sLive, 0);
    }
    // The handle is gone, leaving the bucket's reference alone, so this flush removes the last
    // record.
    mpCache->FlushCache();
    EXPECT_EQ(mpCache->GetObjectCount(), 0);
}

TEST_F(Cache, UnloadAllOfTypeTakesOnlyThatTypeAndClearNonPurgeableFreesTheRest)
{
    HandleObjectInfo* item = AddLoaded("kept.tres", 10);
    Handle<Item> holder(item);
    // The object is built in a block from Heap::Alloc and handed to the cache, which unloads it
    // below. The handles on this record and on the kept one hold both records in place, so their
    // pointers can be read after the unloads.
    HandleObjectInfo* other = mpCache->AddObject<Other>(String("gone.ores"), new (Heap::Alloc(sizeof(Other))) Other);
    Handle<Other> otherHolder(other);
    HandleObjectInfo* pinned = AddLoaded("pinned.tres", 10);
    pinned->SetNonPurgeable(true);
    mCapture.Clear();
    EXPECT_EQ(mpCache->UnloadAllOfType(GetMetaClassDescription<Other>()), 1);
    EXPECT_EQ(other->mpObject, nullptr);
    EXPECT_NE(item->mpObject, nullptr);
    EXPECT_EQ(mCapture.Lines().back(),
              (velmora_test::ConsoleLine{2, "", "ObjCacheMgr::UnloadAllOfType : Unloaded 1 objects"}));

    EXPECT_EQ(mpCache->UnloadAllUnloadable(), 1); // the held item; the pinned one stays
    EXPECT_EQ(item->mpObject, nullptr);
    EXPECT_NE(pinned->mpObject, nullptr);
    // Drawn records are spared while their epoch equals the current one. ClearNonPurgeable moves
    // the epoch on by one as well as clearing eNoPurge, so older drawing marks no longer match.
    const uint32_t epoch = ObjCacheMgr::GetRenderEpoch();
    mpCache->ClearNonPurgeable();
    EXPECT_EQ(ObjCacheMgr::GetRenderEpoch(), epoch + 1);
    EXPECT_FALSE(pinned->HasFlag(HandleObjectInfo::eNoPurge));
    // The pinned record is unloaded now. No handle holds it, so its pointer is not touched after
    // this call.
    EXPECT_EQ(mpCache->UnloadAllUnloadable(), 1);
    EXPECT_EQ(Item::sLive, 0);
}

TEST_F(Cache, UnmountingAFolderUnloadsItsResources)
{
    WriteItem("Proto.tres", 2, "");
    // The copy lies in a second folder under a name the main folder lacks, so Inner.tres can be
    // found through the child directory alone.
    velmora_test::TempDir other;
    other.WriteFile("Inner.tres", velmora_test::TempDir::ReadFile(mDir / "Proto.tres"));
    DirectoryPosix* child = new DirectoryPosix;
    child->Init(EnginePath(other.path()), false, 0);
    mpDirectory->AddChildSorted(child);
    Handle<Item> inner{String("Inner.tres")};
    ASSERT_NE(inner.GetObject(), nullptr);
    // Unmounting has to unload what came from the folder, even with a handle open. The handle
    // still holds a valid record, whose object is now null.
    mpDirectory->UnmountChildren();
    EXPECT_EQ(inner.GetHandleObjectInfo()->mpObject, nullptr);
    EXPECT_EQ(Item::sLive, 0);
}

TEST_F(Cache, RenameMovesTheRecordToTheNewName)
{
    HandleObjectInfo* record = mpCache->GetOrCreateObject(String("Old.tres"), nullptr);
    // Both names are matched without regard to case. The same record moves to the bucket of its
    // new name; a rename that changed the name alone would leave it where FindObject does not
    // look.
    mpCache->RenameObject(String("OLD.tres"), String("New.TRES"));
    EXPECT_EQ(mpCache->FindObject("old.tres"), nullptr);
    EXPECT_EQ(mpCache->FindObject("new.tres"), record);
    EXPECT_EQ(record->GetBucketIndex(), HandleObjectInfo::GetBucketIndex("new.tres"));
    EXPECT_TRUE(record->HasFlag(HandleObjectInfo::eLoadable));
}

TEST_F(Cache, IterationAndNameListingVisitEveryRecordOnce)
{
    const char* names[] = {"one.tres", "two.tres", "three.tres", "four.ores"};
    for (const char* name : names)
        mpCache->GetOrCreateObject(String(name), nullptr);
    int visited = 0;
    // NextObject takes no argument, so the position is kept on the cache's side. Two walks at once
    // would disturb each other, and a loop body should not start another.
    for (HandleObjectInfo* r = mpCache->FirstObject(); r; r = mpCache->NextObject())
        ++visited;
    EXPECT_EQ(visited, 4);
    Set<String> matching;
    // The upper-case pattern matches two.tres and three.tres: one.tres starts differently and
    // four.ores has another extension. A null pattern, used below, lists all names.
    mpCache->GetObjectNames(matching, "T*.TRES");
    EXPECT_EQ(matching.size(), 2u);
    EXPECT_TRUE(matching.count(String("three.tres")));
    Set<String> all;
    mpCache->GetObjectNames(all, nullptr);
    EXPECT_EQ(all.size(), 4u);
}

TEST_F(Cache, RecordsFindTheirObjectByPointer)
{
    HandleObjectInfo* record = AddLoaded("found.tres", 1);
    EXPECT_EQ(mpCache->FindObjectByPointer(record->mpObject), record);
    EXPECT_TRUE(HandleBase::IsCachedObject(record->mpObject));
    // An address that no record holds is answered with false.
    int stranger = 0;
    EXPECT_FALSE(HandleBase::IsCachedObject(&stranger));
}

// ---- saving back ------------------------------------------------------------------

TEST_F(Cache, QuickSaveWritesAFileThatReloadsEqual)
{
    WriteItem("Note.tres", 1, "draft");
    {
        Handle<Item> note{String("Note.tres")};
        Item* item = note.GetObject();
        ASSERT_NE(item, nullptr);
        // The changes exist in memory alone until QuickSave. Without it, the reload would bring
        // back 1 and "draft".
        item->mValue = 42;
        item->mText = "final";
        EXPECT_TRUE(note.QuickSave());
        // Reload reads the object anew, so the item pointer must not be used from here on; the
        // checks ask the handle again.
        EXPECT_TRUE(note.Reload(String()));
        ASSERT_NE(note.GetObject(), nullptr);
        EXPECT_EQ(note.GetObject()->mValue, 42);
        EXPECT_EQ(note.GetObject()->mText, "final");
    }
    // Only the resource is left in the folder: the temporary file was renamed.
    std::vector<std::string> files;
    // The listing also shows that saving kept the file's own spelling, Note.tres, although the
    // record's name is lower case.
    for (const auto& entry : std::filesystem::directory_iterator(mDir.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Note.tres"});
}

TEST_F(Cache, QuickSaveOfAnUnknownFileSaysSo)
{
    Handle<Item> ghost{String("Ghost.tres")};
    mCapture.Clear();
    // QuickSave replaces a file that exists and does not create one. The handle gives Ghost.tres a
    // record, but no file backs it, so the save is refused with the lower-case name in the
    // message.
    EXPECT_FALSE(ghost.QuickSave());
    EXPECT_EQ(mCapture.Lines().back(),
              (velmora_test::ConsoleLine{0, "FileSystem",
                                         "HandleObjectInfo::QuickSave: No file named \"ghost.tres\" could be found!"}));
}

// ---- load progress ----------------------------------------------------------------------

int gLoadingCalls = 0;

// The runtime's side of the loading call: counted.
class CountedLoadingCalls : public ScriptRuntimeSeam {
public:
    // The text of the call is ignored and nothing is executed. The counter is global, so tests
    // that use it set it to 0 first.
    void ExecuteLoadingCall(const String&) override { ++gLoadingCalls; }
};

// A render device that exists, or not yet.
class Device : public ResourceRenderSeam {
public:
    bool RenderDeviceExists() override { return mbExists; }
    bool mbExists = false;
};

TEST_F(Cache, LoadProgressTicksAfterThreeSecondsAndRunsTheLoadingCallSpaced)
{
    gLoadingCalls = 0;
    CountedLoadingCalls runtime;
    // Declared after the runtime it points to, so it is destroyed before it. The same order holds
    // for the device below; reversing it would leave a seam pointing at a dead object.
    ScopedSeam<ScriptRuntimeSeam> installRuntime(&runtime);
    Device device;
    ScopedSeam<ResourceRenderSeam> installDevice(&device);
    mpCache->SetLoadingCall(String("ShowSpinner()"));
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 4);
    mpCache->UpdateLoadProgress(); // no render device yet
    device.mbExists = true;
    // The first call with a device starts the burst. At 1.0 s nothing runs, and at 3.0 s the
    // loading call does: reaching the limit exactly is enough here, unlike the five seconds of
    // ManageMemory.
    mpCache->UpdateLoadProgress();
    AdvanceSeconds(1.0);
    mpCache->UpdateLoadProgress();
    EXPECT_EQ(gLoadingCalls, 0);
    AdvanceSeconds(2.0);
    mpCache->UpdateLoadProgress();
    EXPECT_EQ(gLoadingCalls, 1);
    AdvanceSeconds(0.1);
    mpCache->UpdateLoadProgress(); // within 0.15 s of the last run
    EXPECT_EQ(gLoadingCalls, 1);
    AdvanceSeconds(0.1);
    // 0.2 s after the last run, which is past the spacing of 0.15 s.
    mpCache->UpdateLoadProgress();
    EXPECT_EQ(gLoadingCalls, 2);
    // With the enable count at 0 the call stays silent, although a whole second has passed since
    // the last run.
    mpCache->mLoadingCallEnableCount = 0;
    AdvanceSeconds(1.0);
    mpCache->UpdateLoadProgress();
    EXPECT_EQ(gLoadingCalls, 2);
}

TEST_F(Cache, EmptyLoadingCallWaitsAsPendingUntilApplied)
{
    mpCache->SetLoadingCall(String("A()"));
    // Neither the empty call nor B() displaces A() at once. B() takes the place of the waiting
    // empty call, so applying yields B() and not an empty string. ResetLoadingCall clears the
    // active call directly.
    mpCache->SetLoadingCall(String());
    EXPECT_EQ(mpCache->GetLoadingCall(), "A()");
    mpCache->SetLoadingCall(String("B()"));
    EXPECT_EQ(mpCache->GetLoadingCall(), "A()");
    mpCache->ApplyPendingLoadingCall();
    EXPECT_EQ(mpCache->GetLoadingCall(), "B()");
    mpCache->ResetLoadingCall();
    EXPECT_EQ(mpCache->GetLoadingCall(), "");
}

TEST_F(Cache, SerializeReportsProgressDuringLongLoads)
{
    gLoadingCalls = 0;
    CountedLoadingCalls runtime;
    ScopedSeam<ScriptRuntimeSeam> installRuntime(&runtime);
    Device device;
    device.mbExists = true;
    ScopedSeam<ResourceRenderSeam> installDevice(&device);
    mpCache->SetLoadingCall(String("ShowSpinner()"));
    mpCache->UpdateLoadProgress(); // the burst starts
    // Written before the clock moves, so progress reported by the write itself would fall at 0 s
    // and run nothing.
    WriteItem("Slow.tres", 1, "");
    AdvanceSeconds(4.0);
    Handle<Item> slow{String("Slow.tres")};
    ASSERT_NE(slow.GetObject(), nullptr);
    EXPECT_EQ(gLoadingCalls, 1); // the record's load ticked; its reads fell within 0.15 s

    AdvanceSeconds(1.0);
    Item item;
    MetaStreamMemory stream;
    // Serializes a bare object to memory, with no cache record or file involved. The extra call
    // therefore comes from the serializer's own progress report, one second after the last run.
    MetaOperation_Serialize(&item, GetMetaClassDescription<Item>(), nullptr, &stream);
    EXPECT_EQ(gLoadingCalls, 2);
}

TEST_F(Cache, AddingACachedNameAgainKeepsTheFirstRecord)
{
    // A null object is accepted. The second call differs from the first in case and gets the first
    // record back without an added reference, so callers must go on with the returned record.
    HandleObjectInfo* first = mpCache->AddObject(String("Twice.tres"), GetMetaClassDescription<Item>(), nullptr);
    HandleObjectInfo* again = mpCache->AddObject(String("twice.TRES"), GetMetaClassDescription<Item>(), nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->mHandleCount, 1);
    EXPECT_EQ(mpCache->GetObjectCount(), 1);
    // Taken before the cleanup: the record made for the second call is still in the global list
    // until DeleteUnreferenced removes it.
    const int records = HandleObjectInfo::GetRecordList().GetCount();
    EXPECT_EQ(HandleObjectInfo::DeleteUnreferenced(), 1); // the refused newcomer
    EXPECT_EQ(HandleObjectInfo::GetRecordList().GetCount(), records - 1);
}

TEST_F(Cache, HandlesMayOutliveTheCache)
{
    WriteItem("Late.tres", 1, "");
    auto late = std::make_unique<Handle<Item>>(String("Late.tres"));
    auto locked = std::make_unique<HandleLock<Item>>(String("Late.tres"));
    ASSERT_NE(late->GetObject(), nullptr);
    HandleObjectInfo* record = late->GetHandleObjectInfo();
    mpCache.reset();
    EXPECT_EQ(ObjCacheMgr::GetGlobal(), nullptr);
    // The bucket's reference went with the cache, leaving those of the handle and the lock.
    EXPECT_EQ(record->mHandleCount, 2);
    locked.reset();
    late.reset();
    // Reading the record at a count of 0 works because reaching zero does not free it at once;
    // that is left to DeleteUnreferenced.
    EXPECT_EQ(record->mHandleCount, 0);
    // A record the cache let go of while it was locked keeps its object; at
    // shutdown nobody asks for it again.
    ASSERT_NE(record->mpObject, nullptr);
    // No cache is there to unload the object, so the test deletes it through its type description
    // and clears the pointer, lest later code use or delete it again.
    GetMetaClassDescription<Item>()->Delete(record->mpObject);
    record->mpObject = nullptr;
    // Puts a cache back so that the fixture ends this test with one in place, as it does the
    // others.
    mpCache = std::make_unique<ObjCacheMgr>();
}

} // namespace
} // namespace resource_test
