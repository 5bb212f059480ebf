#pragma once

#include "lua.h"

// The runner's looks into the engine that test scripts take through
// functions of the runner (none of them is an engine function):
//   TestSoundData(name)   for the sound data the cache holds under `name`
//                         (made by what played it, never here): whether it
//                         waits in the open queue, whether it holds an open
//                         sound, and how many opens (file reads) it started;
//                         nothing when the cache holds no such data
class TestProbes {
public:
    // The functions, into the script state.
    static void Register(lua_State* L);

private:
    static int SoundData(lua_State* L);
};
