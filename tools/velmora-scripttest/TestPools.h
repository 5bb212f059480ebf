#pragma once

#include "lua.h"

// The runner's hold on the engine's block pools, for scripts that show what
// the engine does when one runs out (none of them is an engine function):
//   TestPoolRunDry(name)   the pool of that name ("AnimationMixerValueInfo")
//                          may not grow, and every block it has free is taken
//                          and kept: its next allocation answers null; the
//                          number of blocks taken, or nil for no such pool
//   TestPoolRefill(name)   the blocks taken go back and the pool may grow
//                          again; true when it held blocks of that pool
// A pool left dry refills when the run ends.
namespace test_pools {

void Register(lua_State* L);
// Every pool run dry refilled.
void RefillAll();

} // namespace test_pools
