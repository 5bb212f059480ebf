#pragma once

#include "core/text/String.h"
#include "lua.h"

namespace script_values {

// A stack index that stays valid while values are pushed above it.
inline int AbsoluteIndex(lua_State* L, int index)
{
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

// The text of a string or number, read from a copy so a number on the
// caller's stack stays a number; empty for any other value.
inline String TextOf(lua_State* L, int index)
{
    lua_pushvalue(L, index);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    String result = text ? String(text, length) : String();
    lua_pop(L, 1);
    return result;
}

} // namespace script_values
