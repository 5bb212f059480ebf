#pragma once

struct lua_State;

// The runner's own functions for test scripts, none of them an engine
// function: looks into the engine (TestProbes.h), block pools run dry
// (TestPools.h) and one dialog's state cleared (TestDialogs.h).
void RegisterTestFunctions(lua_State* L);
