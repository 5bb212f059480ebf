#pragma once

#include "lua.h"

namespace test_functions {

// TestSoundData(name): for the sound data the cache holds under `name` (made
// by what played it, never here): whether it waits in the open queue, whether
// it holds an open sound, and how many opens (file reads) it started; nothing
// when the cache holds no such data.
int SoundData(lua_State* L);

} // namespace test_functions
