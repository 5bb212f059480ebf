/*
 * Drives the allocator behind the Lua state directly, then the pacing of the collector that works
 * on the same memory. The allocation tests follow blocks between the script heap and the main heap
 * by address and through the byte count mLuaInMainHeap. The collection tests add a clock moved by
 * hand, raise main-heap use until memory counts as low, and read the captured console lines to see
 * when a partial collection ran. Everything goes through the one shared
 * ScriptManagerInternals::Runtime(), so blocks are handed back and the last collection time is
 * reset between tests.
 */
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "Install/EngineInstall.h"
#include "resource/ObjCacheMgr.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "script/ScriptManagerInternals.h"
#include "script/tests/ScriptTestSupport.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "support/FakeClock.h"

namespace script_test {
namespace {

class ScriptHeapTest : public ScriptTest {
protected:
    // Takes Lua's allocator arguments without the user data. A null block with old size 0
    // allocates, and a new size of 0 frees and returns null.
    static void* Alloc(void* block, size_t oldSize, size_t newSize)
    {
        return ScriptManager::LuaAlloc(nullptr, block, oldSize, newSize);
    }
    static bool InScriptHeap(const void* block) { return ScriptManagerInternals::Runtime().mLuaHeap.Contains(block); }
};

TEST_F(ScriptHeapTest, SmallBlocksLiveInTheScriptHeapLargeOnesInTheMainHeap)
{
    // Taken as a base, so the checks hold whatever the open state already keeps in the main heap.
    const int64_t before = ScriptManagerInternals::Runtime().mLuaInMainHeap;
    // 4095 is the largest request the script heap takes; from 4096 on a request goes to the main
    // heap.
    void* small = Alloc(nullptr, 0, 4095);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(InScriptHeap(small));
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLuaInMainHeap, before);

    void* large = Alloc(nullptr, 0, 4096);
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(InScriptHeap(large));
    // The count moves by the size the heap reports, not by the 4096 asked for, so rounding is
    // included and the free below brings it back exactly.
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLuaInMainHeap, before + int64_t(Heap::GetBlockSize(large)));
    EXPECT_GE(Heap::GetBlockSize(large), 4096u);

    EXPECT_EQ(Alloc(large, 4096, 0), nullptr);
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLuaInMainHeap, before);
    EXPECT_EQ(Alloc(small, 4095, 0), nullptr);
    EXPECT_EQ(Alloc(nullptr, 0, 0), nullptr);
}

TEST_F(ScriptHeapTest, GrowingAndShrinkingMovesBlocksWithTheirContents)
{
    const int64_t before = ScriptManagerInternals::Runtime().mLuaInMainHeap;
    auto* block = static_cast<unsigned char*>(Alloc(nullptr, 0, 100));
    ASSERT_TRUE(InScriptHeap(block));
    // 7 is odd, so the 100 bytes all differ modulo 256 (37 * 7 = 259 is stored as 3), and a
    // shifted or cut copy would show.
    for (int i = 0; i < 100; ++i)
        block[i] = static_cast<unsigned char>(i * 7);

    // Growing past the limit forces a move between heaps; only the first 100 bytes have defined
    // contents to compare.
    auto* grown = static_cast<unsigned char*>(Alloc(block, 100, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(InScriptHeap(grown));
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLuaInMainHeap, before + int64_t(Heap::GetBlockSize(grown)));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(grown[i], static_cast<unsigned char>(i * 7));

    // On the way down only the new 100 bytes may be copied, as 5000 would overrun the small block.
    // The count falling back to its base shows that the large block was released.
    auto* shrunk = static_cast<unsigned char*>(Alloc(grown, 5000, 100));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_TRUE(InScriptHeap(shrunk));
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLuaInMainHeap, before);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(shrunk[i], static_cast<unsigned char>(i * 7));

    // The same size gives the same block back.
    EXPECT_EQ(Alloc(shrunk, 100, 100), shrunk);
    Alloc(shrunk, 100, 0);
}

