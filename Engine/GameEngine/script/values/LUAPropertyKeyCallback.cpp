/*
 * Calls a Lua function with a property key and the value that key holds at the time of the call.
 * SetKey must record the set first, because both Call and ReleaseReference work through it.
 * Releasing ends the object's life: the base drops the Lua reference, then the set removes and
 * deletes the callback.
 */
#include "script/values/LUAPropertyKeyCallback.h"

#include "lua.h"
#include "propertyset/PropertySet.h"
#include "script/ScriptManager.h"
#include "script/values/PushToLua.h"

void* LUAPropertyKeyCallback::operator new(size_t size) noexcept
{
    return TypeBlockPool<LUAPropertyKeyCallback>::Get().Alloc(size, kBlockPool.mName);
}

void LUAPropertyKeyCallback::operator delete(void* block)
{
    TypeBlockPool<LUAPropertyKeyCallback>::Get().Free(block);
}

void LUAPropertyKeyCallback::SetKey(Symbol key, PropertySet* set, MetaClassDescription* valueType)
{
    mKey = key;
    mpPropertySet = set;
    mpValueType = valueType;
}

bool LUAPropertyKeyCallback::IsEqual(const FunctionBase* other) const
{
    const auto* callback = dynamic_cast<const LUAPropertyKeyCallback*>(other);
    // The cheap key and set comparisons come first, so the base class touches the Lua stack only
    // for callbacks of the same key.
    return callback && callback->mKey == mKey && callback->mpPropertySet == mpPropertySet &&
           LUAFunction::IsEqual(other);
}

MetaClassDescription* LUAPropertyKeyCallback::GetArgumentDescription() const
{
    return mpValueType;
}

void LUAPropertyKeyCallback::Call(void*, MetaClassDescription*)
{
    const int function = PushFunction();
    if (function == 0)
        return;
    lua_State* L = ScriptManager::GetState();
    // The order is the script's parameter order: key first, then value. Both sit above the
    // function index.
    PushSymbolToLua(L, mKey);
    // The value the key has now, not the one that raised the callback.
    ScriptManager::PushPropertyKeyValue(L, mpPropertySet, mKey, true);
    ScriptManager::ExecuteCall(L, function);
}

void LUAPropertyKeyCallback::ReleaseReference()
{
    // The reference goes first, while the object surely exists. Before SetKey has named a set,
    // this is all that happens and the object survives.
    LUAFunction::ReleaseReference();
    PropertySet* set = mpPropertySet;
    if (!set)
        return;
    // This very object leaves the set: another callback equal to it (the same
    // function registered again) stays registered.
    set->DeleteKeyCallback(mKey, this);
}
