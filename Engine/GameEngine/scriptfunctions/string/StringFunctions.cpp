// The string and symbol group: path splitting as the file system splits
// names, and the comparison of name keys, which compare by their 64-bit
// value, so the letter case of a text never matters.

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/ScriptManager.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// The text up to and including the last '\' (else '/'); "" without one.
int StringPath(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String directory = frame.Text(1).Directory();
    frame.Clear();
    lua_pushlstring(L, directory.c_str(), directory.size());
    return frame.Return();
}

// The text after the last '\' (else '/'); the whole text without one.
int StringFilename(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1).FileName();
    frame.Clear();
    lua_pushlstring(L, name.c_str(), name.size());
    return frame.Return();
}

int SymbolCompare(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Symbol first = ScriptManager::GetSymbolParam(L, 1);
    const Symbol second = ScriptManager::GetSymbolParam(L, 2);
    frame.Clear();
    lua_pushboolean(L, first == second);
    return frame.Return();
}

int SymbolStringCompare(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Symbol name = ScriptManager::GetSymbolParam(L, 1);
    const Symbol text = frame.SymbolOf(2);
    frame.Clear();
    lua_pushboolean(L, name == text);
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupString);
ScriptBindingEntry sStringPath(sGroup, &StringPath, "StringPath");
ScriptBindingEntry sStringFilename(sGroup, &StringFilename, "StringFilename");
ScriptBindingEntry sSymbolCompare(sGroup, &SymbolCompare, "SymbolCompare");
ScriptBindingEntry sSymbolStringCompare(sGroup, &SymbolStringCompare, "SymbolStringCompare");

} // namespace
