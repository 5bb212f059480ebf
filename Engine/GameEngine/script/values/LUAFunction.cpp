/*
 * Keeps a Lua value alive for the engine through an integer reference in the main state's globals
 * table, and calls it later. The constructors join the shared live list and then take a reference
 * from a stack slot or a global. PushFunction turns that reference back into a stack value, which
 * the two call methods hand to ScriptManager::ExecuteCall. A reference of -1 or a missing main
 * state turns a call into a no-op.
 */
#include "script/values/LUAFunction.h"

#include "lauxlib.h"
#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "script/ScriptManager.h"

namespace {

LUAFunction::LiveList& Live()
{
    // Built on first use, so a LUAFunction constructed during static initialisation already finds
    // its list.
    static LUAFunction::LiveList sList;
    return sList;
}

} // namespace

LUAFunction::LUAFunction()
{
    mCallForm = kCallForm;
    Live().Insert(nullptr, this);
}

LUAFunction::LUAFunction(const String& functionName) : LUAFunction()
{
    SetFunctionName(functionName);
}

// The top value is popped whichever index was referenced, so the caller must have pushed it.
// Without a state nothing is popped.
LUAFunction::LUAFunction(int mainStateIndex) : LUAFunction()
{
    lua_State* L = ScriptManager::GetState();
    if (!L)
        return;
    ReferenceFromStack(L, mainStateIndex);
    lua_settop(L, -2);
}

LUAFunction::LUAFunction(lua_State* L, int index) : LUAFunction()
{
    ReferenceFromStack(L, index);
}

LUAFunction::~LUAFunction()
{
    Live().Remove(this);
}

void* LUAFunction::operator new(size_t size) noexcept
{
    return TypeBlockPool<LUAFunction>::Get().Alloc(size, kBlockPool.mName);
}

void LUAFunction::operator delete(void* block)
{
    TypeBlockPool<LUAFunction>::Get().Free(block);
}

bool LUAFunction::IsEqual(const FunctionBase* other) const
{
    const auto* function = dynamic_cast<const LUAFunction*>(other);
    if (!function)
        return false;
    // Equal numbers settle it without Lua, so two callbacks that hold no function (-1 and -1) are
    // equal even when there is no state.
    if (function->mLuaRef == mLuaRef)
        return true;
    lua_State* L = ScriptManager::GetState();
    if (!L)
        return false;
    // The same function referenced twice has two different numbers, so the values themselves are
    // compared. Raw equality runs no metamethod, and both values are popped again.
    lua_checkstack(L, 2);
    lua_rawgeti(L, LUA_GLOBALSINDEX, mLuaRef);
    lua_rawgeti(L, LUA_GLOBALSINDEX, function->mLuaRef);
    const bool equal = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return equal;
}

MetaClassDescription* LUAFunction::GetArgumentDescription() const
{
    return GetMetaClassDescription<LUAFunction>();
}

int LUAFunction::PushFunction() const
{
    lua_State* L = ScriptManager::GetState();
    if (mLuaRef == -1 || !L)
        return 0;
    // Three slots cover the function and the two arguments a key callback adds above it.
    lua_checkstack(L, 3);
    lua_rawgeti(L, LUA_GLOBALSINDEX, mLuaRef);
    return lua_gettop(L);
}

void LUAFunction::Call(void* value, MetaClassDescription* valueDescription)
{
    // The absolute index marks where the call begins; the argument is pushed above it.
    const int function = PushFunction();
    if (function == 0)
        return;
    lua_State* L = ScriptManager::GetState();
    ScriptManager::PushMetaValue(L, value, valueDescription);
    // The function may release or delete this callback: nothing after this.
    ScriptManager::ExecuteCall(L, function);
}

void LUAFunction::CallWithoutArguments()
{
    if (const int function = PushFunction())
        ScriptManager::ExecuteCall(ScriptManager::GetState(), function);
}

void LUAFunction::ReferenceFromStack(lua_State* L, int index)
{
    lua_State* main = ScriptManager::GetState();
    if (!main || !L)
        return;
    // A second reference would leak the first.
    if (mLuaRef != -1)
        ScriptManager::ReleaseReference(mLuaRef);
    lua_checkstack(L, 1);
    lua_pushvalue(L, index);
    // References are taken on the main state, so a value from another Lua thread is first moved
    // across. The move also removes the copy from L, leaving its stack height unchanged.
    if (L != main) {
        lua_checkstack(main, 2);
        lua_xmove(L, main, 1);
    }
    mLuaRef = ScriptManager::TakeReference(main);
}

void LUAFunction::SetFunctionName(const String& functionName)
{
    // The qualified call skips the override: a key callback's own ReleaseReference would leave its
    // set and delete the object that is being renamed here.
    LUAFunction::ReleaseReference();
    lua_State* L = ScriptManager::GetState();
    if (functionName.empty() || !L)
        return;
    lua_checkstack(L, 1);
    ScriptManager::PushGlobal(L, functionName.c_str());
    mLuaRef = ScriptManager::TakeReference(L);
}

void LUAFunction::ReleaseReference()
{
    lua_State* L = ScriptManager::GetState();
    if (mLuaRef != -1 && L)
        ScriptManager::ReleaseReference(mLuaRef);
    // Reset even when the state is gone, so an old number is not used with a later state.
    mLuaRef = -1;
}

void LUAFunction::ReleaseAll()
{
    LUAFunction* function = Live().GetHead();
    while (function) {
        // A key callback is deleted by its set while it releases.
        LUAFunction* next = LiveList::Next(function);
        function->ReleaseReference();
        function = next;
    }
}

const LUAFunction::LiveList& LUAFunction::GetLiveList()
{
    return Live();
}
