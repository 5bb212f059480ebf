#pragma once

#include "lua.h"

// The runner's hold on the engine's block pools, for scripts that show what
// the engine does when one runs out. A pool left dry refills when the run
// ends.
namespace test_functions {

// TestPoolRunDry(name): the pool of that name ("AnimationMixerValueInfo") may
// not grow, and every block it has free is taken and kept: its next
// allocation answers null. The number of blocks taken, or nil for no such
// pool.
int PoolRunDry(lua_State* L);
// TestPoolRefill(name): the blocks taken go back and the pool may grow again;
// true when it held blocks of that pool.
int PoolRefill(lua_State* L);
// Every pool run dry refilled.
void RefillAllPools();

} // namespace test_functions
