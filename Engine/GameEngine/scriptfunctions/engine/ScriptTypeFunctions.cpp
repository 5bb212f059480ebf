// Script functions about values: type names, script-object checks and
// symbols.

#include "lua.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/values/PushToLua.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// Lua functions that report what kind of value a script passed and turn text into symbols. Each
// opens a ScriptFunctionFrame, reads its arguments into C++ values, clears the stack and pushes
// its answer, so frame.Return hands back just that answer. Reading has to come before frame.Clear,
// which drops the arguments. The binding entries at the end publish the functions in the engine
// group.
const char* LuaTypeText(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return "boolean";
    case LUA_TLIGHTUSERDATA: return "lightuserdata";
    case LUA_TNUMBER: return "number";
    case LUA_TSTRING: return "string";
    case LUA_TFUNCTION: return "function";
    case LUA_TUSERDATA: return "userdata";
    case LUA_TTHREAD: return "thread";
    // A script object is also a Lua table, so it gives "" here, which sends TypeName on to ask the
    // object itself.
    case LUA_TTABLE: return ScriptManager::IsScriptObjectParam(L, index) ? "" : "table";
    default: return "";
    }
}

int TypeName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    String result = frame.Has(1) ? String(LuaTypeText(L, 1)) : String();
    if (result.empty()) {
        // Reached for a script object, a missing argument or an unlisted Lua type; when no object
        // is found the script gets "" rather than nil.
        const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, 1, false);
        if (object)
            result = object->GetTypeName();
    }
    frame.Clear();
    lua_pushlstring(L, result.data(), result.size());
    return frame.Return();
}

int IsScriptObject(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool is = ScriptManager::IsScriptObjectParam(L, 1);
    frame.Clear();
    lua_pushboolean(L, is);
    return frame.Return();
}

int ValidateZ6Object(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // Stricter than IsScriptObject: the argument must actually resolve to an object, not just pass
    // the parameter test.
    const bool valid = static_cast<bool>(ScriptManager::GetScriptObjectParam(L, 1, false));
    frame.Clear();
    lua_pushboolean(L, valid);
    return frame.Return();
}

// Symbols keep only their hash, so there is no text to give back.
int SymbolToString(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    ScriptManager::GetSymbolParam(L, 1);
    frame.Clear();
    lua_pushstring(L, "");
    return frame.Return();
}

int StringToSymbol(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Symbol symbol = frame.SymbolOf(1);
    frame.Clear();
    PushSymbolToLua(L, symbol);
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupEngine);
}

// Each entry goes to the head of its group, so reordering these lines changes the published order.
ScriptBindingEntry sTypeName(Group(), &TypeName, "TypeName");
ScriptBindingEntry sIsScriptObject(Group(), &IsScriptObject, "IsScriptObject");
ScriptBindingEntry sValidateZ6Object(Group(), &ValidateZ6Object, "ValidateZ6Object");
ScriptBindingEntry sSymbolToString(Group(), &SymbolToString, "SymbolToString");
ScriptBindingEntry sStringToSymbol(Group(), &StringToSymbol, "StringToSymbol");

} // namespace
