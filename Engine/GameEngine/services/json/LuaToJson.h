#pragma once

#include <set>

#include "core/text/String.h"

struct lua_State;
struct yajl_gen_t;

// Writes one Lua value as pretty-printed JSON (a tab per level). Tables on
// the path being written are marked, so a table inside itself becomes null;
// a table met again elsewhere is written in full again. NaN and the
// infinities, which JSON cannot hold, are written as null, so every other key
// keeps its own value and the text always parses. Main thread.
class LuaToJson {
public:
    LuaToJson();
    ~LuaToJson();
    LuaToJson(const LuaToJson&) = delete;
    LuaToJson& operator=(const LuaToJson&) = delete;

    String ToJson(lua_State* L, int index);

private:
    static constexpr size_t kMaxDepth = 127;

    void WriteValue(lua_State* L, int index);
    void WriteTable(lua_State* L, int index);
    // A key the generator can take: strings, and numbers as their text.
    bool WriteKey(lua_State* L, int index);
    static bool IsArray(lua_State* L, int index);

    yajl_gen_t* mpGen;
    String mOutput;
    std::set<const void*> mEntered;
};
