// The Lua side of a script object: its table with the "__ScriptObject"
// userdata, pushing it, and handing it over to the Lua collector.

#include "lauxlib.h"
#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleObjectInfo.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/seams/ScriptAgentSeam.h"

namespace {

constexpr const char* kCellAnchors = "Velmora.ScriptObjectCells";

// The registry's table of held cells on top of L, made when missing.
void PushCellAnchors(lua_State* L)
{
    lua_pushstring(L, kCellAnchors);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, kCellAnchors);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

void ScriptObject::PushAnchoredCell(lua_State* L)
{
    lua_checkstack(L, 4);
    PushCellAnchors(L);
    lua_pushlightuserdata(L, this);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void ScriptObject::ReleaseAnchoredCell(lua_State* L, bool empty)
{
    if (!L)
        return;
    lua_checkstack(L, 4);
    PushCellAnchors(L);
    lua_pushlightuserdata(L, this);
    lua_rawget(L, -2);
    if (ScriptObject** cell = ToCell(L, -1, false); empty && cell && *cell == this)
        *cell = nullptr;
    lua_pop(L, 1);
    lua_pushlightuserdata(L, this);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

ScriptObject** ScriptObject::ToCell(lua_State* L, int index, bool withCollector)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(ScriptObject*))
        return nullptr;
    bool ours = !withCollector;
    if (lua_getmetatable(L, index)) {
        ScriptManager::PushReference(
            L, ScriptManager::GetMetaTableRef(ScriptManager::eGarbageCollectedScriptObjectMetaTable));
        ours = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
    }
    return ours ? static_cast<ScriptObject**>(lua_touserdata(L, index)) : nullptr;
}

void ScriptObject::CreateTable()
{
    lua_State* L = ScriptManager::GetState();
    if (!L)
        return;
    if (mTableRef != -1) {
        ScriptManager::ReleaseReference(mTableRef);
        mTableRef = -1;
    }
    lua_checkstack(L, 10);
    lua_createtable(L, 0, 0);
    const int table = lua_gettop(L);
    ScriptManager::PushScriptObjectKey(L);
    // A new table for an object that had one (its slot was overwritten)
    // shares the old table's cell, so both are emptied when the object goes.
    PushAnchoredCell(L);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        auto** cell = static_cast<ScriptObject**>(lua_newuserdata(L, sizeof(ScriptObject*)));
        *cell = this;
        PushCellAnchors(L);
        lua_pushlightuserdata(L, this);
        lua_pushvalue(L, -3);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    lua_settable(L, table);

    if (mKind == eKindObject && mpObject && mpObjectDescription) {
        if (mpObjectDescription == ScriptAgentSeam::Get().GetAgentDescription()) {
            const Handle<PropertySet> props = ScriptAgentSeam::Get().AgentGetAgentProps(static_cast<Agent*>(mpObject));
            if (ScriptManager::PushHandle(L, props) != 0)
                lua_setfield(L, table, "mProps");
        } else if (mpObjectDescription == GetMetaClassDescription<HandleObjectInfo>()) {
            const auto* record = static_cast<const HandleObjectInfo*>(mpObject);
            if (record->mpObjectDescription == GetMetaClassDescription<PropertySet>() &&
                ScriptManager::PushReferenceOfType(L,
                                                   ScriptManager::GetMetaTableRef(ScriptManager::ePropertySetMetaTable),
                                                   LUA_TTABLE, "PropertySetMetaTable"))
                lua_setmetatable(L, table);
        }
    }
    lua_settop(L, table);
    mTableRef = ScriptManager::TakeReference(L);
}

int ScriptObject::PushToLua(lua_State* L, bool keepAttached)
{
    lua_State* main = ScriptManager::GetState();
    if (!main || !L)
        return 0;
    if (mTableRef == -1)
        CreateTable();
    if (!ScriptManager::PushReferenceOfType(L, mTableRef, LUA_TTABLE, "table of a script object")) {
        // Its slot was overwritten: the object gets a new table.
        lua_pop(L, 1);
        CreateTable();
        ScriptManager::PushReference(L, mTableRef);
    }
    if (!keepAttached && mKind == eKindObject && mTableRef != -1 && mpObject && mpObjectDescription &&
        (mpObjectDescription->mFlags & kLeaveToLuaCollector))
        DetachFromLua(L, true);
    return lua_gettop(L);
}

void ScriptObject::DetachFromLua(lua_State* L, bool tableOnTop)
{
    if (IsDetached()) {
        UpdateLists();
        return;
    }
    lua_State* main = ScriptManager::GetState();
    if (mTableRef != -1 && main && L) {
        const int table = tableOnTop ? lua_gettop(L) : PushToLua(L, true);
        lua_checkstack(L, 3);
        ScriptManager::PushScriptObjectKey(L);
        lua_rawget(L, table);
        // A table whose userdata a script has replaced cannot be finalised,
        // nor a cell without the collector's metatable: the object then waits
        // on the dead-object list until shutdown.
        if (ScriptObject** cell = ToCell(L, -1, false); cell && *cell == this) {
            if (ScriptManager::PushReferenceOfType(
                    L, ScriptManager::GetMetaTableRef(ScriptManager::eGarbageCollectedScriptObjectMetaTable),
                    LUA_TTABLE, "GarbageCollectedScriptObjectMetaTable")) {
                lua_setmetatable(L, -2);
                mpCollectorCell = cell;
                // The collector holds the cell from now on.
                ReleaseAnchoredCell(main, false);
            } else {
                lua_pop(L, 1);
            }
        }
        lua_pop(L, tableOnTop ? 1 : 2);
    }
    SetFlag(eDetached, true);
    if (mKind == eKindObject && mpObject)
        UnmapAddress(mpObject, this);
    UpdateLists();
    if (mTableRef != -1) {
        ScriptManager::ReleaseReference(mTableRef);
        mTableRef = -1;
    }
}

int ScriptManager::CollectScriptObject(lua_State* L)
{
    // Only a userdata that was handed to the collector: a script calling this
    // metamethod itself on another value changes nothing.
    if (ScriptObject** cell = ScriptObject::ToCell(L, -1, true); cell && *cell) {
        ScriptObject* object = *cell;
        *cell = nullptr;
        object->mpCollectorCell = nullptr;
        object->SetFlag(ScriptObject::eDetached, false);
        object->SetFlag(ScriptObject::eCollected, true);
        delete object;
    }
    if (lua_gettop(L) > 0)
        lua_pop(L, 1);
    return 0;
}
