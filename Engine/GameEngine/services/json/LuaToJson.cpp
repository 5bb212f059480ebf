/*
 * Turns a Lua value into JSON text by walking it recursively through one yajl generator:
 * WriteValue emits simple values and hands tables to WriteTable, which calls WriteValue again for
 * the members. The generator and the set of open tables are shared by the whole walk, so ToJson
 * empties both before it returns. The table walkers push values of their own, so ToJson first
 * makes a relative stack index absolute.
 */
#include "services/json/LuaToJson.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include <yajl/yajl_gen.h>

#include "lua.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"

namespace {

// The text of a Lua number as "%g" lays it out, in any locale.
size_t NumberText(lua_Number value, char* out, size_t size)
{
    // The value goes through float and keeps six significant digits: 0.1 gives 0.1, and 1234567
    // gives 1.23457e+06. No terminating zero is written, so the returned length is the text's only
    // end.
    const auto result = std::to_chars(out, out + size, double(float(value)), std::chars_format::general, 6);
    return size_t(result.ptr - out);
}

} // namespace

LuaToJson::LuaToJson() : mpGen(yajl_gen_alloc(nullptr))
{
    yajl_gen_config(mpGen, yajl_gen_beautify, 1);
    yajl_gen_config(mpGen, yajl_gen_indent_string, "\t");
}

LuaToJson::~LuaToJson()
{
    yajl_gen_free(mpGen);
}

String LuaToJson::ToJson(lua_State* L, int index)
{
    mOutput.clear();
    mEntered.clear();
    // With five values on the stack, -1 becomes 5; a pseudo-index (LUA_REGISTRYINDEX or below)
    // does not count from the top and stays as it is.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    WriteValue(L, index);
    const unsigned char* buffer = nullptr;
    size_t length = 0;
    yajl_gen_get_buf(mpGen, &buffer, &length);
    // The buffer belongs to the generator and is emptied below, so the text is copied out first.
    mOutput.assign(reinterpret_cast<const char*>(buffer), length);
    yajl_gen_clear(mpGen);
    // A value written alone leaves the generator complete: start again.
    yajl_gen_reset(mpGen, nullptr);
    mEntered.clear();
    return mOutput;
}

void LuaToJson::WriteValue(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: yajl_gen_bool(mpGen, lua_toboolean(L, index)); break;
    case LUA_TNUMBER: {
        // JSON has no NaN or infinity: such a number is null, so that its
        // key (or its place in an array) still holds a value.
        const lua_Number value = lua_tonumber(L, index);
        if (std::isfinite(double(value))) {
            char text[32];
            yajl_gen_number(mpGen, text, NumberText(value, text, sizeof text));
        } else {
            yajl_gen_null(mpGen);
        }
        break;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        yajl_gen_string(mpGen, reinterpret_cast<const unsigned char*>(text), length);
        break;
    }
    case LUA_TTABLE: WriteTable(L, index); break;
    default: yajl_gen_null(mpGen); break;
    }
}

bool LuaToJson::WriteKey(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return yajl_gen_string(mpGen, reinterpret_cast<const unsigned char*>(text), length) == yajl_gen_status_ok;
    }
    if (lua_type(L, index) == LUA_TNUMBER) {
        char text[32];
        const size_t length = NumberText(lua_tonumber(L, index), text, sizeof text);
        return yajl_gen_string(mpGen, reinterpret_cast<const unsigned char*>(text), length) == yajl_gen_status_ok;
    }
    return false;
}

// An array is a table whose keys lua_next yields as 1, 2, 3 in that very order; keys 1 and 3 fail
// at the second step, where 2 is expected. The same keys met in another order make a map. An empty
// table passes and is written as an array.
bool LuaToJson::IsArray(lua_State* L, int index)
{
    constexpr double kEpsilon = 1.0 / 8388608.0; // 2^-23
    double count = 1.0;
    bool array = true;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) != LUA_TNUMBER || std::fabs(double(lua_tonumber(L, -1)) - count) > kEpsilon) {
            array = false;
            // A finished walk ends with lua_next popping the key; leaving early, the loop must do
            // it to keep the stack level.
            lua_pop(L, 1);
            break;
        }
        count += 1.0;
    }
    return array;
}

void LuaToJson::WriteTable(lua_State* L, int index)
{
    if (ScriptManager::IsScriptObjectParam(L, index)) {
        Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, index, true);
        if (!object) {
            yajl_gen_null(mpGen);
        } else if (object->GetKind() == ScriptObject::eKindSymbol) {
            char text[32];
            const int length = std::snprintf(text, sizeof text, "#symbol:%016" PRIX64, object->GetSymbol().mCrc64);
            yajl_gen_string(mpGen, reinterpret_cast<const unsigned char*>(text), size_t(length));
        } else {
            String text = "#scriptObject:";
            text += char(object->GetKind());
            yajl_gen_string(mpGen, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        }
        return;
    }
    const void* identity = lua_topointer(L, index);
    // Past the generator's depth it would refuse the container anyway.
    if (mEntered.count(identity) != 0 || mEntered.size() >= kMaxDepth) {
        yajl_gen_null(mpGen);
        return;
    }
    // Room for the traversal's key and value, and the nested table's.
    if (!lua_checkstack(L, 4)) {
        yajl_gen_null(mpGen);
        return;
    }
    mEntered.insert(identity);
    const bool array = IsArray(L, index);
    if (array)
        yajl_gen_array_open(mpGen);
    else
        yajl_gen_map_open(mpGen);
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        const int value = lua_gettop(L);
        if (array) {
            WriteValue(L, value);
        } else {
            // The key is written from a copy: lua_tolstring must not turn the
            // traversal's own key into a string.
            lua_pushvalue(L, value - 1);
            // A boolean or table key is refused with nothing written, and its value must then be
            // skipped too, or the generator would take that value for a key.
            if (WriteKey(L, lua_gettop(L)))
                WriteValue(L, value);
            lua_pop(L, 1);
        }
        // The key stays on the stack: lua_next goes on from it.
        lua_pop(L, 1);
    }
    if (array)
        yajl_gen_array_close(mpGen);
    else
        yajl_gen_map_close(mpGen);
    mEntered.erase(identity);
}
