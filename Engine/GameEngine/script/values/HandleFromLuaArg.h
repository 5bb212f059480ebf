#pragma once

#include "meta/GetMetaClassDescription.h"
#include "resource/Handle.h"
#include "resource/HandleBase.h"

struct lua_State;
class MetaClassDescription;

// Handle readers of script functions. Like every argument reader they never
// raise a Lua error and leave the stack height as they found it; a wrong
// argument gives an empty handle (after the script-object reader's line when
// the argument is neither text nor a script object). Main thread only.

// A resource name, typed by its extension (a name without a registered
// extension gets a null type and the cache's own choice), or a handle script
// object of any type.
HandleBase GetAnyHandleFromLuaArg(lua_State* L, int index);

// A resource name of `type`, its extension replaced by `extension` (added
// when it has none; a null or empty extension leaves the name as it is), or
// a handle script object whose resource is of `type`.
HandleBase GetTypedHandleFromLuaArg(lua_State* L, int index, MetaClassDescription* type, const char* extension);

// T's own registered extension is forced onto a name.
template <class T>
Handle<T> GetHandleFromLuaArg(lua_State* L, int index)
{
    MetaClassDescription* type = GetMetaClassDescription<T>();
    return Handle<T>(GetTypedHandleFromLuaArg(L, index, type, type->mExtension).GetHandleObjectInfo());
}

// An explicit extension, or null for the name unchanged.
template <class T>
Handle<T> GetHandleFromLuaArg(lua_State* L, int index, const char* extension)
{
    return Handle<T>(GetTypedHandleFromLuaArg(L, index, GetMetaClassDescription<T>(), extension).GetHandleObjectInfo());
}