TEST_F(ScriptHeapTest, EveryBlockIsEightByteAligned)
{
    // A fixed seed gives the same sequence of sizes and choices on each run.
    std::mt19937 random(7);
    std::vector<std::pair<void*, size_t>> blocks;
    for (int step = 0; step < 20000; ++step) {
        // Sizes run from 1 to 600, so none is sent to the main heap for its size.
        const size_t size = 1 + random() % 600;
        // About one step in three touches an existing block and half of those free it, so new
        // blocks outnumber frees by about four to one and the set keeps growing.
        if (!blocks.empty() && random() % 3 == 0) {
            const size_t index = random() % blocks.size();
            // These are references into the vector, so the assignments below update the stored
            // entry. The erase invalidates them, which is why that branch leaves the step at once.
            auto& [block, oldSize] = blocks[index];
            if (random() % 2) {
                Alloc(block, oldSize, 0);
                blocks.erase(blocks.begin() + static_cast<long>(index));
                continue;
            }
            block = Alloc(block, oldSize, size);
            oldSize = size;
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % ScriptHeap::kAlignment, 0u);
            continue;
        }
        void* block = Alloc(nullptr, 0, size);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % ScriptHeap::kAlignment, 0u);
        ASSERT_GE(ScriptManagerInternals::Runtime().mLuaHeap.GetBlockSize(block), size);
        // Writes every byte asked for, so a block shorter than promised would spoil its neighbours
        // or the heap's own records while the test goes on.
        std::memset(block, 0xAB, size);
        blocks.emplace_back(block, size);
    }
    for (auto& [block, size] : blocks)
        Alloc(block, size, 0);
}

TEST_F(ScriptHeapTest, AFullScriptHeapSendsSmallBlocksToTheMainHeap)
{
    std::vector<void*> blocks;
    // 4000 is below the size limit, so a block reaches the main heap only when the script heap
    // cannot hold it. The loop stops at the first such block, which is therefore blocks.back(). It
    // needs the count to be zero at the start, or no block would be added.
    while (ScriptManagerInternals::Runtime().mLuaInMainHeap == 0) {
        void* block = Alloc(nullptr, 0, 4000);
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
    }
    EXPECT_FALSE(InScriptHeap(blocks.back()));
    EXPECT_GT(ScriptManagerInternals::Runtime().mLuaHeap.GetPercentUsed(), 0.99f);
    EXPECT_TRUE(ScriptManager::IsLuaMemoryLow());
    // The last block has the same old size as the rest but another owner, so the allocator must
    // tell them apart by the block and not by its size.
    for (void* block : blocks)
        Alloc(block, 4000, 0);
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLuaInMainHeap, 0);
}

TEST_F(ScriptHeapTest, LowMemoryRule)
{
    // Either limit is enough and both are inclusive: a fill of 0.8, or 5 * 1024 * 1024 = 5242880
    // bytes in the main heap. One byte less together with 0.799 is still fine.
    EXPECT_TRUE(ScriptManager::IsLuaMemoryLow(0, 0.8f));
    EXPECT_FALSE(ScriptManager::IsLuaMemoryLow(5242879, 0.799f));
    EXPECT_TRUE(ScriptManager::IsLuaMemoryLow(5242880, 0.0f));
    EXPECT_FALSE(ScriptManager::IsLuaMemoryLow(0, 0.0f));
    // Without arguments the rule reads the runtime's current figures.
    EXPECT_FALSE(ScriptManager::IsLuaMemoryLow());
}

// The collector's clock, moved by hand: one time-stamp tick a millisecond,
// the CPU clock calibrated to it.
class ScriptCollectionTest : public ScriptHeapTest {
protected:
    void SetUp() override
    {
        ScriptHeapTest::SetUp();
        mpClock = std::make_unique<FakeClock>();
        // Must follow the creation of the fake clock, because the calibration reads whichever
        // clock is in place.
        CpuClock::Initialize();
        // 1000 seconds past the zero stored below, so the first partial collection is not held
        // back by the minimum interval.
        Advance(1000000);
        ScriptManagerInternals::Runtime().mLastPartialCollect = 0;
    }

