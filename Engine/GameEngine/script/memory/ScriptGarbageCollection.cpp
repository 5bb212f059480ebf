#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "core/time/ClockSources.h"
#include "lua.h"
#include "script/ScriptManager.h"
#include "script/ScriptManagerInternals.h"
#include "script/state/ScriptConsole.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

constexpr double kCollectSpacing = 1.0 / 3.0; // seconds between partial collections
constexpr double kCollectSlice = 1.0 / 30.0;  // seconds one partial collection may take

// A partial collection under way: its slice is spent over as many frames as
// the frame budget needs, so no frame stalls for the whole slice.
struct PartialCollection {
    bool mbActive = false;
    double mSpent = 0.0; // of the slice
    int mFrame = -1;
    double mFrameSpent = 0.0;
    // The longest step of the collector's current cycle and of the one
    // before: a step that might not fit what is left of the frame's budget
    // waits for the next frame. Kept for whole cycles, since the longest
    // step (the end of the marking, which goes over every live thread) comes
    // once per cycle, after thousands of short ones.
    double mCycleLongest = 0.0;
    double mPreviousCycleLongest = 0.0;
    double LongestStep() const { return std::max(mCycleLongest, mPreviousCycleLongest); }
};
PartialCollection sPartial;

int CurrentFrame()
{
    return GameEngine::GetFrameTimer().GetFrameNumber();
}

// Free blocks of the "ScriptObject" pool, for the diagnostics only.
int LuaGetRemainingPoolObjects()
{
    for (BlockPool* pool = BlockPool::GetFirstPool(); pool; pool = pool->GetNextPool()) {
        if (std::strcmp(pool->GetName(), "ScriptObject") == 0)
            return static_cast<int>((pool->GetCapacityBytes() - pool->GetUsedBytes()) / pool->GetBlockSize());
    }
    return 0;
}

double SecondsSince(uint64_t tick)
{
    return static_cast<double>(ScriptManager::ReadTicks() - tick) * ScriptManager::GetSecondsPerTick();
}

int64_t sLuaBudgetOverride = 0;

// A block of the main heap, counted. A growing request is refused past the
// budget unless Lua has nobody to report the failure to.
void* MainHeapAlloc(size_t size, bool growing)
{
    if (growing && !lua_isallocunprotected() &&
        ScriptManagerInternals::Runtime().mLuaInMainHeap + int64_t(size) > ScriptManager::GetLuaMemoryBudget())
        return nullptr;
    void* block = Heap::Alloc(size);
    if (block)
        ScriptManagerInternals::Runtime().mLuaInMainHeap += static_cast<int64_t>(Heap::GetBlockSize(block));
    return block;
}

void MainHeapFree(void* block)
{
    ScriptManagerInternals::Runtime().mLuaInMainHeap -= static_cast<int64_t>(Heap::GetBlockSize(block));
    Heap::Free(block);
}

void FreeLuaBlock(void* block)
{
    if (ScriptManagerInternals::Runtime().mLuaHeap.Contains(block))
        ScriptManagerInternals::Runtime().mLuaHeap.Free(block);
    else
        MainHeapFree(block);
}

// A new block of the given size by the small/large rule, with the old
// block's bytes; the old block is left for the caller to free.
void* NewLuaBlock(const void* old, size_t oldSize, size_t newSize)
{
    if (newSize < ScriptManager::kLargeBlock) {
        if (void* block = ScriptManagerInternals::Runtime().mLuaHeap.Realloc(nullptr, newSize)) {
            if (old)
                std::memcpy(block, old, oldSize < newSize ? oldSize : newSize);
            return block;
        }
    }
    void* block = MainHeapAlloc(newSize, newSize > oldSize || !old);
    if (block && old)
        std::memcpy(block, old, oldSize < newSize ? oldSize : newSize);
    return block;
}

struct GcCall {
    int mWhat;
    int mData;
    int mResult;
};

int CallGc(lua_State* L)
{
    auto* call = static_cast<GcCall*>(lua_touserdata(L, 1));
    call->mResult = lua_gc(L, call->mWhat, call->mData);
    return 0;
}

// lua_gc in protected mode: whatever a collection raises (a finaliser runs
// protected already) is reported, and the engine goes on.
int ProtectedGc(lua_State* L, int what, int data)
{
    GcCall call{what, data, 0};
    if (lua_cpcall(L, &CallGc, &call) != 0)
        ScriptManager::ReportErrorOnTop(L, "Lua collection");
    return call.mResult;
}

// A finaliser (a __gc a script gave the collector's metatable) that failed.
void ReportFinalizerError(lua_State*, const char* message)
{
    ScriptConsoleWrite(0, "ScriptError",
                       std::string("Lua finaliser: ") + (message ? message : "(an error that is no text)") + "\n");
}

} // namespace

void ScriptManager::InstallCollectorHooks()
{
    lua_setfinalizererrorhook(&ReportFinalizerError);
}

ScriptRuntimeState ScriptManager::sRuntimeState;

int64_t ScriptManager::GetLuaMemoryBudget()
{
    if (sLuaBudgetOverride > 0)
        return sLuaBudgetOverride;
    return int64_t(GetHeapBudget()) / 2 - int64_t(ScriptHeap::kRegionBytes);
}

void ScriptManager::SetLuaMemoryBudget(int64_t bytes)
{
    sLuaBudgetOverride = bytes > 0 ? bytes : 0;
}

uint64_t ScriptManager::ReadTicks()
{
    return ClockSources::Get().ReadTimeStamp();
}

