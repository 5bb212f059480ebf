// Script functions over the frame clock, the heap budget and the
// processor-cycle timer.

#include <cstdint>

#include "core/memory/Heap.h"
#include "lua.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/ScriptManager.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

// Taken while static data is initialised, so the timer measures from start-up
// until the first PerfReset.
uint64_t sPerfStartStamp = ScriptManager::ReadTicks();

double SecondsSincePerfStart(uint64_t now)
{
    // The unsigned difference is read as signed, so a reading slightly behind the start stamp
    // gives a small negative time and not a huge one: a start of 103 and a reading of 100 wrap
    // around to 2^64 - 3, which becomes -3 ticks.
    const int64_t ticks = static_cast<int64_t>(now - sPerfStartStamp);
    return static_cast<double>(ticks) * ScriptManager::GetSecondsPerTick();
}

int SetTimeScale(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const float scale = frame.StoredNumber(1, ScriptNumbers::kAny);
    frame.Clear();
    // Above 0 only (capped at 10); 0 or less leaves the scale as it is.
    if (!frame.Refused())
        GameEngine::GetFrameTimer().SetTimeScale(scale);
    return frame.Return();
}

int GetFrameNumber(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushinteger(L, GameEngine::GetFrameTimer().GetFrameNumber());
    return frame.Return();
}

int GetFrameTime(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushnumber(L, GameEngine::GetFrameTimer().GetFrameTime());
    return frame.Return();
}

int GetAverageFrameTime(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushnumber(L, GameEngine::GetFrameTimer().GetAverageFrameTime());
    return frame.Return();
}

int GetTotalTime(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushnumber(L, GameEngine::GetFrameTimer().GetTotalTime());
    return frame.Return();
}

// There is one start stamp for all scripts, so a reset in one script also restarts the time
// another is measuring.
int PerfReset(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    sPerfStartStamp = ScriptManager::ReadTicks();
    return frame.Return();
}

// Reads without moving the start, so repeated calls give a growing total since the last reset.
int PerfElapsed(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushnumber(L, static_cast<lua_Number>(SecondsSincePerfStart(ScriptManager::ReadTicks())));
    return frame.Return();
}

int PerfElapsedAndReset(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    // One reading serves as the end of this interval and the start of the next. A second reading
    // for the reset would lose the ticks spent between the two, and successive intervals would no
    // longer add up to the whole.
    const uint64_t now = ScriptManager::ReadTicks();
    const double seconds = SecondsSincePerfStart(now);
    sPerfStartStamp = now;
    lua_pushnumber(L, static_cast<lua_Number>(seconds));
    return frame.Return();
}

int GetHeapSizeMB(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    // Divided as floating point, so part megabytes survive: a budget of 1572864 gives 1.5.
    const double megabytes = static_cast<double>(GetHeapBudget()) / 1024.0 / 1024.0;
    lua_pushnumber(L, static_cast<lua_Number>(megabytes));
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupEngine);
}

// The entries are statics that join the engine group while they are constructed, before any script
// can call them. Each takes the group from Group(), which does not depend on another static of
// this file being ready.
ScriptBindingEntry sSetTimeScale(Group(), &SetTimeScale, "SetTimeScale");
ScriptBindingEntry sGetFrameNumber(Group(), &GetFrameNumber, "GetFrameNumber");
ScriptBindingEntry sGetFrameTime(Group(), &GetFrameTime, "GetFrameTime");
ScriptBindingEntry sGetAverageFrameTime(Group(), &GetAverageFrameTime, "GetAverageFrameTime");
ScriptBindingEntry sGetTotalTime(Group(), &GetTotalTime, "GetTotalTime");
ScriptBindingEntry sPerfReset(Group(), &PerfReset, "PerfReset");
ScriptBindingEntry sPerfElapsed(Group(), &PerfElapsed, "PerfElapsed");
ScriptBindingEntry sPerfElapsedAndReset(Group(), &PerfElapsedAndReset, "PerfElapsedAndReset");
ScriptBindingEntry sGetHeapSizeMB(Group(), &GetHeapSizeMB, "GetHeapSizeMB");

} // namespace