    void TearDown() override
    {
        // The blocks go back before the base fixture tears down. The CPU clock is calibrated again
        // once the fake is gone, so later tests do not keep its tick rate.
        ReleaseLowMemory();
        mpClock.reset();
        CpuClock::Initialize();
        ScriptHeapTest::TearDown();
    }

    // Both counters move by the same amount, which keeps the calibrated ratio between them valid.
    static void Advance(uint64_t milliseconds)
    {
        FakeClock::sTimeStamp += milliseconds;
        FakeClock::sPerformanceCounter += milliseconds;
    }

    // Main-heap blocks of 5 MiB in all make memory low.
    void MakeMemoryLow()
    {
        // Each 1 MiB block is over the small-block limit and lands in the main heap, so the loop
        // ends after five at the latest. A failed ASSERT leaves this helper only, not the test
        // that called it.
        while (!ScriptManager::IsLuaMemoryLow()) {
            void* block = Alloc(nullptr, 0, 1 << 20);
            ASSERT_NE(block, nullptr);
            mLowBlocks.push_back(block);
        }
    }
    // Clearing the list lets a test release early and TearDown call this again without freeing a
    // block twice.
    void ReleaseLowMemory()
    {
        for (void* block : mLowBlocks)
            Alloc(block, 1 << 20, 0);
        mLowBlocks.clear();
    }

    // Counts only the heading of the four-line report, so the result is the number of reported
    // partial collections.
    int DiagnosticCount() const
    {
        int count = 0;
        for (const Line& line : mCapture.Lines())
            count += line.text == "Lua memory is low, running partial collection...";
        return count;
    }

    // Free bytes divided by the block size: 4096 of capacity with 1024 used and blocks of 64 would
    // give 48. A pool that does not exist yet counts as 0. The result is text because it is
    // appended to an expected line.
    static std::string FreeScriptObjectBlocks()
    {
        for (BlockPool* pool = BlockPool::GetFirstPool(); pool; pool = pool->GetNextPool()) {
            if (std::strcmp(pool->GetName(), "ScriptObject") == 0)
                return std::to_string((pool->GetCapacityBytes() - pool->GetUsedBytes()) / pool->GetBlockSize());
        }
        return "0";
    }

    std::vector<void*> mLowBlocks;
    std::unique_ptr<FakeClock> mpClock;
};

TEST_F(ScriptCollectionTest, LowMemoryPrintsTheFourLinesAtMostEveryThirdOfASecond)
{
    MakeMemoryLow();
    std::ostringstream fill; // the fill level as the console prints a float
    // Both figures are read before the step, since the collection may change them and the report
    // shows them as they were.
    fill << ScriptManagerInternals::Runtime().mLuaHeap.GetPercentUsed();
    const std::string inMainHeap = std::to_string(ScriptManagerInternals::Runtime().mLuaInMainHeap);
    ScriptManager::StepGarbageCollection();
    // Free blocks of the "ScriptObject" pool: none before tests that run
    // earlier in this program have made script objects.
    EXPECT_EQ(mCapture.Lines(), (Lines{{1, "", "Lua memory is low, running partial collection..."},
                                       {1, "", "  sLuaInMainHeap() " + inMainHeap},
                                       {1, "", "  sLuaHeap.GetPercentUsed()    " + fill.str()},
                                       {1, "", "  LuaGetRemainingPoolObjects() " + FreeScriptObjectBlocks()}}));
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLastPartialCollect, FakeClock::sTimeStamp);

    Advance(200); // 0.2 s later: nothing
    ScriptManager::StepGarbageCollection();
    EXPECT_EQ(DiagnosticCount(), 1);
    Advance(133); // 0.333 s: still not more than a third
    ScriptManager::StepGarbageCollection();
    EXPECT_EQ(DiagnosticCount(), 1);
    // 334 ms in all, the first whole tick beyond a third of a second.
    Advance(1);
    ScriptManager::StepGarbageCollection();
    EXPECT_EQ(DiagnosticCount(), 2);
}

