#pragma once

struct lua_State;

// The text group's setter of an agent's words ("Text String"); the rest of
// the group comes with the text object functions.
int TextSet(lua_State* L);
