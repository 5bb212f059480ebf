/*
 * Clears what one dialog's runs left in the shared dialog state set, and tells the script whether
 * both could be loaded.
 */
#include "TestDialogs.h"

#include "dlg/resource/Dlg.h"
#include "dlg/runtime/DlgContext.h"
#include "lua.h"
#include "propertyset/PropertySet.h"
#include "script/values/HandleFromLuaArg.h"

namespace test_functions {

int DlgClearRuntimeState(lua_State* L)
{
    bool done = false;
    // An exact type test: lua_isstring would let numbers through as well.
    if (lua_type(L, 1) == LUA_TSTRING) {
        const Handle<Dlg> dlg = GetHandleFromLuaArg<Dlg>(L, 1);
        const Handle<PropertySet> state = DlgContext::GetDialogStateProps();
        Dlg* loaded = dlg.GetObject();
        PropertySet* set = state.GetObject();
        if (loaded && set) {
            loaded->ClearRuntimeState(set);
            done = true;
        }
    }
    lua_settop(L, 0);
    lua_pushboolean(L, done);
    return 1;
}

} // namespace test_functions
