// The engine's references into the main state: integer keys of its globals
// table, with the free slots kept on this side.

#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptConsole.h"
#include "script/ScriptManager.h"

namespace {

// Slot k is live while the engine holds reference k. Slot 0 is never handed
// out (luaL_ref's rule, which scripts may know).
std::vector<bool> sLiveSlots;
std::vector<int> sFreeSlots;
int sNextSlot = 1;
constexpr int kMaxSlot = 0x3FFFFFFF;

bool IsLive(int ref)
{
    return ref > 0 && size_t(ref) < sLiveSlots.size() && sLiveSlots[size_t(ref)];
}

// A fresh key that no script uses yet, or 0 when there is none.
int NewSlot(lua_State* L)
{
    while (sNextSlot < kMaxSlot) {
        lua_rawgeti(L, LUA_GLOBALSINDEX, sNextSlot);
        const bool used = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!used)
            return sNextSlot++;
        ++sNextSlot;
    }
    return 0;
}

} // namespace

void ScriptManager::ResetReferenceSlots()
{
    sLiveSlots.clear();
    sFreeSlots.clear();
    sNextSlot = 1;
}

int ScriptManager::TakeReference(lua_State* L)
{
    if (!L)
        return LUA_REFNIL;
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return LUA_REFNIL;
    }
    lua_checkstack(L, 2);
    int ref = 0;
    if (!sFreeSlots.empty()) {
        ref = sFreeSlots.back();
        sFreeSlots.pop_back();
    } else {
        ref = NewSlot(L);
    }
    if (ref == 0) {
        lua_pop(L, 1);
        return LUA_REFNIL;
    }
    lua_rawseti(L, LUA_GLOBALSINDEX, ref);
    if (sLiveSlots.size() <= size_t(ref))
        sLiveSlots.resize(size_t(ref) + 1, false);
    sLiveSlots[size_t(ref)] = true;
    return ref;
}

void ScriptManager::ReleaseReference(int ref)
{
    lua_State* L = GetState();
    // A key that is no live reference (0, -1, one released already) would
    // put one slot on the free list twice.
    if (!L || !IsLive(ref))
        return;
    lua_pushnil(L);
    lua_rawseti(L, LUA_GLOBALSINDEX, ref);
    sLiveSlots[size_t(ref)] = false;
    sFreeSlots.push_back(ref);
}

bool ScriptManager::PushReferenceOfType(lua_State* L, int ref, int type, const char* what)
{
    PushReference(L, ref);
    if (lua_type(L, -1) == type)
        return true;
    const int found = lua_type(L, -1);
    lua_pop(L, 1);
    lua_pushnil(L);
    if (ref != LUA_REFNIL && GetState()) {
        ScriptConsoleWrite(0, "ScriptError",
                           "The engine's " + std::string(what) + " (_G[" + std::to_string(ref) + "]) is a " +
                               lua_typename(L, found) + " instead of a " + lua_typename(L, type) +
                               "; a script has replaced it.\n");
    }
    return false;
}