double ScriptManager::GetSecondsPerTick()
{
    return CpuClock::GetInstance().GetSecondsPerTick();
}

void* ScriptManager::LuaAlloc(void*, void* block, size_t oldSize, size_t newSize)
{
    if (newSize == oldSize)
        return block;
    if (newSize == 0) {
        if (block)
            FreeLuaBlock(block);
        return nullptr;
    }
    if (block && !sRuntimeState.mLuaHeap.Contains(block)) {
        void* moved = NewLuaBlock(block, oldSize, newSize);
        if (moved)
            MainHeapFree(block);
        return moved;
    }
    if (newSize < kLargeBlock) {
        // The region resizes or moves the block itself.
        if (void* resized = sRuntimeState.mLuaHeap.Realloc(block, newSize))
            return resized;
    }
    void* moved = MainHeapAlloc(newSize, newSize > oldSize || !block);
    if (moved && block) {
        std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
        sRuntimeState.mLuaHeap.Free(block);
    }
    return moved;
}

bool ScriptManager::IsLuaMemoryLow(int64_t inMainHeap, float heapFill)
{
    return inMainHeap >= kLowMainHeapBytes || heapFill >= kLowHeapFill;
}

bool ScriptManager::IsLuaMemoryLow()
{
    return IsLuaMemoryLow(sRuntimeState.mLuaInMainHeap, sRuntimeState.mLuaHeap.GetPercentUsed());
}

double ScriptManager::GetFrameCollectionSeconds()
{
    return sPartial.mFrame == CurrentFrame() ? sPartial.mFrameSpent : 0.0;
}

void ScriptManager::StepGarbageCollection(bool evenWhenSuspended)
{
    lua_State* L = GetState();
    if ((sRuntimeState.mbGCSuspended && !evenWhenSuspended) || !L) {
        sPartial.mbActive = false;
        return;
    }
    if (!IsLuaMemoryLow()) {
        if (sPartial.mbActive) {
            sPartial.mbActive = false;
            sRuntimeState.mLastPartialCollect = ReadTicks();
        }
        return;
    }
    if (!sPartial.mbActive) {
        if (SecondsSince(sRuntimeState.mLastPartialCollect) <= kCollectSpacing)
            return;
        std::ostringstream text; // the classic locale: never "0,8"
        text << "Lua memory is low, running partial collection...\n"
             << "  sLuaInMainHeap() " << sRuntimeState.mLuaInMainHeap << "\n"
             << "  sLuaHeap.GetPercentUsed()    " << sRuntimeState.mLuaHeap.GetPercentUsed() << "\n"
             << "  LuaGetRemainingPoolObjects() " << LuaGetRemainingPoolObjects() << "\n";
        ScriptConsoleWrite(1, nullptr, text.str());
        sPartial.mbActive = true;
        sPartial.mSpent = 0.0;
    }
    if (const int frame = CurrentFrame(); frame != sPartial.mFrame) {
        sPartial.mFrame = frame;
        sPartial.mFrameSpent = 0.0;
    }

    bool finished = false;
    for (;;) {
        const double room = std::min(kFrameCollectBudget - sPartial.mFrameSpent, kCollectSlice - sPartial.mSpent);
        if (kCollectSlice - sPartial.mSpent <= 0.0) {
            finished = true;
            break;
        }
        // The first step of a frame always runs, so the collection moves on.
        if (room <= 0.0 || (sPartial.mFrameSpent > 0.0 && sPartial.LongestStep() > room))
            break;
        const uint64_t start = ReadTicks();
        const bool cycleDone = ProtectedGc(L, LUA_GCSTEP, 1) == 1;
        const double took = SecondsSince(start);
        sPartial.mFrameSpent += took;
        sPartial.mSpent += took;
        // A step longer than the whole budget overruns the frame wherever it
        // runs (or the thread lost the processor in it): left out, it cannot
        // hold every later frame to a single step.
        if (took <= kFrameCollectBudget)
            sPartial.mCycleLongest = std::max(sPartial.mCycleLongest, took);
        if (cycleDone) {
            // A step stretched by the thread losing the processor is
            // forgotten after two cycles.
            sPartial.mPreviousCycleLongest = sPartial.mCycleLongest;
            sPartial.mCycleLongest = 0.0;
        }
        if (cycleDone || !IsLuaMemoryLow()) {
            finished = true;
            break;
        }
    }
    if (finished) {
        sPartial.mbActive = false;
        sRuntimeState.mLastPartialCollect = ReadTicks();
    }
}

void ScriptManager::CollectGarbage(int command)
{
    lua_State* L = GetState();
    if (command == 100) {
        sRuntimeState.mbGCSuspended = true;
        if (L)
            ProtectedGc(L, LUA_GCSTOP, 0);
        return;
    }
    if (command == 200) {
        sRuntimeState.mbGCSuspended = false;
        if (L)
            ProtectedGc(L, LUA_GCRESTART, 0);
        return;
    }
    if (sRuntimeState.mbGCSuspended && command != 300)
        return;
    if (L) {
        if (command == 1) {
            ScriptConsoleWrite(2, nullptr, "Forcing full Lua garbage collection...\n");
            ProtectedGc(L, LUA_GCCOLLECT, 0);
            sRuntimeState.mLastPartialCollect = ReadTicks();
        } else {
            StepGarbageCollection(true);
        }
    }
    // A step re-arms Lua's collector.
    if (sRuntimeState.mbGCSuspended && L)
        ProtectedGc(L, LUA_GCSTOP, 0);
}
