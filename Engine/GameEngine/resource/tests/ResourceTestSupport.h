/*
 * Gives resource tests a small world of their own: two described types, a heap measure driven by
 * the number of live items, and a fixture that joins them to a mounted folder, a fake clock and a
 * new cache for each test. Items count themselves in static fields, which ItemHeap turns into
 * bytes, so creating or freeing an item changes what the cache measures. SetUp must run before the
 * helpers, since AddLoaded needs the cache and WriteItem the mounted folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/codec/EngineKey.h"
#include "core/memory/HeapMeasure.h"
#include "core/text/String.h"
#include "filesys/FileSysBase.h"
#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"
#include "support/FakeClock.h"

namespace resource_test {

// A resource type loaded from ".tres" files. Every live object counts one
// megabyte against the injected heap measure, so reclaims are exact.
struct Item {
    static constexpr int64_t kBytes = 1 << 20;
    // SetUp does not reset this one, unlike the other counters: TearDown expects it to be back at
    // zero, so a leaked item also fails the tests after it.
    static inline int sLive = 0;
    static inline int sLocks = 0;
    static inline int sUnlocks = 0;
    static inline HandleObjectInfo* spLastRecord = nullptr;

    int mValue = 0;
    String mText;

    Item() { ++sLive; }
    // Copies must count too, because the destructor lowers the count for every object, however it
    // was made.
    Item(const Item& other) : mValue(other.mValue), mText(other.mText) { ++sLive; }
    ~Item() { --sLive; }

    static const char* GetMetaTypeName() { return "ResourceTest::Item"; }
    static MetaOpResult Lock(void*, MetaClassDescription*, MetaMemberDescription*, void*)
    {
        ++sLocks;
        return eMetaOp_Succeed;
    }
    static MetaOpResult Unlock(void*, MetaClassDescription*, MetaMemberDescription*, void*)
    {
        ++sUnlocks;
        return eMetaOp_Succeed;
    }
    // The record arrives as the user data of the operation; keeping it lets a test compare it with
    // the record it expects.
    static MetaOpResult SetRecord(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        spLastRecord = static_cast<HandleObjectInfo*>(pUserData);
        return eMetaOp_Succeed;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // Static, because the description is handed their addresses and outlives this call.
        static MetaMemberDescription sValue, sText;
        static MetaOperationDescription sOps[3];
        d->mExtension = "tres";
        d->mLifecycle = &MetaLifecycle<Item>::kTable;
        d->AddMember(&sValue, "mValue", MetaMemberOffset(&Item::mValue), 0, &GetMetaClassDescription<int>);
        d->AddMember(&sText, "mText", MetaMemberOffset(&Item::mText), 0, &GetMetaClassDescription<String>);
        d->InstallSpecializedOperation(&sOps[0], eMetaOpLock, &Lock);
        d->InstallSpecializedOperation(&sOps[1], eMetaOpUnlock, &Unlock);
        d->InstallSpecializedOperation(&sOps[2], eMetaOpSetHandleObjectInfo, &SetRecord);
        return d;
    }
};

// A second type, for type filters and mismatches (extension "ores").
struct Other {
    int mValue = 0;
    static const char* GetMetaTypeName() { return "ResourceTest::Other"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sValue;
        d->mExtension = "ores";
        d->mLifecycle = &MetaLifecycle<Other>::kTable;
        d->AddMember(&sValue, "mValue", MetaMemberOffset(&Other::mValue), 0, &GetMetaClassDescription<int>);
        return d;
    }
};

// The memory the cache measures in these tests: the live items only, against
// a budget the test sets.
class ItemHeap : public HeapMeasure {
public:
    // With mBaseHeap at 0 and three live items this gives 3 * 1048576 = 3145728 bytes.
    int64_t GetAllocatedBytes() override { return mBaseHeap + int64_t(Item::sLive) * Item::kBytes; }
    int64_t GetBudget() override { return mBudget; }

    int64_t mBaseHeap = 0;
    // 512 MB, so with an empty base heap it takes 512 live items to reach the budget.
    int64_t mBudget = int64_t(512) << 20;
};

// A cache over a mounted temporary folder, with a clock that stands still
// until the test moves it (from 1000 s), and the item heap.
class ResourceTest : public MountedFolderTest {
protected:
    // Moves the cache's clock on.
    static void AdvanceSeconds(double seconds)
    {
        // The counter runs at 1000 ticks a second, so 1.5 seconds adds 1500. Rounding keeps a
        // product just below a whole tick from losing it.
        FakeClock::sPerformanceCounter += static_cast<uint64_t>(std::llround(seconds * 1000.0));
    }

    void SetUp() override
    {
        // A key file already named in the environment wins; the test key is only the fallback.
        if (!std::getenv("VELMORA_KEY_FILE")) {
            setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
            EngineKey::Reset();
        }
        GetMetaClassDescription<Item>();
        GetMetaClassDescription<Other>();
        FakeClock::sPerformanceCounter = 1000000;
        Item::sLocks = Item::sUnlocks = 0;
        Item::spLastRecord = nullptr;
        // Frame 100 leaves room for older records: AddLoaded with frame 90 makes one last used ten
        // frames ago.
        ObjCacheMgr::SetCurrentFrame(100);
        ObjCacheMgr::ClearFrameRenderHold();

        MountFolder();
        mpCache = std::make_unique<ObjCacheMgr>();
        // Drops whatever set-up printed, so tests can compare the captured lines exactly.
        mCapture.Clear();
    }

    void TearDown() override
    {
        // The cache has to go before the count is checked, as items it still holds are live. The
        // check is an EXPECT, so the folder is unmounted even when it fails.
        mpCache.reset();
        EXPECT_EQ(Item::sLive, 0);
        UnmountFolder();
    }

    // Writes an Item file into the mounted folder.
    void WriteItem(const std::string& name, int value, const char* text)
    {
        // This local item counts as live until the function returns. A failed ASSERT leaves only
        // this helper; the calling test runs on.
        Item item;
        item.mValue = value;
        item.mText = text;
        MetaStream stream;
        ASSERT_TRUE(stream.Open(FolderFile(name), MetaStream::eMetaStream_Write, 0));
        PerformMetaOperation(&item, GetMetaClassDescription<Item>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream);
        ASSERT_TRUE(stream.Close());
    }

    // A cached record holding a fresh item (as if it had been loaded).
    HandleObjectInfo* AddLoaded(const char* name, int lastUseFrame, uint32_t bytes = 0)
    {
        // The item is built in memory from the engine's heap and handed to the cache; nothing here
        // frees it, and TearDown expects it to be gone with the cache.
        HandleObjectInfo* record = mpCache->AddObject<Item>(String(name), new (Heap::Alloc(sizeof(Item))) Item);
        record->mLastUseFrame = lastUseFrame;
        record->SetMemorySizeKB(bytes);
        return record;
    }

    int CountLines(const std::string& text) const
    {
        // Counts lines whose whole text is equal; a line that merely contains the text adds 0.
        int n = 0;
        for (const auto& line : mCapture.Lines())
            n += line.text == text;
        return n;
    }

    EngineInstallWithTypes<EngineLibrary::eResource> mEngine;
    FakeClock mClock;
    ItemHeap mHeap;
    // Takes the address of mHeap, so it must stay declared after it: members are destroyed in
    // reverse order, and the swap then ends while the heap still exists.
    ScopedSwap<HeapMeasure> mInstallHeap{&mHeap};
    velmora_test::ConsoleCapture mCapture;
    std::unique_ptr<ObjCacheMgr> mpCache;
};

} // namespace resource_test