TEST_F(ScriptCollectionTest, NoDiagnosticsWhileMemoryIsFine)
{
    ScriptManager::StepGarbageCollection();
    ScriptManager::CollectGarbage(0);
    EXPECT_TRUE(mCapture.Lines().empty());
    // The zero stored by SetUp survives, so neither call counted as a partial collection.
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLastPartialCollect, 0u);
}

TEST_F(ScriptCollectionTest, TheCollectorCommands)
{
    // Garbage the collector can find, with the collector otherwise idle.
    EXPECT_EQ(Run("collectgarbage(\"stop\") for i = 1, 2000 do local t = {i} end"), "");
    // Lua reports whole KiB and the remaining bytes separately: 3 KiB and 100 bytes make 3172.
    const auto used = [this] { return lua_gc(L(), LUA_GCCOUNTB, 0) + 1024 * lua_gc(L(), LUA_GCCOUNT, 0); };

    ScriptManager::CollectGarbage(100); // suspend
    EXPECT_TRUE(ScriptManagerInternals::Runtime().mbGCSuspended);
    const int before = used();
    ScriptManager::CollectGarbage(1); // nothing while suspended
    EXPECT_EQ(used(), before);
    EXPECT_TRUE(mCapture.Lines().empty());

    MakeMemoryLow();
    ScriptManager::CollectGarbage(300); // steps anyway, and stays stopped
    EXPECT_EQ(DiagnosticCount(), 1);
    EXPECT_TRUE(ScriptManagerInternals::Runtime().mbGCSuspended);
    const int stopped = used();
    EXPECT_EQ(Run("for i = 1, 20000 do local t = {} end"), "");
    // 20000 tables of over 40 bytes each add more than 800000 bytes, which holds only if the step
    // did not set the collector running again.
    EXPECT_GT(used(), stopped + 20000 * 40); // none of it collected
    ReleaseLowMemory();

    ScriptManager::CollectGarbage(200); // resume
    EXPECT_FALSE(ScriptManagerInternals::Runtime().mbGCSuspended);
    mCapture.Clear();
    // Moves the clock on so that the stamp checked below can come only from the full collection.
    Advance(5);
    const int beforeFull = used();
    ScriptManager::CollectGarbage(1);
    EXPECT_LT(used(), beforeFull);
    EXPECT_EQ(mCapture.Lines(), (Lines{{2, "", "Forcing full Lua garbage collection..."}}));
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLastPartialCollect, FakeClock::sTimeStamp);
}

// Every read of this clock moves it on: by 0.2 ms, and by 1.5 ms one read in
// 37, so that a step of the collector now and then takes most of a frame's
// budget, as the end of a marking does over many threads. Ticks of 0.1 ms.
class SteppingClock : public FakeClock {
public:
    SteppingClock() { sFrequency = 10000; }
    uint64_t ReadTimeStamp() override
    {
        // 37 reads take 36 * 2 + 15 = 87 ticks, or 8.7 ms.
        Advance(++mReads % 37 == 0 ? 15 : 2);
        return sTimeStamp;
    }
    static void Advance(uint64_t ticks)
    {
        sTimeStamp += ticks;
        sPerformanceCounter += ticks;
    }

private:
    uint64_t mReads = 0;
};

