// Reading script objects and symbols back from Lua values, and the symbol
// comparison that scripts reach through SymbolMetaTable.

#include <cstring>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "meta/MetaOperations.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptConsole.h"
#include "script/ScriptManager.h"
#include "script/values/ScriptValueStack.h"

namespace {

using script_values::AbsoluteIndex;

void ReportBadObject(lua_State* L, int index, const char* why)
{
    String line = ScriptManager::GetErrorLocation(L);
    line += ": Parameter at index ";
    line += std::to_string(index);
    line += " is not a valid Z6 object! (";
    line += why;
    line += ")\n";
    ScriptConsoleWrite(0, "ScriptError", line);
}

// The symbol of a string or number, read from a copy so a number on the
// caller's stack stays a number.
Symbol SymbolOfText(lua_State* L, int index)
{
    lua_pushvalue(L, index);
    const char* text = lua_tostring(L, -1);
    const Symbol symbol(text ? text : "");
    lua_pop(L, 1);
    return symbol;
}

} // namespace

void ScriptManager::PushReference(lua_State* L, int ref)
{
    lua_State* main = GetState();
    if (!main) {
        lua_pushnil(L);
        return;
    }
    if (L == main) {
        lua_rawgeti(L, LUA_GLOBALSINDEX, ref);
        return;
    }
    lua_checkstack(main, 1);
    lua_rawgeti(main, LUA_GLOBALSINDEX, ref);
    lua_checkstack(L, 2);
    lua_xmove(main, L, 1);
}

void ScriptManager::PushInternedKey(lua_State* L, KeyRef key)
{
    PushReference(L, GetKeyRef(key));
    // A script may have written something else into the key's slot: the text
    // itself then, so no table is read or written under a wrong key.
    const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    if (text && std::strcmp(text, GetKeyText(key)) == 0)
        return;
    lua_pop(L, 1);
    lua_pushstring(L, GetKeyText(key));
}

String ScriptManager::GetErrorLocation(lua_State*)
{
    return String();
}

bool ScriptManager::IsScriptObjectParam(lua_State* L, int index)
{
    index = AbsoluteIndex(L, index);
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    lua_checkstack(L, 3);
    PushScriptObjectKey(L);
    lua_gettable(L, index);
    const bool found = ScriptObject::ToCell(L, -1, false) != nullptr;
    lua_pop(L, 1);
    return found;
}

Ptr<ScriptObject> ScriptManager::GetScriptObjectParam(lua_State* L, int index, bool quiet)
{
    const int given = index;
    index = AbsoluteIndex(L, index);
    const int type = lua_type(L, index);
    if (type == LUA_TNIL)
        return {};
    if (type != LUA_TTABLE) {
        ReportBadObject(L, given, "no table");
        return {};
    }
    lua_checkstack(L, 3);
    PushScriptObjectKey(L);
    lua_rawget(L, index);
    if (ScriptObject** cell = ScriptObject::ToCell(L, -1, false)) {
        Ptr<ScriptObject> object(*cell);
        lua_pop(L, 1);
        return object;
    }
    const bool missing = lua_isnil(L, -1);
    lua_pop(L, 1);
    // Any value that is not one of our userdata (a script can store anything
    // under the key) is refused like a value that is no userdata at all.
    if (!missing)
        ReportBadObject(L, given, "script object not userdata");
    else if (!quiet)
        ReportBadObject(L, given, "no script object");
    return {};
}

Symbol ScriptManager::GetSymbolParam(lua_State* L, int index)
{
    index = AbsoluteIndex(L, index);
    if (lua_isstring(L, index))
        return SymbolOfText(L, index);
    const Ptr<ScriptObject> object = GetScriptObjectParam(L, index, false);
    if (object && object->GetKind() == ScriptObject::eKindSymbol)
        return object->GetSymbol();
    String line = GetErrorLocation(L);
    line += ":Invalid Symbol\n";
    ScriptConsoleWrite(0, "ScriptError", line);
    return Symbol();
}

int ScriptManager::SymbolEquals(lua_State* L)
{
    // A script may call the metamethod itself with fewer operands.
    int n = lua_gettop(L);
    if (n < 2) {
        lua_settop(L, 2);
        n = 2;
    }
    const Symbol first = GetSymbolParam(L, n - 1);
    Symbol second;
    Ptr<ScriptObject> other;
    if (IsScriptObjectParam(L, n))
        other = GetScriptObjectParam(L, n, true);
    // Two symbol objects compare their symbols, not the first with the empty
    // text that a table would give.
    if (other && other->GetKind() == ScriptObject::eKindSymbol)
        second = other->GetSymbol();
    else if (lua_isstring(L, n))
        second = SymbolOfText(L, n);
    else
        second = Symbol("");
    lua_pop(L, 2);
    lua_pushboolean(L, first == second);
    return 1;
}

bool ScriptManager::AppendScriptObjectText(lua_State* L, int index, String& line)
{
    if (!IsScriptObjectParam(L, index))
        return false;
    const Ptr<ScriptObject> object = GetScriptObjectParam(L, index, false);
    if (!object)
        return true;
    if (object->GetKind() == ScriptObject::eKindSymbol) {
        // A symbol keeps no text.
        line += "symbol: \"\"";
        return true;
    }
    String name;
    if (object->GetObject())
        PerformMetaOperation(object->GetObject(), object->GetObjectDescription(), nullptr, eMetaOpGetObjectName,
                             &MetaOperation_GetObjectName, &name);
    line += "\"";
    line += name;
    line += "\"";
    return true;
}
