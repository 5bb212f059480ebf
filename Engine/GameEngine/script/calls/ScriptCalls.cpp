// The calls engine code makes into the game's scripts: by global name or by
// reference, as a new script thread or as a plain protected call.

#include "lauxlib.h"
#include "lua.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"

namespace {

// Every engine call pushes a function and at most two arguments.
constexpr int kCallSlots = 4;

// A stack index counted from the bottom; 0 when it names no value.
int AbsoluteIndex(lua_State* L, int index)
{
    const int top = lua_gettop(L);
    if (index < 0)
        index = top + index + 1;
    return index >= 1 && index <= top ? index : 0;
}

// Puts the stack top back where it was when a call is over.
class StackScope {
public:
    explicit StackScope(lua_State* L) : mpState(L), mTop(lua_gettop(L)) {}
    ~StackScope() { lua_settop(mpState, mTop); }
    StackScope(const StackScope&) = delete;
    StackScope& operator=(const StackScope&) = delete;

private:
    lua_State* mpState;
    int mTop;
};

// The raw global of that name on top of L.
void PushRawGlobal(lua_State* L, const String& name)
{
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
}

// lua_gettable of the value at 1 with the key at 2, for a protected call.
int GetTableField(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

} // namespace

void ScriptManager::PushField(lua_State* L, int index, const char* name)
{
    const int value = AbsoluteIndex(L, index);
    lua_checkstack(L, 4);
    if (value == 0) {
        lua_pushnil(L);
        return;
    }
    lua_pushcfunction(L, &GetTableField);
    lua_pushvalue(L, value);
    lua_pushstring(L, name);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        ReportErrorOnTop(L, name);
        lua_pushnil(L);
    }
}

void ScriptManager::PushGlobal(lua_State* L, const char* name)
{
    lua_checkstack(L, 1);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    PushField(L, -1, name);
    lua_remove(L, -2);
}

void ScriptManager::ReportErrorOnTop(lua_State* L, const char* where)
{
    const char* text = lua_tostring(L, -1);
    String line = where;
    line += ": ";
    line += text ? text : "(an error that is no text)";
    line += "\n";
    lua_pop(L, 1);
    ScriptConsoleWrite(0, "ScriptError", line);
}

bool ScriptManager::FunctionExists(const String& name)
{
    lua_State* L = GetState();
    if (!L || name.empty() || !lua_checkstack(L, 2))
        return false;
    PushRawGlobal(L, name);
    const bool exists = lua_type(L, -1) == LUA_TFUNCTION;
    lua_pop(L, 1);
    return exists;
}

bool ScriptManager::PushGlobalFunction(lua_State* L, const String& name, int* index)
{
    if (!L || !GetState() || !lua_checkstack(L, kCallSlots))
        return false;
    PushRawGlobal(L, name);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        ScriptConsoleWrite(0, "ScriptError", "Function \"" + name + "\" does not exist.\n");
        return false;
    }
    if (index)
        *index = lua_gettop(L);
    return true;
}

void ScriptManager::ExecuteCall(lua_State* L, int index)
{
    if (!L || !GetState())
        return;
    const int f = AbsoluteIndex(L, index);
    if (f == 0)
        return;
    if (sRuntimeState.mbThreadCalls) {
        const Ptr<ScriptObject> thread = StartThread(L, f);
        // A call that ran to its end gives its coroutine back to the collector
        // now rather than at the frame's reaping, so a frame of many calls
        // (input events) keeps few of them alive.
        if (thread && thread->GetRunState() == ScriptObject::eDead && thread->GetRefCount() == 1)
            thread->ReleaseCoroutineRef();
    } else
        lua_pcall(L, lua_gettop(L) - f, LUA_MULTRET, 0);
    // What the call left (results, an error text) goes with the function.
    lua_settop(L, f - 1);
}

void ScriptManager::ExecuteFunction(const String& name)
{
    lua_State* L = GetState();
    int f = 0;
    if (PushGlobalFunction(L, name, &f))
        ExecuteCall(L, f);
}

void ScriptManager::CallFunctionWithObjects(const String& name, Ptr<ScriptObject> a, Ptr<ScriptObject> b)
{
    lua_State* L = GetState();
    int f = 0;
    if (!PushGlobalFunction(L, name, &f))
        return;
    if (a)
        a->PushToLua(L, false);
    if (b)
        b->PushToLua(L, false);
    // The call may destroy the objects' owners, which delete their script
    // objects whatever their counts: let go of them first.
    a = Ptr<ScriptObject>();
    b = Ptr<ScriptObject>();
    ExecuteCall(L, f);
}

void ScriptManager::CallFunctionNoThread(const String& name)
{
    lua_State* L = GetState();
    if (!L)
        return;
    StackScope scope(L);
    if (PushGlobalFunction(L, name, nullptr))
        lua_pcall(L, 0, LUA_MULTRET, 0);
}

int ScriptManager::ReferenceFunction(const String& name)
{
    lua_State* L = GetState();
    if (!L || name.empty() || !lua_checkstack(L, 2))
        return 0;
    PushRawGlobal(L, name);
    if (lua_type(L, -1) != LUA_TFUNCTION)
        ScriptConsoleWrite(0, "ScriptOutput", "Lua Function " + name + " can not be found!\n");
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    return TakeReference(L);
}

void ScriptManager::CallReferenceWithString(int ref, const String& text)
{
    lua_State* L = GetState();
    if (!L || !lua_checkstack(L, kCallSlots))
        return;
    StackScope scope(L);
    PushReference(L, ref);
    lua_pushlstring(L, text.data(), text.size());
    lua_pcall(L, 1, LUA_MULTRET, 0);
}

void ScriptManager::ExecuteReferenceWithString(int ref, const String& text)
{
    lua_State* L = GetState();
    if (!L || !lua_checkstack(L, kCallSlots))
        return;
    PushReference(L, ref);
    const int f = lua_gettop(L);
    lua_pushlstring(L, text.data(), text.size());
    ExecuteCall(L, f);
}

void ScriptManager::ExecuteReferenceWithStrings(int ref, const String& a, const String& b)
{
    lua_State* L = GetState();
    if (!L || !lua_checkstack(L, kCallSlots))
        return;
    PushReference(L, ref);
    const int f = lua_gettop(L);
    lua_pushlstring(L, a.data(), a.size());
    lua_pushlstring(L, b.data(), b.size());
    ExecuteCall(L, f);
}

int ScriptManager::CallOnStack(lua_State* L, int index)
{
    if (!L)
        return LUA_ERRRUN;
    const int f = AbsoluteIndex(L, index);
    if (f == 0) {
        // Nothing to call: the caller still finds an error text on top.
        lua_pushliteral(L, "no function on the stack");
        return LUA_ERRRUN;
    }
    return lua_pcall(L, lua_gettop(L) - f, LUA_MULTRET, 0);
}

void ScriptManager::MoveValues(lua_State* from, lua_State* to, int n)
{
    if (!from || !to || from == to || n <= 0)
        return;
    // Never more than `from` holds: lua_xmove does not check.
    if (n > lua_gettop(from))
        n = lua_gettop(from);
    lua_checkstack(to, n + 1);
    lua_xmove(from, to, n);
}