// Only the first long step can find a frame's budget nearly spent: from then
// on a step as long waits for a frame of its own.
TEST_F(ScriptCollectionTest, NoFrameSpendsMoreThanItsBudgetAndTheCollectionStillEnds)
{
    // The old clock goes first. A plain assignment would build the new one while the old still
    // existed, and both work on the same static counters.
    mpClock.reset();
    mpClock = std::make_unique<SteppingClock>();
    SteppingClock::Advance(10000000);
    CpuClock::Initialize();
    ScriptManagerInternals::Runtime().mLastPartialCollect = 0;
    EXPECT_EQ(Run("collectgarbage(\"stop\") local t = {} for i = 1, 30000 do t[i] = {i} end t = nil"), "");
    const auto used = [this] { return lua_gc(L(), LUA_GCCOUNT, 0); };
    const int before = used();
    MakeMemoryLow();
    FrameTimer& timer = GameEngine::GetFrameTimer();
    int overruns = 0;
    int fullFrames = 0;
    // Three reports end the loop. With at least 20 ms a frame, 2000 frames cover 40 seconds, far
    // more than three intervals need.
    for (int frame = 0; frame < 2000 && DiagnosticCount() < 3; ++frame) {
        timer.Update();
        // A second call in the same frame stays within what is left.
        for (int call = 0; call < 2; ++call) {
            ScriptManager::StepGarbageCollection();
            const double spent = ScriptManager::GetFrameCollectionSeconds();
            // Counted after the second call only, so a frame adds at most one. The 1e-9 absorbs
            // rounding in the sum of seconds.
            overruns += call == 1 && spent > ScriptManager::kFrameCollectBudget + 1e-9;
            fullFrames += call == 1 && spent > ScriptManager::kFrameCollectBudget / 2;
        }
        // 200 ticks are 20 ms, so a third of a second passes within 17 frames.
        SteppingClock::Advance(200); // the rest of the frame
    }
    EXPECT_LE(overruns, 1);
    EXPECT_GT(fullFrames, 0) << "frames use their budget";
    EXPECT_EQ(DiagnosticCount(), 3) << "the partial collections go on, one every third of a second";
    EXPECT_LT(used(), before / 2) << "cycles of the collector finished";
}

TEST_F(ScriptCollectionTest, CommandsWithoutAStateOnlySetTheFlag)
{
    // With the state closed, the suspend flag still works because it is kept in the runtime and
    // not in Lua.
    ScriptManager::Shutdown();
    ScriptManager::CollectGarbage(100);
    EXPECT_TRUE(ScriptManagerInternals::Runtime().mbGCSuspended);
    ScriptManager::CollectGarbage(1);
    ScriptManager::CollectGarbage(300);
    ScriptManager::CollectGarbage(200);
    EXPECT_FALSE(ScriptManagerInternals::Runtime().mbGCSuspended);
    ScriptManager::CollectGarbage(1);
    EXPECT_TRUE(mCapture.Lines().empty());
}

} // namespace
} // namespace script_test

namespace script_test {
namespace {

TEST_F(ScriptCollectionTest, TheShellAndTheCacheReachTheRuntimeThroughTheirSeams)
{
    EngineInstallWithTypes<EngineLibrary::eScript> engine;
    ScriptRuntimeSeam& seam = ScriptRuntimeSeam::Get();
    EXPECT_FALSE(ScriptRuntimeSeam::IsStandIn());
    seam.CollectGarbage();
    EXPECT_EQ(mCapture.Lines(), (Lines{{2, "", "Forcing full Lua garbage collection..."}}));

    seam.Shutdown();
    EXPECT_EQ(ScriptManager::GetState(), nullptr);
    // A preference that is set but empty makes Startup build a state without loading a project
    // script.
    SetPreference("Project Script", "");
    seam.Startup();
    EXPECT_NE(ScriptManager::GetState(), nullptr);
    seam.RequestLoad("saved.lua", true);
    EXPECT_EQ(ScriptManager::GetPendingLoadName(), "saved.lua");
    // Withdraws the request so that the name does not stay pending for a later test.
    ScriptManager::RequestLoad("", false);
    ScriptRuntimeSeam::Install(nullptr);
}

} // namespace
} // namespace script_test
